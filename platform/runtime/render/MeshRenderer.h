// Draws one procedural shape on its object with a simple material: colour,
// emission and an optional pattern. Compound shapes (a vehicle, a zombie) are
// objects with a mesh renderer on each child part.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Reflection.h"
#include "platform/runtime/render/MeshData.h"
#include "platform/runtime/render/RenderFrame.h"
#include "platform/runtime/render/TextureData.h"

namespace rt {

class RenderScene;

RT_ENUM(MeshKind, "Box", "Cylinder", "Sphere", "Capsule", "Cone", "Plane", "BevelBox", "Limb", "Tyre", "Rim");
RT_ENUM(TextureKind, "None", "Checker", "Noise", "Bricks", "Stripes", "Meadow", "Asphalt", "Mud", "Concrete");

// Its fields are set through setters so that the render scene knows when it
// changed: the gather works out an instance again only for renderers that changed
// or moved.
class MeshRenderer : public Behaviour {
    RT_TYPE(MeshRenderer, Behaviour)
public:
    ~MeshRenderer() override;

    MeshKind mesh() const { return meshKind; }
    Vec3 size() const { return shapeSize; }      // extents of the shape along the object's axes
    Vec3 offset() const { return shapeOffset; }  // centre of the shape in the object's frame
    int segments() const { return roundSegments; }  // around round shapes
    bool flatShading() const { return flat; }
    float bevel() const { return bevelShare; }  // bevel box: the chamfer as a share of the shape, in steps of 0.01
    Color color() const { return baseColor; }
    Color emission() const { return glowColor; }  // glow that needs no light: lamps, headlights, fire
    float emissionIntensity() const { return glowIntensity; }
    TextureKind texture() const { return pattern; }
    float textureScale() const { return patternScale; }  // pattern repeats per metre
    float smoothness() const { return gloss; }           // 0 matte .. 1 glossy highlights
    bool castShadows() const { return casts; }
    Color rim() const { return rimColor; }  // rim light round the silhouette; alpha: its strength

    void SetMesh(MeshKind v) { Set(meshKind, v); }
    void SetSize(Vec3 v) { Set(shapeSize, v); }
    void SetOffset(Vec3 v) { Set(shapeOffset, v); }
    void SetSegments(int v) { Set(roundSegments, v); }
    void SetFlatShading(bool v) { Set(flat, v); }
    void SetBevel(float v) { Set(bevelShare, v); }
    void SetColor(Color v) { Set(baseColor, v); }
    void SetEmission(Color v) { Set(glowColor, v); }
    void SetEmissionIntensity(float v) { Set(glowIntensity, v); }
    void SetTexture(TextureKind v) { Set(pattern, v); }
    void SetTextureScale(float v) { Set(patternScale, v); }
    void SetSmoothness(float v) { Set(gloss, v); }
    void SetCastShadows(bool v) { Set(casts, v); }
    void SetRim(Color v) { Set(rimColor, v); }

    MeshShape shape() const;
    MaterialKey material() const;
    // From the unit shape to the object's frame (size and offset).
    Mat4 shapeMatrix() const;

    // Written through the reflection table (an animation, the developer overlay).
    void OnFieldsWritten() override { Changed(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderScene;
    template <typename> friend class SceneList;
    template <typename V> void Set(V& field, const V& value) {
        field = value;
        Changed();
    }
    // Tells the render scene, which works out its instance again.
    void Changed();

    MeshKind meshKind = MeshKind::Box;
    Vec3 shapeSize{1, 1, 1};
    Vec3 shapeOffset{0, 0, 0};
    int roundSegments = 16;
    bool flat = false;
    float bevelShare = 0.1f;
    Color baseColor{0.8f, 0.8f, 0.8f, 1};
    Color glowColor{0, 0, 0, 1};
    float glowIntensity = 1;
    TextureKind pattern = TextureKind::None;
    float patternScale = 1;
    float gloss = 0.2f;
    bool casts = true;
    Color rimColor{0, 0, 0, 0};

    RenderScene* scene = nullptr;  // the render scene it is in, or null
    int sceneSlot = -1;
    int changedSlot = -1;  // position in the scene's list of changed renderers, or -1
    // Where the scene keeps its record of this renderer: a hint, checked against
    // the record. None at first: a renderer made where a destroyed one lay is not
    // taken for it.
    uint32_t gatherSlot = ~0u;
};

}  // namespace rt
