// The OpenGL side of the renderer: turns a RenderFrame into pixels. Owns every GL
// object (programs, meshes, textures, the sun's shadow map, the scene target) and
// needs a current OpenGL 3.3 core context with rt::gl loaded.
//
// A frame: the sun's depth map (when shadows are on), then the scene into an
// off-screen target at the quality level's render scale and sample count (sky,
// opaque batches, alpha particles, additive particles), then a scaled copy into
// the window's framebuffer, or the image pass (bloom, vignette: PostProcess.h)
// when the quality level asks for it; the interface overlays draw on top.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/render/QualitySettings.h"
#include "platform/runtime/render/RenderFrame.h"
#include "platform/runtime/render/Shaders.h"

namespace rt {

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the programs; false with a message (the compiler's log) on failure.
    bool Init(std::string& error);

    // Draws into the default framebuffer of `width` x `height` pixels. `meshes` and
    // `materials` are the tables that batches index. Returns the draw calls made.
    int Draw(const RenderFrame& frame, const std::vector<MeshShape>& meshes,
             const std::vector<MaterialKey>& materials, const QualityLevel& quality, int width, int height);

    // Compiles and links one program in a dialect; 0 and a message on failure.
    static unsigned CompileProgram(const shaders::ProgramSource& source, shaders::Dialect dialect,
                                   std::string& error);

private:
    struct State;
    std::unique_ptr<State> s;
};

}  // namespace rt
