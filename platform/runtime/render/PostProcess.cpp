/*
 * Turns a rendered scene into the final image on the default framebuffer, with optional bloom and
 * a vignette. Init compiles the three programs and must succeed before Apply runs. Apply copies
 * the scene into a texture, shrinks its glowing parts to a quarter of the size on each axis, blurs
 * them across and then down between two small targets, and composites the result. The scene's
 * alpha channel carries the bloom mask, so it has to survive the copy. Programs, vertex array and
 * targets live in State and are reused from frame to frame.
 */
#include "platform/runtime/render/PostProcess.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/render/Gl.h"
#include "platform/runtime/render/GlRenderer.h"

namespace rt {
namespace {

// One triangle that covers the target, from the vertex number alone.
const char* kFullScreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A quarter-size copy of what glows: four bilinear taps (sixteen texels) of the
// scene's colour weighted by its bloom mask.
const char* kBloomDownFragment = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uScene;
uniform vec2 uTexel;  // one texel of the scene
void main() {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        vec2 offset = vec2(float(i & 1) * 2.0 - 1.0, float(i >> 1) * 2.0 - 1.0) * uTexel;
        vec4 s = texture(uScene, vUv + offset);
        sum += s.rgb * s.a;
    }
    fragColor = vec4(sum * 0.25, 1.0);
}
)";

// Nine-tap gaussian along one axis in five fetches (linear filtering does the rest).
const char* kBlurFragment = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uSource;
uniform vec2 uStep;  // one texel along the blur's axis, times the spread
void main() {
    vec3 c = texture(uSource, vUv).rgb * 0.2270270270;
    c += texture(uSource, vUv + uStep * 1.3846153846).rgb * 0.3162162162;
    c += texture(uSource, vUv - uStep * 1.3846153846).rgb * 0.3162162162;
    c += texture(uSource, vUv + uStep * 3.2307692308).rgb * 0.0702702703;
    c += texture(uSource, vUv - uStep * 3.2307692308).rgb * 0.0702702703;
    fragColor = vec4(c, 1.0);
}
)";

// The finished image: scene plus bloom (added as light, so it never darkens), then
// the vignette, which leaves the middle untouched and darkens only the corners.
const char* kCompositeFragment = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uBloomStrength;
uniform float uVignette;
uniform float uAspect;  // width over height, so that the vignette is round
void main() {
    vec3 color = texture(uScene, vUv).rgb;
    if (uBloomStrength > 0.0) {
        vec3 glow = texture(uBloom, vUv).rgb * (1.5 * uBloomStrength);
        color = color + glow * (vec3(1.0) - color * 0.5);
    }
    vec2 d = (vUv - 0.5) * vec2(uAspect, 1.0);
    float r = length(d) / length(vec2(uAspect, 1.0) * 0.5);
    color *= 1.0 - uVignette * smoothstep(0.45, 1.0, r);
    fragColor = vec4(color, 1.0);
}
)";

// A colour texture with the framebuffer that draws into it. It has no destructor, so its owner
// must call Release.
struct Target {
    GLuint fbo = 0, texture = 0;
    int width = 0, height = 0;

    void Release() {
        if (fbo) gl::DeleteFramebuffers(1, &fbo);
        if (texture) gl::DeleteTextures(1, &texture);
        fbo = texture = 0;
        width = height = 0;
    }
    // Rebuilds only when the size changes, and leaves the new texture and framebuffer bound. A
    // failed build is released again, so the next call starts afresh.
    bool Ensure(int w, int h) {
        if (fbo && w == width && h == height) return true;
        Release();
        gl::GenTextures(1, &texture);
        gl::BindTexture(GL_TEXTURE_2D, texture);
        // Allocates storage without filling it. The alpha channel is needed in the scene target,
        // where it holds the bloom mask.
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, which this texture lacks. Linear filtering
        // also lets the blur and the downsample read several texels in one fetch.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Taps past the border repeat the edge texel; wrapping would bring glow in from the
        // opposite side.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl::GenFramebuffers(1, &fbo);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Release();
            return false;
        }
        width = w;
        height = h;
        return true;
    }
};

// A name the program does not use gives -1, which the glUniform calls ignore.
GLint Loc(GLuint program, const char* name) { return gl::GetUniformLocation(program, name); }

}  // namespace

struct PostProcess::State {
    GLuint down = 0, blur = 0, composite = 0;
    GLuint vao = 0;
    Target scene, bloomA, bloomB;

    ~State() {
        // The deletes need loaded GL functions and act on the current context.
        if (!gl::Loaded()) return;
        for (GLuint p : {down, blur, composite})
            if (p) gl::DeleteProgram(p);
        if (vao) gl::DeleteVertexArrays(1, &vao);
        for (Target* t : {&scene, &bloomA, &bloomB}) t->Release();
    }

    // Draws one pass; the caller has already set the program, uniforms, textures and vertex array.
    // A null target means the default framebuffer. Vertex numbers 0, 1 and 2 become the corners
    // (-1, -1), (3, -1) and (-1, 3), so no vertex buffer is needed.
    void FullScreen(const Target* into, int width, int height, int& drawCalls) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, into ? into->fbo : 0);
        gl::Viewport(0, 0, width, height);
        gl::DrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls;
    }
};

PostProcess::PostProcess() : s(std::make_unique<State>()) {}
// Defined after State because unique_ptr needs the complete type to delete it.
PostProcess::~PostProcess() = default;

