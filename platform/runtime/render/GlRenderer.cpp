// [SECTION] Programs
// [SECTION] Meshes, textures and targets
// [SECTION] Passes
#include "platform/runtime/render/GlRenderer.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "platform/runtime/core/Log.h"
#include "platform/runtime/render/Gl.h"
#include "platform/runtime/render/PostProcess.h"

namespace rt {

// ---------------------------------------------------------------------------
// [SECTION] Programs
// ---------------------------------------------------------------------------

namespace {

// Returns a shader the caller must delete, or 0 with the driver's log in error. The name serves
// the message only, and error is left untouched on success.
GLuint CompileStage(GLenum stage, const std::string& text, const char* name, std::string& error) {
    const GLuint shader = gl::CreateShader(stage);
    const char* src = text.c_str();
    // The null length array makes GL read the text up to its terminating zero.
    gl::ShaderSource(shader, 1, &src, nullptr);
    gl::CompileShader(shader);
    GLint ok = 0;
    gl::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl::GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the terminating zero and may be 0 when there is no log, so
        // at least one character is kept. Reading through c_str() below then stops at the first
        // zero.
        std::string log(size_t(std::max(length, 1)), '\0');
        gl::GetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string("shader ") + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                " does not compile: " + log.c_str();
        gl::DeleteShader(shader);
        return 0;
    }
    return shader;
}

// A linked program and its uniform locations, looked up once by name.
struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;

    // A name the linked program does not have gives -1, which is cached too. GL ignores a uniform
    // set at -1, so shared code such as LightAndFog can set names that one of its programs lacks.
    // Locations belong to one linked program: id must not change once a lookup has been made.
    GLint Loc(const char* name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        const GLint loc = gl::GetUniformLocation(id, name);
        locations.emplace(name, loc);
        return loc;
    }
    // These setters write to the program in use, so gl::UseProgram(id) has to come first.
    void Int(const char* name, int v) { gl::Uniform1i(Loc(name), v); }
    void Float(const char* name, float v) { gl::Uniform1f(Loc(name), v); }
    // The type is written rt::Vec2 because inside Program the plain name finds this method.
    void Vec2(const char* name, rt::Vec2 v) { gl::Uniform2f(Loc(name), v.x, v.y); }
    void Vec3(const char* name, rt::Vec3 v) { gl::Uniform3f(Loc(name), v.x, v.y, v.z); }
    // glm stores matrices by column, as GL expects, hence no transpose.
    void Mat4(const char* name, const rt::Mat4& m) { gl::UniformMatrix4fv(Loc(name), 1, GL_FALSE, glm::value_ptr(m)); }
    void Vec4Array(const char* name, const std::vector<rt::Vec4>& v) {
        // An empty vector has no v[0] to point at. The uniform then keeps its old values, and a
        // count such as uLightCount has to tell the program to ignore them.
        if (!v.empty()) gl::Uniform4fv(Loc(name), GLsizei(v.size()), glm::value_ptr(v[0]));
    }
};

// The vertex array remembers the attribute layout and the index buffer, so binding vao is enough
// to select the mesh. A vao of 0 marks a mesh that is not built yet.
struct GpuMesh {
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    GLsizei indexCount = 0;
};

// The instance stream: a model matrix in locations 2..5, colour in 6, emission in 7,
// rim light and fade in 8.
void PointInstances(GLuint buffer, size_t firstInstance) {
    // Attribute pointers are stored in the bound vertex array together with the buffer bound here,
    // so the caller binds the mesh's vertex array first and this bind comes before the pointers.
    gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto stride = GLsizei(sizeof(InstanceData));
    // The draw call takes no first instance, so the start of a batch is moved into the byte
    // offsets instead.
    const size_t base = firstInstance * sizeof(InstanceData);
    // A matrix attribute takes one location per column: column 3 goes to location 5, 48 bytes
    // after the start of the model matrix.
    for (GLuint i = 0; i < 4; ++i) {
        gl::VertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<const void*>(base + offsetof(InstanceData, model) + i * sizeof(Vec4)));
    }
    gl::VertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + offsetof(InstanceData, color)));
    gl::VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + offsetof(InstanceData, emission)));
    gl::VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + offsetof(InstanceData, rim)));
}

