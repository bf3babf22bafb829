// The OpenGL functions the renderer uses, loaded at run time through the window
// system (SDL_GL_GetProcAddress) into rt::gl: gl::Clear(...) for glClear(...).
// Only OpenGL 3.3 core functions that OpenGL ES 3.0 also has are listed, so the
// renderer stays portable to ES. Include this header only inside the renderer.
#pragma once

#include <GL/glcorearb.h>

#include <string>

// X(type of the pointer, name without the gl prefix)
#define RT_GL_FUNCTIONS(X)                                                  \
    X(PFNGLGETSTRINGPROC, GetString)                                        \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                    \
    X(PFNGLGETERRORPROC, GetError)                                          \
    X(PFNGLENABLEPROC, Enable)                                              \
    X(PFNGLDISABLEPROC, Disable)                                            \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                        \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                        \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                        \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                        \
    X(PFNGLCULLFACEPROC, CullFace)                                          \
    X(PFNGLFRONTFACEPROC, FrontFace)                                        \
    X(PFNGLCOLORMASKPROC, ColorMask)                                        \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                \
    X(PFNGLVIEWPORTPROC, Viewport)                                          \
    X(PFNGLSCISSORPROC, Scissor)                                            \
    X(PFNGLCLEARPROC, Clear)                                                \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                      \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                      \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                    \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                      \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                    \
    X(PFNGLCREATESHADERPROC, CreateShader)                                  \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                  \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                    \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                          \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                  \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                  \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                    \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                  \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                        \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                      \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                      \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                        \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                        \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                        \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                        \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                        \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                      \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                          \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                      \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                      \
    X(PFNGLBUFFERDATAPROC, BufferData)                                      \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                            \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                      \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                            \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)            \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                    \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                    \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                      \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)                    \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                    \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                              \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                    \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                      \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                              \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                            \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                      \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                            \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                  \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)            \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)              \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                          \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                    \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                          \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample) \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

namespace rt::gl {

// The renderer speaks OpenGL ES 3.0 in the browser build (WebGL 2), and the core
// profile of OpenGL 3.3 elsewhere; the shaders follow (shaders::Dialect).
#ifdef __EMSCRIPTEN__
inline constexpr bool kGlEs = true;
#else
// A compile-time constant, not a macro, so code that branches on it with an ordinary condition has
// to compile for both kinds of build. GlRenderer::Init uses it to choose between the Es300 and
// Desktop330 dialects for its programs. As an inline variable it can sit in a header that several
// source files include without a duplicate definition at link time.
inline constexpr bool kGlEs = false;
#endif

// Turns one list entry into a declaration: X(PFNGLCLEARPROC, Clear) becomes extern PFNGLCLEARPROC
// Clear; and gl::Clear(...) then calls through that pointer. Because these are extern, one source
// file has to define the pointers, and expanding the same list there keeps the two sets equal. A
// new function therefore needs one more X line, with a backslash on the line before it, and its
// pointer type must be the one glcorearb.h gives for that function.
#define RT_GL_DECLARE(type, name) extern type name;
// The expansion happens inside rt::gl, which keeps short names such as Enable, Clear and Viewport
// from clashing with others in rt. The pointers are plain globals shared by the whole program, so
// they serve one set of loaded functions at a time. The helper macro is removed right after, which
// leaves RT_GL_FUNCTIONS free to be expanded again with a different X.
RT_GL_FUNCTIONS(RT_GL_DECLARE)
#undef RT_GL_DECLARE

// Fills every pointer from `lookup` (a context must be current). Returns false and
// names the first missing function in `error`.
bool Load(void* (*lookup)(const char* name), std::string& error);
// GlRenderer calls through the pointers without testing them, so Load has to succeed before
// GlRenderer::Init runs. The same holds for destroying a renderer, even one whose Init failed,
// because its state deletes buffers and vertex arrays without a condition.
bool Loaded();

}  // namespace rt::gl
