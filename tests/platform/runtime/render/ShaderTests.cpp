#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/runtime/render/Gl.h"
#include "platform/runtime/render/GlRenderer.h"
#include "platform/runtime/render/Shaders.h"

namespace rt::test {
namespace {

void* LookUp(const char* name) { return SDL_GL_GetProcAddress(name); }

// Compiles every program in a context of the given kind.
void CompileAll(int profile, int major, int minor, shaders::Dialect dialect) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_Window* w = SDL_CreateWindow("shaders", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    SDL_GLContext c = SDL_GL_CreateContext(w);
    ASSERT_NE(c, nullptr) << SDL_GetError();
    std::string error;
    ASSERT_TRUE(gl::Load(&LookUp, error)) << error;
    for (const auto& program : shaders::All()) {
        error.clear();
        const unsigned id = GlRenderer::CompileProgram(program, dialect, error);
        EXPECT_NE(id, 0u) << error;
        if (id) gl::DeleteProgram(id);
    }
    SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(Shaders, EveryProgramBuildsOnOpenGl33Core) {
    CompileAll(SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, shaders::Dialect::Desktop330);
}

// The same sources must also build as GLSL ES 3.00, so the renderer can move to
// OpenGL ES devices unchanged.
TEST(Shaders, EveryProgramBuildsOnOpenGlEs30) {
    CompileAll(SDL_GL_CONTEXT_PROFILE_ES, 3, 0, shaders::Dialect::Es300);
}

}  // namespace
}  // namespace rt::test