// Particles and decals share the quad and its three instance vectors (locations 1..3).
static_assert(sizeof(DecalInstance) == sizeof(ParticleInstance));

// DecalPass sends DecalInstance records through here as well, so the three vectors of both structs
// have to sit at matching offsets. particleVao must be bound, and both passes call this before
// drawing because they share it.
void PointParticles(GLuint buffer, size_t first) {
    gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto stride = GLsizei(sizeof(ParticleInstance));
    const size_t base = first * sizeof(ParticleInstance);
    gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, positionSize)));
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, color)));
    gl::VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, velocityStretch)));
}

// Uploads `bytes` into a stream buffer, growing it when needed.
void Upload(GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
    if (bytes > capacity) {
        // Doubling keeps reallocations rare as the load creeps up: a capacity of 1000 bytes asked
        // for 1100 becomes 2000, while a request of 5000 gets just 5000.
        capacity = std::max(bytes, capacity * 2);
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan last frame's storage so the driver need not wait for it.
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    // The storage was replaced above, so whatever an earlier call uploaded to this buffer is gone.
    // Everything a frame needs from one buffer must go up in one call.
    if (bytes) gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

}  // namespace

// Returns a linked program the caller owns, or 0 with the reason in error. The shaders made on the
// way are deleted on each path, including the one where the fragment stage fails after the vertex
// stage compiled.
unsigned GlRenderer::CompileProgram(const shaders::ProgramSource& source, shaders::Dialect dialect,
                                    std::string& error) {
    const std::string pre = shaders::Preamble(dialect);
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, pre + source.vertex, source.name, error);
    if (!vs) return 0;
    const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, pre + source.fragment, source.name, error);
    if (!fs) {
        gl::DeleteShader(vs);
        return 0;
    }
    const GLuint program = gl::CreateProgram();
    gl::AttachShader(program, vs);
    gl::AttachShader(program, fs);
    gl::LinkProgram(program);
    // Deleting an attached shader just marks it; GL frees it when the program goes, so this can
    // come before the link status is read.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl::GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(size_t(std::max(length, 1)), '\0');
        gl::GetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string("program ") + source.name + " does not link: " + log.c_str();
        gl::DeleteProgram(program);
        return 0;
    }
    return program;
}

// ---------------------------------------------------------------------------
// [SECTION] Meshes, textures and targets
// ---------------------------------------------------------------------------

struct GlRenderer::State {
    Program lit, shadow, sky, particles, decals;
    std::unique_ptr<PostProcess> post;  // bloom and vignette, when the quality level asks
    std::vector<GpuMesh> meshes;  // by mesh id; vao 0 until first used
    std::array<GLuint, kTextureKinds> textures{};  // by TextureKind
    // Holds the camera's and the sun's instances one after the other; DrawBatches is told where
    // its part begins.
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    // The vertex array and corner quad serve decals too, while the instance data of the two passes
    // lives in separate buffers.
    GLuint particleBuffer = 0, particleCorners = 0, particleVao = 0;
    size_t particleCapacity = 0;
    GLuint decalBuffer = 0;
    size_t decalCapacity = 0;
    // The core profile refuses to draw without a bound vertex array, so the sky, which has no
    // vertex data, binds this one.
    GLuint emptyVao = 0;

    // The sun's depth map.
    GLuint shadowFbo = 0, shadowTexture = 0;
    // The size of the map that exists, or 0 when there is none; EnsureShadow compares against it
    // to decide on a rebuild.
    int shadowSize = 0;

    // The scene target (multisampled when asked) and its resolved copy.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    // Made only for a multisampled target; otherwise both stay 0 and Present reads sceneFbo
    // directly.
    GLuint resolveFbo = 0, resolveColor = 0;
    // The -1 differs from any real sample count, 0 included, so a released target does not match a
    // request.
    int targetWidth = 0, targetHeight = 0, targetSamples = -1;

    // Reset by Draw and raised by the passes, shadow draws included.
    int drawCalls = 0;
    std::vector<InstanceData> upload;  // this frame's instances, camera's then sun's

