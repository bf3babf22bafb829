/*
 * Defines the OpenGL function pointers, all null at first, and fills them in Load from one macro
 * list, stopping at the first that is missing.
 */
#include "platform/runtime/render/Gl.h"

namespace rt::gl {

#define RT_GL_DEFINE(type, name) type name = nullptr;
RT_GL_FUNCTIONS(RT_GL_DEFINE)
#undef RT_GL_DEFINE

namespace {
bool loaded = false;
}

bool Load(void* (*lookup)(const char* name), std::string& error) {
    // Cleared first, so a repeated Load that fails leaves Loaded() false even if an earlier one
    // succeeded.
    loaded = false;
#define RT_GL_LOAD(type, name)                                   \
    name = reinterpret_cast<type>(lookup("gl" #name));           \
    if (!name) {                                                 \
        error = "OpenGL function gl" #name " is not available";  \
        return false;                                            \
    }
    RT_GL_FUNCTIONS(RT_GL_LOAD)
#undef RT_GL_LOAD
    loaded = true;
    return true;
}

bool Loaded() { return loaded; }

}  // namespace rt::gl