shaders::ProgramSource PostProcess::BloomDownProgram() { return {"bloom down", kFullScreenVertex, kBloomDownFragment}; }
shaders::ProgramSource PostProcess::BlurProgram() { return {"blur", kFullScreenVertex, kBlurFragment}; }
shaders::ProgramSource PostProcess::CompositeProgram() { return {"composite", kFullScreenVertex, kCompositeFragment}; }

bool PostProcess::Init(std::string& error) {
    const auto dialect = gl::kGlEs ? shaders::Dialect::Es300 : shaders::Dialect::Desktop330;
    s->down = GlRenderer::CompileProgram(BloomDownProgram(), dialect, error);
    // Each program is compiled only if the one before it succeeded, so error keeps the first
    // failure and checking composite alone covers all three.
    if (s->down) s->blur = GlRenderer::CompileProgram(BlurProgram(), dialect, error);
    if (s->blur) s->composite = GlRenderer::CompileProgram(CompositeProgram(), dialect, error);
    if (!s->composite) return false;
    // Stays empty, but a core profile refuses to draw without a vertex array bound.
    gl::GenVertexArrays(1, &s->vao);
    return true;
}

bool PostProcess::Apply(unsigned source, int sourceWidth, int sourceHeight, int width, int height,
                        const QualityLevel& quality, int& drawCalls) {
    State& st = *s;
    const bool bloom = quality.bloom > 0;
    // A 1280 x 720 scene gets 320 x 180 bloom targets. A side under 4 pixels would divide to 0, so
    // it is raised to 1.
    const int bw = std::max(1, sourceWidth / 4), bh = std::max(1, sourceHeight / 4);
    // The targets are secured before depth, culling or blending state is touched, so a false
    // return leaves those as they were and draws nothing.
    if (!st.scene.Ensure(sourceWidth, sourceHeight)) return false;
    if (bloom && !(st.bloomA.Ensure(bw, bh) && st.bloomB.Ensure(bw, bh))) return false;

    // The resolved scene into a texture that the passes can sample.
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, source);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, st.scene.fbo);
    // Both rectangles have the same size, so nearest filtering copies texel for texel.
    gl::BlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, sourceWidth, sourceHeight, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);

    // Depth writes are turned on again at the end; depth test, culling and blending are still off
    // on return.
    gl::Disable(GL_DEPTH_TEST);
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_BLEND);
    gl::BindVertexArray(st.vao);
    gl::ActiveTexture(GL_TEXTURE0);

    if (bloom) {
        gl::UseProgram(st.down);
        gl::Uniform1i(Loc(st.down, "uScene"), 0);
        // With sides divisible by 4, a small pixel's centre lies on a corner between scene texels,
        // and one texel diagonally from it is the middle of a 2 x 2 group. The four taps thus
        // cover its 4 x 4 block evenly.
        gl::Uniform2f(Loc(st.down, "uTexel"), 1.0f / float(sourceWidth), 1.0f / float(sourceHeight));
        gl::BindTexture(GL_TEXTURE_2D, st.scene.texture);
        st.FullScreen(&st.bloomA, bw, bh, drawCalls);

        // One round of a separable blur, spread as wide as two rounds of one and two
        // texels would reach (the spreads' squares add up): the same soft halo for
        // two full-screen passes fewer, which a crowded frame's draw budget needs.
        const float spread = std::sqrt(5.0f);
        gl::UseProgram(st.blur);
        gl::Uniform1i(Loc(st.blur, "uSource"), 0);
        // Blurs across from A into B, then down from B into A, since a pass must not sample the
        // texture it draws into. The spread is about 2.24 texels, so the farthest tap lies some
        // 7.2 small texels out, or 29 scene pixels.
        gl::Uniform2f(Loc(st.blur, "uStep"), spread / float(bw), 0);
        gl::BindTexture(GL_TEXTURE_2D, st.bloomA.texture);
        st.FullScreen(&st.bloomB, bw, bh, drawCalls);
        gl::Uniform2f(Loc(st.blur, "uStep"), 0, spread / float(bh));
        gl::BindTexture(GL_TEXTURE_2D, st.bloomB.texture);
        st.FullScreen(&st.bloomA, bw, bh, drawCalls);
    }

    gl::UseProgram(st.composite);
    gl::Uniform1i(Loc(st.composite, "uScene"), 0);
    gl::Uniform1i(Loc(st.composite, "uBloom"), 1);
    gl::Uniform1f(Loc(st.composite, "uBloomStrength"), bloom ? quality.bloom : 0.0f);
    gl::Uniform1f(Loc(st.composite, "uVignette"), quality.vignette);
    // Taken from the output size, which may differ from the scene's; the composite pass then
    // scales the image through linear filtering.
    gl::Uniform1f(Loc(st.composite, "uAspect"), float(width) / float(std::max(height, 1)));
    gl::BindTexture(GL_TEXTURE_2D, st.scene.texture);
    gl::ActiveTexture(GL_TEXTURE1);
    // With bloom off the strength is 0 and the shader skips this sampler; the scene texture just
    // keeps a valid one bound.
    gl::BindTexture(GL_TEXTURE_2D, bloom ? st.bloomA.texture : st.scene.texture);
    // Later texture binds, such as those in Ensure, go to whichever unit is active, so unit 0 is
    // selected again.
    gl::ActiveTexture(GL_TEXTURE0);
    st.FullScreen(nullptr, width, height, drawCalls);

    gl::BindVertexArray(0);
    gl::UseProgram(0);
    gl::DepthMask(GL_TRUE);
    return true;
}

}  // namespace rt