    // Needs the GL context current. GL ignores the name 0 when deleting buffers and vertex arrays,
    // so the unconditional calls also suit a state whose Init stopped early. The post-processing
    // object is destroyed after this body, as a member.
    ~State() {
        for (auto& m : meshes) {
            if (!m.vao) continue;
            gl::DeleteVertexArrays(1, &m.vao);
            gl::DeleteBuffers(1, &m.vertexBuffer);
            gl::DeleteBuffers(1, &m.indexBuffer);
        }
        for (GLuint t : textures)
            if (t) gl::DeleteTextures(1, &t);
        for (Program* p : {&lit, &shadow, &sky, &particles, &decals})
            if (p->id) gl::DeleteProgram(p->id);
        gl::DeleteBuffers(1, &instanceBuffer);
        gl::DeleteBuffers(1, &particleBuffer);
        gl::DeleteBuffers(1, &decalBuffer);
        gl::DeleteBuffers(1, &particleCorners);
        gl::DeleteVertexArrays(1, &particleVao);
        gl::DeleteVertexArrays(1, &emptyVao);
        ReleaseShadow();
        ReleaseTarget();
    }

    // Builds a mesh on first use and returns the stored one afterwards, so a shape changed later
    // under the same id has no effect. An id past the end of shapes throws from at(). The
    // reference points into a vector that a later call may resize, so use it before asking for
    // another mesh; DrawBatches holds one at a time.
    GpuMesh& Mesh(uint32_t id, const std::vector<MeshShape>& shapes) {
        if (id >= meshes.size()) meshes.resize(id + 1);
        GpuMesh& m = meshes[id];
        if (m.vao) return m;
        const MeshData data = BuildMesh(shapes.at(id));
        gl::GenVertexArrays(1, &m.vao);
        // Bound before the buffers, since the attribute setup and the index buffer binding below
        // are recorded in it.
        gl::BindVertexArray(m.vao);
        gl::GenBuffers(1, &m.vertexBuffer);
        gl::BindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                       GL_STATIC_DRAW);
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        gl::GenBuffers(1, &m.indexBuffer);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
                       data.indices.data(), GL_STATIC_DRAW);
        // Locations 2 to 8 advance once per instance. Their pointers are left unset here because
        // PointInstances sets them for each batch.
        for (GLuint i = 2; i <= 8; ++i) {
            gl::EnableVertexAttribArray(i);
            gl::VertexAttribDivisor(i, 1);
        }
        m.indexCount = GLsizei(data.indices.size());
        return m;
    }

    // Generates a texture on first use. Creating it binds it to whichever unit is active, which is
    // why DrawBatches selects unit 0 before calling.
    GLuint Texture(TextureKind kind) {
        GLuint& t = textures[size_t(kind)];
        if (t) return t;
        const ImageData image = MakeTexture(kind, TextureSize(kind));
        gl::GenTextures(1, &t);
        gl::BindTexture(GL_TEXTURE_2D, t);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       image.rgba.data());
        // The minifying filter below reads mipmaps; without them the texture would be incomplete
        // and could not be sampled properly.
        gl::GenerateMipmap(GL_TEXTURE_2D);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        return t;
    }

    void ReleaseShadow() {
        if (shadowFbo) gl::DeleteFramebuffers(1, &shadowFbo);
        if (shadowTexture) gl::DeleteTextures(1, &shadowTexture);
        shadowFbo = shadowTexture = 0;
        shadowSize = 0;
    }

    // Reuses the map while the size stays the same and rebuilds it when the quality level asks for
    // another. On failure everything is released and ShadowPass reports no shadows. A rebuild
    // leaves the shadow framebuffer bound.
    bool EnsureShadow(int size) {
        if (shadowFbo && shadowSize == size) return true;
        ReleaseShadow();
        gl::GenTextures(1, &shadowTexture);
        gl::BindTexture(GL_TEXTURE_2D, shadowTexture);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                       nullptr);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Sampling returns the result of a depth comparison instead of the stored depth, and
        // linear filtering can then blend neighbouring results into a softer edge.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        gl::GenFramebuffers(1, &shadowFbo);
        gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        // There is no colour attachment, so drawing to and reading from colour are both turned
        // off.
        const GLenum none = GL_NONE;
        gl::DrawBuffers(1, &none);
        gl::ReadBuffer(GL_NONE);
        const bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!ok) {
            log::Error("Shadow map of {} pixels is not supported; shadows are off", size);
            ReleaseShadow();
        } else {
            shadowSize = size;
        }
        return ok;
    }

    void ReleaseTarget() {
        for (GLuint* fbo : {&sceneFbo, &resolveFbo})
            if (*fbo) gl::DeleteFramebuffers(1, fbo);
        for (GLuint* rb : {&sceneColor, &sceneDepth, &resolveColor})
            if (*rb) gl::DeleteRenderbuffers(1, rb);
        sceneFbo = resolveFbo = sceneColor = sceneDepth = resolveColor = 0;
        targetWidth = targetHeight = 0;
        targetSamples = -1;
    }

    // Keeps the current target when size and sample count all match, else builds a new one. The
    // size is stored only after both framebuffers are complete, and a failure releases every
    // piece, so the next attempt starts from nothing.
    bool EnsureTarget(int width, int height, int samples) {
        if (sceneFbo && width == targetWidth && height == targetHeight && samples == targetSamples) return true;
        ReleaseTarget();
        auto renderbuffer = [&](GLenum format, int n) {
            GLuint rb = 0;
            gl::GenRenderbuffers(1, &rb);
            gl::BindRenderbuffer(GL_RENDERBUFFER, rb);
            // A sample count of 0 gives ordinary storage, which lets one call serve both kinds of
            // target.
            gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, n, format, width, height);
            return rb;
        };
        sceneColor = renderbuffer(GL_RGBA8, samples);
        // Colour and depth need equal sample counts for the framebuffer to be complete.
        sceneDepth = renderbuffer(GL_DEPTH_COMPONENT24, samples);
        gl::GenFramebuffers(1, &sceneFbo);
        gl::BindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // GL cannot scale an image while resolving its samples, so a multisampled target needs a
        // single-sampled copy of the same size for Present to scale from. Depth is not read after
        // the scene, so the copy holds colour alone.
        if (ok && samples > 0) {
            resolveColor = renderbuffer(GL_RGBA8, 0);
            gl::GenFramebuffers(1, &resolveFbo);
            gl::BindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
            gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
            ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        if (!ok) {
            ReleaseTarget();
            return false;
        }
        targetWidth = width;
        targetHeight = height;
        targetSamples = samples;
        return true;
    }

    // One frame's passes, in the order Draw runs them (see the header).
    struct Pass;
    // base is where the batch list's instances start in instanceBuffer. A null material draws
    // depth only and skips textures.
    void DrawBatches(const Pass& p, const std::vector<Batch>& batches, size_t base, Program* material);
    void PrepareLights(Pass& p);
    bool ShadowPass(const Pass& p);
    // Takes the pass by writable reference because it fills in the target size and the sample
    // count actually obtained; PrepareLights does so for the lamp count.
    bool BeginScene(Pass& p);
    void SkyPass(const Pass& p);
    void LightAndFog(const Pass& p, Program& program);
    void OpaquePass(const Pass& p, bool shadows);
    void DecalPass(const Pass& p);
    void ParticlePass(const Pass& p);
    void Present(const Pass& p);

    // The lamps' uniforms, kept between frames.
    std::vector<Vec4> lightPositions, lightColors, lightDirections;
};

