// Draws one procedural shape on its object with a simple material: colour,
// emission and an optional pattern. Compound shapes (a vehicle, a zombie) are
// objects with a mesh renderer on each child part.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Reflection.h"
#include "platform/runtime/render/LiveList.h"
#include "platform/runtime/render/MeshData.h"
#include "platform/runtime/render/RenderFrame.h"
#include "platform/runtime/render/TextureData.h"

namespace rt {

RT_ENUM(MeshKind, "Box", "Cylinder", "Sphere", "Capsule", "Cone", "Plane", "BevelBox", "Limb", "Tyre", "Rim");
RT_ENUM(TextureKind, "None", "Checker", "Noise", "Bricks", "Stripes", "Meadow", "Asphalt", "Mud", "Concrete");

class MeshRenderer : public Behaviour {
    RT_TYPE(MeshRenderer, Behaviour)
public:
    MeshKind mesh = MeshKind::Box;
    Vec3 size{1, 1, 1};    // extents of the shape along the object's axes
    Vec3 offset{0, 0, 0};  // centre of the shape in the object's frame
    int segments = 16;     // around round shapes
    bool flatShading = false;
    float bevel = 0.1f;    // bevel box: the chamfer as a share of the shape, in steps of 0.01
    Color color{0.8f, 0.8f, 0.8f, 1};
    Color emission{0, 0, 0, 1};  // glow that needs no light: lamps, headlights, fire
    float emissionIntensity = 1;
    TextureKind texture = TextureKind::None;
    float textureScale = 1;    // pattern repeats per metre
    float smoothness = 0.2f;   // 0 matte .. 1 glossy highlights
    bool castShadows = true;

    ~MeshRenderer() override;

    MeshShape shape() const;
    MaterialKey material() const;
    // From the unit shape to the object's frame (size and offset).
    Mat4 shapeMatrix() const;

    static const std::vector<MeshRenderer*>& Live();
    static unsigned long long LiveVersion();  // changes whenever Live() does

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    template <typename> friend class LiveList;
    friend class RenderSystem;
    int liveSlot = -1;
    // The renderer's table entries for the last shape and material seen.
    unsigned tableId = 0;
    uint32_t meshId = 0, materialId = 0;
    MeshShape idShape;
    MaterialKey idMaterial;
    // The instance's linear colours (with the pattern's scale and the smoothness)
    // for the last colour, emission, intensity, scale and smoothness seen, so that
    // an unchanged renderer is not converted again.
    bool hasLinear = false;
    Color linearOf{}, linearEmissionOf{};
    float linearIntensityOf = 0, linearScaleOf = 0, linearSmoothnessOf = 0;
    Vec4 linearColor{1}, linearEmission{0};
    // The shape matrix for the last size, offset and kind seen.
    bool hasShapeMatrix = false;
    Vec3 shapeSizeOf{0}, shapeOffsetOf{0};
    MeshKind shapeKindOf = MeshKind::Box;
    Mat4 cachedShapeMatrix{1};
    // The instance matrix and its bounding sphere for the object's world matrix of
    // that version (0: none yet).
    unsigned long long modelOfVersion = 0;
    Mat4 cachedModel{1};
    Vec3 cachedCentre{0};
    float cachedRadius = 0;
};

}  // namespace rt
