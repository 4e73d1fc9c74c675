#pragma once
// The light that takes part in rendering: the engine light plus what needs the renderer.
// It registers its light record in the view's light list every frame, hands the deferred
// renderer the projected and IES textures, finds the point cache of its point shadows,
// draws an area light's visible surface and the editor gizmo. Every framework light node
// owns one; imported scenes create one per light; the mesh-light nodes derive from it.

#include "Core/Math/Matrix.h"
#include "fwd/NodeInput.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Orvane::Core {
class BaseTexture;
class NodeInput;
}
namespace Orvane::D3D11 {
class StructuredBuffer;
class Texture;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BoundingBoxDrawer;
class EditorObjectRenderer;
class PointCacheNode;
class Shader;
class RenderContext;
class RenderManager;
struct DeferredLightEntry;

class LightNode : public Scenegraph::LightNode {
public:
    LightNode();
    ~LightNode() override;

    // The kind that light records' nodes are tested against.
    static constexpr uint64_t m_nodeTypeId = Scenegraph::LightNode::kTypeId;
    // Kinds a "Multi-Source Controller" accepts: object nodes and photon visualisers.
    static constexpr uint64_t kObjectNodePrime = 211; // object nodes' prime
    static constexpr uint64_t kPhotonVisualiserPrime = 1663;

    // "Projection Image" first, then the inputs of the base.
    uint32_t GetInputs(Scenegraph::InputList& out) override;

    // The node's per-frame submission: registers the light (see Render).
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Editor drawing: the gizmo model of the type and, for omni, spot and area lights, the
    // range circle facing the camera; nothing with "Show Light Cone" off.
    void DrawGizmo(Scenegraph::RenderContext& context) override;
    void DrawEditorGizmo(RenderContext& context);

    // One drawing of the editor gizmo: a layer of the gizmo model, the cone lines, the grid
    // square of an area light or the range circle, with its matrix and colour.
    struct GizmoDraw {
        enum Kind : int32_t { kModelLayer, kConeLines, kGridSquare, kRangeCircle };
        Kind m_kind = kModelLayer;
        int32_t m_layer = 0; // gizmo model layer
        Core::Matrix4 m_matrix;
        float m_colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };
    static constexpr uint32_t kMaxGizmoDraws = 4;
    // What DrawEditorGizmo draws, in order; answers the count.
    uint32_t GetGizmoDraws(const RenderContext& context, GizmoDraw out[kMaxGizmoDraws]) const;

    // Nothing unless enabled. Registers the light's record with the context's current light
    // layer when the brightness-weighted colour sum exceeds 0.001 in magnitude (brightness
    // negated for shadow volumes, else at least 0) or when the light is a shadow volume; an
    // area light with a visible surface then draws it.
    void Render(RenderContext& context, RenderManager* renderManager);

    // The base record, then the projected texture, shadow map type and IES texture; a
    // multi-source light with an object as controller takes the object's world matrix and
    // grow times; the derived vectors follow the final light matrix.
    void GetLightData(Scenegraph::RenderContext& context, Scenegraph::LightRecord& record) override;

    // The texture the light projects: after the connected image nodes refreshed their
    // outputs, the last connection of "Projection Image" that yields a texture at the
    // context's time; the default projection texture when nothing is connected or no
    // connection yields one.
    Core::BaseTexture* GetProjectionTexture(RenderContext& context);

    ImageNodeInput& GetProjectionImageInput() { return m_projectionImage; }
    // The default projection texture (the framework's "Projection Image" resource; not
    // owned, may be null).
    void SetProjectionTextureResource(Core::BaseTexture* texture) { m_projectionTextureResource = texture; }
    // The IES lookup texture of the framework's "IES Profile" resource (not owned).
    void SetIESTexture(Core::BaseTexture* texture) { m_iesTexture = texture; }

    // The generated light list of multi-point and mesh-area lights (a buffer borrowed from
    // the render-target cache, with a hidden counter); the mesh-based lights override it.
    // Lights of this family generate none: null.
    virtual D3D11::StructuredBuffer* GenerateMeshLights(RenderContext& context, DeferredLightEntry& entry);
    const uint64_t* GetMeshLightData() const { return m_meshLightData; }

    // The point cache of the light's point shadows: the last node connected to "Point
    // Cache" that is enabled, a point cache and active at the context time less its time
    // offset; without one the same search over the point caches the context lists for the frame; else null.
    Scenegraph::BaseNode* FindPointCache(RenderContext* context);
    PointCacheNode* GetPointCacheNode(RenderContext& context);

    // Whether a node that lists affected and excluded lights takes this light: never when
    // it is among the excluded ones; always when no affected lights are listed; otherwise
    // only when it is among them.
    bool AffectsNode(const Core::NodeInput& affectedLights, const Core::NodeInput& excludedLights) const;

    // The 128-bit mask of the objects whose lighting from this light is baked.
    const uint32_t* GetBakedObjectMask() const { return m_bakedObjectMask; }

    uint32_t m_bakedObjectMask[4] = {0, 0, 0, 0};

    // The renderer's shared objects (counted references; null when they could not be made).
    BaseGeometry* GetAreaSurfaceMesh() const { return m_areaSurfaceMesh; }
    D3D11::Texture* GetDefaultTexture() const { return m_defaultTexture; }
    // How many lights hold the shared plane mesh and the white texture now.
    static uint32_t GetSharedReferenceCount();

protected:
    bool IsLinearSpaceLighting(Scenegraph::RenderContext& context) override;

public:
    BaseGeometry* m_areaSurfaceMesh = nullptr;
    ImageNodeInput m_projectionImage{"Projection Image", 1000};
    Scenegraph::NodeInput m_pointCache{"Point Cache", 1000};
    Core::BaseTexture* m_projectionTextureResource = nullptr;
    D3D11::Texture* m_defaultTexture = nullptr; // 1 x 1 white, shared
    Core::BaseTexture* m_iesTexture = nullptr;
    std::unique_ptr<BoundingBoxDrawer> m_boxDrawer;
    EditorObjectRenderer* m_editorRenderer = nullptr; // shared, made on first gizmo
    // The object uber-shader the visible surface of an area light is drawn with (shared).
    Shader* m_surfaceShader = nullptr;
    // Whether this light holds a use of the visible surface's shared vertex buffers.
    bool m_holdsPlaneBuffers = false;

private:
    void AcquireSharedObjects();
    // An emissive plane in the light colour x c over the light's world matrix.
    void DrawVisibleSurface(RenderContext& context, RenderManager& renderManager, float c);
};

} // namespace Orvane::Fwd