GlRenderer::GlRenderer() : s(std::make_unique<State>()) {}
// Defined here, where State is complete, because the unique_ptr has to be able to delete it.
GlRenderer::~GlRenderer() = default;

// Call once with a current context and loaded functions, before Draw. Each program is compiled
// only if the one before it succeeded, so a non-zero decals.id proves all five and error describes
// the first failure.
bool GlRenderer::Init(std::string& error) {
    const auto dialect = gl::kGlEs ? shaders::Dialect::Es300 : shaders::Dialect::Desktop330;
    s->lit.id = CompileProgram(shaders::Lit(), dialect, error);
    if (s->lit.id) s->shadow.id = CompileProgram(shaders::Shadow(), dialect, error);
    if (s->shadow.id) s->sky.id = CompileProgram(shaders::Sky(), dialect, error);
    if (s->sky.id) s->particles.id = CompileProgram(shaders::Particles(), dialect, error);
    if (s->particles.id) s->decals.id = CompileProgram(shaders::Decals(), dialect, error);
    if (!s->decals.id) return false;
    s->post = std::make_unique<PostProcess>();
    if (!s->post->Init(error)) return false;

    gl::GenBuffers(1, &s->instanceBuffer);
    gl::GenBuffers(1, &s->particleBuffer);
    gl::GenBuffers(1, &s->decalBuffer);
    gl::GenVertexArrays(1, &s->emptyVao);

    // A quad of corners (-1..1) drawn as a strip, one per particle instance.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    gl::GenVertexArrays(1, &s->particleVao);
    gl::BindVertexArray(s->particleVao);
    gl::GenBuffers(1, &s->particleCorners);
    gl::BindBuffer(GL_ARRAY_BUFFER, s->particleCorners);
    gl::BufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    // A stride of 0 means tightly packed, here two floats per corner.
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // The corners at location 0 advance per vertex, these three per instance.
    for (GLuint i = 1; i <= 3; ++i) {
        gl::EnableVertexAttribArray(i);
        gl::VertexAttribDivisor(i, 1);
    }
    gl::BindVertexArray(0);

    // Sampler units are stored in the program, so setting them once is enough. They must agree
    // with the units used in DrawBatches (0) and OpaquePass (1).
    gl::UseProgram(s->lit.id);
    s->lit.Int("uTexture", 0);
    s->lit.Int("uShadowMap", 1);
    gl::UseProgram(0);
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Passes
// ---------------------------------------------------------------------------

// What the passes of one frame share: the frame, the tables its batches index and
// what is worked out from them once.
struct GlRenderer::State::Pass {
    // Holds references to the arguments of Draw, so it must not outlive that call.
    Pass(const RenderFrame& f, const std::vector<MeshShape>& meshes, const std::vector<MaterialKey>& materials,
         const QualityLevel& quality, int width, int height)
        : f(f), meshes(meshes), materials(materials), quality(quality), width(width), height(height) {}
    const RenderFrame& f;
    const std::vector<MeshShape>& meshes;
    const std::vector<MaterialKey>& materials;
    const QualityLevel& quality;
    int width, height;  // the window's
    Mat4 viewProjection{1};
    Vec3 toSun{0};
    // Set by BeginScene and not valid before it. samples can be 0 although the quality level asks
    // for more.
    int targetWidth = 0, targetHeight = 0, samples = 0;  // the scene target's
    int lightCount = 0;
};

// Draws one frame into the window and returns the number of draw calls. The shadow map comes first
// because it binds its own framebuffer and viewport, which BeginScene then replaces. The sky goes
// before the meshes, and decals and particles blend over both. When no scene target can be made,
// the count so far is returned and the window is left as it was.
int GlRenderer::Draw(const RenderFrame& f, const std::vector<MeshShape>& meshes,
                     const std::vector<MaterialKey>& materials, const QualityLevel& quality, int width, int height) {
    State& st = *s;
    st.drawCalls = 0;
    // A window reported with no width or height is treated as one pixel, since a target needs a
    // positive size.
    State::Pass p{f, meshes, materials, quality, std::max(width, 1), std::max(height, 1)};
    p.viewProjection = f.projection * f.view;
    p.toSun = -glm::normalize(f.sunDirection);

    // One upload for the frame: the camera's instances, then the sun's.
    std::vector<InstanceData>& all = st.upload;
    // This order is what ShadowPass relies on: with 10 camera instances, a sun batch whose first
    // is 4 starts at instance 14. Assigning into the kept vector reuses its memory between frames.
    all.assign(f.instances.begin(), f.instances.end());
    all.insert(all.end(), f.shadowInstances.begin(), f.shadowInstances.end());
    Upload(st.instanceBuffer, st.instanceCapacity, all.data(), all.size() * sizeof(InstanceData));

    st.PrepareLights(p);
    const bool shadows = st.ShadowPass(p);
    if (!st.BeginScene(p)) return st.drawCalls;
    if (f.drawSky) st.SkyPass(p);
    st.OpaquePass(p, shadows);
    if (!f.decals.empty()) st.DecalPass(p);
    if (!f.particles.empty()) st.ParticlePass(p);
    gl::BindVertexArray(0);
    gl::UseProgram(0);
    st.Present(p);
    return st.drawCalls;
}

void GlRenderer::State::DrawBatches(const Pass& p, const std::vector<Batch>& batches, size_t base, Program* material) {
    for (const Batch& b : batches) {
        GpuMesh& mesh = Mesh(b.mesh, p.meshes);
        gl::BindVertexArray(mesh.vao);
        // Has to follow the vertex array bind, because it changes the pointers stored in that
        // array. Two batches of one mesh re-point it in turn.
        PointInstances(instanceBuffer, base + b.first);
        if (material) {
            const MaterialKey& m = p.materials.at(b.material);
            const bool textured = m.texture != TextureKind::None;
            // Set for untextured batches as well, since the value from the batch before would
            // otherwise stay in the program.
            material->Int("uTextured", textured ? 1 : 0);
            if (textured) {
                gl::ActiveTexture(GL_TEXTURE0);
                gl::BindTexture(GL_TEXTURE_2D, Texture(m.texture));
            }
        }
        gl::DrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
        ++drawCalls;
    }
}

// The sun's depth map; false when there is none this frame.
bool GlRenderer::State::ShadowPass(const Pass& p) {
    const RenderFrame& f = p.f;
    // EnsureShadow stands last so that no map is allocated while the sun, the frame or the quality
    // level has shadows off.
    if (!(f.sun && f.shadows && p.quality.shadows && EnsureShadow(p.quality.shadowMapSize))) return false;
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    gl::Viewport(0, 0, shadowSize, shadowSize);
    // Clearing depth obeys the depth mask, so writing must be on before the clear.
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::Disable(GL_CULL_FACE);  // thin parts cast from both sides
    gl::Disable(GL_BLEND);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light, more on slopes, so that surfaces do not shadow
    // themselves. It is switched off again below to keep the offset out of the opaque pass.
    gl::PolygonOffset(1.5f, 3.0f);
    gl::UseProgram(shadow.id);
    shadow.Mat4("uLightViewProjection", f.lightViewProjection);
    // The sun's instances follow the camera's in the buffer, hence this base.
    DrawBatches(p, f.shadowBatches, f.instances.size(), nullptr);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    return true;
}

// Binds and clears the scene target at the render scale, multisampled when the
// quality level asks and the driver can; false when no target can be made.
bool GlRenderer::State::BeginScene(Pass& p) {
    // A window of 1920x1080 at a renderScale of 0.75 gives a target of 1440x810; tiny results are
    // kept at one pixel.
    p.targetWidth = std::max(1, int(std::lround(float(p.width) * p.quality.renderScale)));
    p.targetHeight = std::max(1, int(std::lround(float(p.height) * p.quality.renderScale)));
    const int tw = p.targetWidth, th = p.targetHeight;
    p.samples = p.quality.msaa;
    if (!EnsureTarget(tw, th, p.samples)) {
        // Recorded before the second try, because Present chooses between resolving and reading
        // directly by this value.
        p.samples = 0;
        if (!EnsureTarget(tw, th, 0)) {
            log::Error("The scene target of {}x{} cannot be created", tw, th);
            return false;
        }
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    gl::Viewport(0, 0, tw, th);
    // Colour mask, depth mask and scissor all limit a clear, so they are reset first, whatever
    // earlier drawing left set.
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_SCISSOR_TEST);
    gl::ClearColor(p.f.clearColor.x, p.f.clearColor.y, p.f.clearColor.z, 0);  // alpha: the bloom mask, none
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void GlRenderer::State::SkyPass(const Pass& p) {
    const RenderFrame& f = p.f;
    // With no depth test or write the sky leaves the cleared depth alone, so the meshes drawn next
    // cover it.
    gl::Disable(GL_DEPTH_TEST);
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_BLEND);
    gl::UseProgram(sky.id);
    sky.Mat4("uInverseViewProjection", glm::inverse(p.viewProjection));
    sky.Vec3("uCameraPosition", f.cameraPosition);
    sky.Vec3("uSkyColor", f.skyColor);
    sky.Vec3("uHorizonColor", f.horizonColor);
    sky.Vec3("uGroundColor", f.groundColor);
    sky.Int("uSun", f.sun ? 1 : 0);
    sky.Vec3("uToSun", p.toSun);
    sky.Vec3("uSunColor", f.sunColor);
    gl::BindVertexArray(emptyVao);
    // No attributes are enabled, so the vertex program has just the vertex index to tell the three
    // corners apart.
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
}

// The lamps as the lit programs read them, as many as the quality level and the
// programs allow.
void GlRenderer::State::PrepareLights(Pass& p) {
    const RenderFrame& f = p.f;
    // The lamps beyond the limit are dropped from the end, so the order of f.lights decides which
    // survive: 12 lamps with both limits at 8 keep the first 8.
    p.lightCount = std::min<int>(int(f.lights.size()), std::min(p.quality.maxLights, shaders::kMaxLights));
    lightPositions.clear();
    lightColors.clear();
    lightDirections.clear();
    for (int i = 0; i < p.lightCount; ++i) {
        const PointLightData& l = f.lights[size_t(i)];
        // The fourth component carries the range, held above 0 so that dividing by it stays
        // finite.
        lightPositions.emplace_back(l.position, std::max(l.range, 0.001f));
        lightColors.emplace_back(l.color, l.cosInner);
        // -2 lies below any cosine and so marks a lamp without a cone.
        lightDirections.emplace_back(glm::normalize(l.direction), l.spot ? l.cosOuter : -2.0f);
    }
}

// What every program lit by the sun and the lamps and fogged by distance reads.
void GlRenderer::State::LightAndFog(const Pass& p, Program& program) {
    // The program must already be in use, and PrepareLights must have run for this frame.
    const RenderFrame& f = p.f;
    program.Mat4("uViewProjection", p.viewProjection);
    program.Vec3("uCameraPosition", f.cameraPosition);
    program.Vec3("uAmbientSky", f.ambientSky);
    program.Int("uSun", f.sun ? 1 : 0);
    program.Vec3("uToSun", p.toSun);
    program.Vec3("uSunColor", f.sunColor);
    program.Int("uLightCount", p.lightCount);
    program.Vec4Array("uLightPosition", lightPositions);
    program.Vec4Array("uLightColor", lightColors);
    program.Vec4Array("uLightDirection", lightDirections);
    program.Int("uFog", f.fog ? 1 : 0);
    program.Vec3("uFogColor", f.fogColor);
    program.Vec2("uFogRange", rt::Vec2{f.fogStart, f.fogEnd});
}

// Opaque meshes, lit and shadowed. The view mirrors the game's left-handed axes
// into OpenGL's, so outward faces arrive clockwise.
void GlRenderer::State::OpaquePass(const Pass& p, bool shadows) {
    const RenderFrame& f = p.f;
    // Sets all the state it depends on, since the shadow and sky passes leave depth and culling
    // set differently.
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    gl::FrontFace(GL_CW);
    gl::Disable(GL_BLEND);
    gl::UseProgram(lit.id);
    LightAndFog(p, lit);
    lit.Mat4("uLightViewProjection", f.lightViewProjection);
    lit.Vec3("uAmbientGround", f.ambientGround);
    lit.Float("uOcclusion", p.quality.ambientOcclusion);
    lit.Int("uShadows", shadows ? 1 : 0);
    if (shadows) {
        // Normal offset of about one and a half texels against shadow acne.
        // The first row of the sun's (orthographic) matrix has a length of 2 / width.
        const Mat4& m = f.lightViewProjection;
        // glm indexes by column first, so these three are the first row. For a sun view 80 metres
        // wide the length is 2 / 80 = 0.025; with a 2048 pixel map a texel covers 2 / (0.025 *
        // 2048), about 0.039 metres, and the offset is about 0.059.
        const float perMetre = glm::length(Vec3(m[0][0], m[1][0], m[2][0]));
        const float texelWorld = 2.0f / (std::max(perMetre, 1e-6f) * float(shadowSize));
        lit.Float("uShadowNormalOffset", texelWorld * 1.5f);
        lit.Float("uShadowTexel", 1.0f / float(shadowSize));
        lit.Float("uShadowDistance", p.quality.shadowDistance);
        // Unit 1 is where Init pointed uShadowMap. DrawBatches selects unit 0 itself before it
        // binds a material's texture.
        gl::ActiveTexture(GL_TEXTURE1);
        gl::BindTexture(GL_TEXTURE_2D, shadowTexture);
    } else {
        lit.Float("uShadowNormalOffset", 0);
    }
    DrawBatches(p, f.batches, 0, &lit);
}

// Ground marks: blended over the ground, behind everything standing on it.
void GlRenderer::State::DecalPass(const Pass& p) {
    const RenderFrame& f = p.f;
    Upload(decalBuffer, decalCapacity, f.decals.data(), f.decals.size() * sizeof(DecalInstance));
    // Overlapping marks blend without hiding one another because they write no depth. The depth
    // test itself is still on from OpaquePass, which has to run first.
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    // Negative values pull the marks towards the camera, so they win the depth test against the
    // ground they lie almost level with.
    gl::PolygonOffset(-1.0f, -2.0f);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);  // keep the bloom mask
    gl::UseProgram(decals.id);
    LightAndFog(p, decals);
    gl::BindVertexArray(particleVao);
    PointParticles(decalBuffer, 0);
    gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(f.decals.size()));
    ++drawCalls;
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::Disable(GL_BLEND);
    // Restored because the depth mask would also block the depth clear.
    gl::DepthMask(GL_TRUE);
}

