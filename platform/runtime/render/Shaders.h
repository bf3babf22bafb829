// The renderer's GLSL programs. Their bodies are written in the common subset of
// GLSL 3.30 and GLSL ES 3.00; only the version line differs, so the same sources run
// on desktop OpenGL 3.3 core and OpenGL ES 3.0.
#pragma once

#include <string>
#include <vector>

namespace rt::shaders {

// How many point and spot lights one frame passes to the lit program.
inline constexpr int kMaxLights = 8;

struct ProgramSource {
    const char* name;
    std::string vertex;    // without the version line
    std::string fragment;  // without the version line
};

enum class Dialect { Desktop330, Es300 };

// The version line (and defines) for a dialect, to put before a body.
std::string Preamble(Dialect dialect);

ProgramSource Lit();       // instanced meshes: sun with shadow, point and spot lights, fog
ProgramSource Shadow();    // instanced meshes into the sun's depth map
ProgramSource Sky();       // a full-screen gradient behind everything
ProgramSource Particles(); // instanced camera-facing quads

std::vector<ProgramSource> All();  // these and the image pass's (PostProcess.h)

}  // namespace rt::shaders
