// What the GPU renderer draws in one frame, gathered from the scene's components on
// the CPU: camera, environment, lights, and instances grouped into batches by mesh
// and material so that many copies of a part cost one draw call.
//
// Colours here are linear (already converted from the display values that content
// and components hold).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/core/Math.h"
#include "platform/runtime/render/MeshData.h"
#include "platform/runtime/render/TextureData.h"

namespace rt {

// A colour as the shaders take it, in linear light: scenes write colours as they
// look on screen (gamma 2.2).
inline Vec3 Linear(const Color& c) { return glm::pow(glm::max(Vec3(c.r, c.g, c.b), Vec3(0)), Vec3(2.2f)); }

// The per-material state that forces a separate draw call: the texture. Colour,
// emission, the pattern's scale and the surface's smoothness travel with each
// instance, so differently tinted, scaled or polished copies still batch together.
struct MaterialKey {
    TextureKind texture = TextureKind::None;
    bool operator==(const MaterialKey&) const = default;
};

struct MaterialKeyHash {
    size_t operator()(const MaterialKey& m) const;
};

// One drawn copy of a mesh: 28 floats, laid out as the instance vertex stream.
struct InstanceData {
    Mat4 model{1};
    Vec4 color{1};     // linear rgb; w: the texture's repeats per metre
    Vec4 emission{0};  // linear rgb premultiplied by intensity; w: smoothness, 0..1
    Vec4 rim{0};       // linear rgb of the rim light, premultiplied; w: how far faded out, 0..1
};

// A run of instances drawn with one instanced call.
struct Batch {
    uint32_t mesh = 0;
    uint32_t material = 0;
    uint32_t first = 0;  // into the frame's instance list
    uint32_t count = 0;
};

struct PointLightData {
    Vec3 position{0};
    float range = 10;
    Vec3 color{1};       // linear, times intensity
    bool spot = false;
    Vec3 direction{0, 0, 1};
    float cosOuter = 0;  // cosine of half the spot angle
    float cosInner = 0;  // where the spot's edge starts to fade
};

// A camera-facing particle quad.
struct ParticleInstance {
    Vec4 positionSize{0};  // world position, size (diameter)
    Vec4 color{1};         // linear rgba
    Vec4 velocityStretch{0};  // world velocity, stretch factor (0: round)
};

// A mark lying flat on the ground (DecalLayer.h), drawn as one quad.
struct DecalInstance {
    Vec4 positionYaw{0};  // world position, yaw in radians about the up axis
    Vec4 sizeShape{1};    // width across, length along, shape (DecalShape), seed 0..1
    Vec4 color{1};        // linear rgb, strength
};

struct RenderFrame {
    // Camera. View space looks down -Z (OpenGL); the game's +Z forward is mirrored in.
    Mat4 view{1};
    Mat4 projection{1};
    Vec3 cameraPosition{0};
    Vec3 cameraRight{1, 0, 0};
    Vec3 cameraUp{0, 1, 0};
    bool drawSky = true;
    Vec4 clearColor{0, 0, 0, 1};  // display values, for a solid clear

    // Environment.
    Vec3 skyColor{0}, horizonColor{0}, groundColor{0};
    Vec3 ambientSky{0}, ambientGround{0};
    bool fog = false;
    Vec3 fogColor{0};
    float fogStart = 0, fogEnd = 1;

    // The sun (one directional light).
    bool sun = false;
    Vec3 sunDirection{0, -1, 0};  // the direction the light travels
    Vec3 sunColor{1};             // linear, times intensity
    bool shadows = false;
    Mat4 lightViewProjection{1};

    std::vector<PointLightData> lights;

    std::vector<InstanceData> instances;
    std::vector<Batch> batches;
    std::vector<InstanceData> shadowInstances;
    std::vector<Batch> shadowBatches;

    std::vector<ParticleInstance> particles;  // alpha-blended first, then additive
    uint32_t alphaParticles = 0;              // how many of them are alpha-blended

    std::vector<DecalInstance> decals;  // oldest first, so newer marks lie on top
};

}  // namespace rt
