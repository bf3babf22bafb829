// The image pass after the scene: bloom around emissive parts (lamps, headlights,
// fire) and a light vignette, each as strong as the quality level says. With both
// at zero the pass is skipped and the scene is copied to the window as before, so
// the low levels pay nothing.
//
// The scene target's alpha channel carries the bloom mask: the lit program writes
// how much of a pixel is emission, additive particles add theirs, the sky writes 0.
// Bloom therefore follows what glows rather than what is merely bright, and a white
// wall at noon does not halo.
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/render/QualitySettings.h"
#include "platform/runtime/render/Shaders.h"

namespace rt {

class PostProcess {
public:
    PostProcess();
    ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    // Compiles the programs; false with the compiler's message on failure.
    bool Init(std::string& error);

    // Whether the quality level asks for the pass at all.
    static bool Wanted(const QualityLevel& quality) { return quality.bloom > 0 || quality.vignette > 0; }

    // Reads the resolved scene from framebuffer `source` (sourceWidth x sourceHeight)
    // and draws the finished image into the default framebuffer (width x height).
    // False, having drawn nothing, when its targets cannot be made; the caller then
    // copies the scene itself. `drawCalls` grows by the draws made.
    bool Apply(unsigned source, int sourceWidth, int sourceHeight, int width, int height, const QualityLevel& quality,
               int& drawCalls);

    // The pass's programs, for compiling them in every dialect.
    static shaders::ProgramSource BloomDownProgram();  // masked, quarter-size copy
    static shaders::ProgramSource BlurProgram();       // one direction of a gaussian
    static shaders::ProgramSource CompositeProgram();  // scene + bloom, vignette

private:
    struct State;
    std::unique_ptr<State> s;
};

}  // namespace rt