// Particles: soft quads that test depth but do not write it, alpha-blended ones
// first, then additive ones.
void GlRenderer::State::ParticlePass(const Pass& p) {
    const RenderFrame& f = p.f;
    Upload(particleBuffer, particleCapacity, f.particles.data(), f.particles.size() * sizeof(ParticleInstance));
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    Program& program = particles;
    gl::UseProgram(program.id);
    program.Mat4("uViewProjection", p.viewProjection);
    program.Vec3("uCameraRight", f.cameraRight);
    program.Vec3("uCameraUp", f.cameraUp);
    program.Vec3("uCameraPosition", f.cameraPosition);
    // The size of one target pixel at a distance of one metre. A vertical field of view of 60
    // degrees gives projection[1][1] = 1.732, so at a height of 1080 it is 2 / (1.732 * 1080),
    // about 0.00107. It uses the scaled target's height, not the window's.
    program.Float("uPixelAngle", 2.0f / (std::max(f.projection[1][1], 1e-6f) * float(p.targetHeight)));
    program.Int("uFog", f.fog ? 1 : 0);
    program.Vec3("uFogColor", f.fogColor);
    program.Vec2("uFogRange", rt::Vec2{f.fogStart, f.fogEnd});
    gl::BindVertexArray(particleVao);
    // The alpha-blended particles must come first in the list, with alphaParticles as their count.
    // For 10 particles and a count of 6, the additive draw takes 4 starting at index 6; a count
    // above the list size is cut to it.
    const size_t alpha = std::min<size_t>(f.alphaParticles, f.particles.size());
    const size_t additive = f.particles.size() - alpha;
    if (alpha) {
        // Smoke in front of a lamp hides its glow as well as its light.
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
        program.Int("uAdditive", 0);
        PointParticles(particleBuffer, 0);
        gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(alpha));
        ++drawCalls;
    }
    if (additive) {
        // The colour behind is kept in full and light is added. The bloom mask grows by alpha
        // squared: an alpha of 0.5 adds 0.25.
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE);  // fire and sparks glow
        program.Int("uAdditive", 1);
        PointParticles(particleBuffer, alpha);
        gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(additive));
        ++drawCalls;
    }
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
}

// Into the window: resolve the samples first, then scale (or the image pass).
void GlRenderer::State::Present(const Pass& p) {
    const int tw = p.targetWidth, th = p.targetHeight;
    GLuint source = sceneFbo;
    if (p.samples > 0) {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        // Source and destination have the same size, as GL demands when resolving samples.
        gl::BlitFramebuffer(0, 0, tw, th, 0, 0, tw, th, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = resolveFbo;
    }
    const bool postDone =
        PostProcess::Wanted(p.quality) && post && post->Apply(source, tw, th, p.width, p.height, p.quality, drawCalls);
    if (!postDone) {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, source);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Equal sizes copy pixel for pixel; a 1440x810 target shown at 1920x1080 is smoothed
        // instead.
        gl::BlitFramebuffer(0, 0, tw, th, 0, 0, p.width, p.height, GL_COLOR_BUFFER_BIT,
                            tw == p.width && th == p.height ? GL_NEAREST : GL_LINEAR);
    }
    // Leaves the window's own framebuffer bound at full size, with depth test and culling off, for
    // whatever is drawn after the scene.
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, p.width, p.height);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
}

}  // namespace rt
