#pragma once
// The light that takes part in rendering: the engine light plus what needs the renderer,
// here its "Projection Image" input and the texture it projects when no image is connected,
// its brightness, shadow softness and "Light Z Bias", its light type code, whether it casts
// shadows, its shadow settings, the objects whose lighting is baked and the point cloud of
// its imperfect shadow maps.

#include "fwd/NodeInput.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/LightNode.h"

#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
class NodeInput;
}
namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class PointCacheNode;
class RenderContext;
struct DeferredLightEntry;

class LightNode : public Scenegraph::LightNode {
public:
    LightNode();
    ~LightNode() override;

    // The kind that light records' nodes are tested against.
    static constexpr uint64_t m_nodeTypeId = Scenegraph::LightNode::kTypeId;

    // Light type codes.
    static constexpr int32_t kLightDirectional = 0;
    static constexpr int32_t kLightOmni = 1;
    static constexpr int32_t kLightSpot = 2;
    static constexpr int32_t kLightArea = 3;

    // "Projection Image" first, then the inputs of the base.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform envelopes, then "Brightness" and "Shadow Softness".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The texture the light projects: after the connected image nodes refreshed their
    // outputs, the last connection of "Projection Image" that yields a texture at the
    // context's time; the default projection texture when nothing is connected or no
    // connection yields one.
    Core::BaseTexture* GetProjectionTexture(RenderContext& context);

    ImageNodeInput& GetProjectionImageInput() { return m_projectionImage; }
    // The default projection texture (the framework's "Projection Image" resource; not
    // owned, may be null).
    void SetProjectionTextureResource(Core::BaseTexture* texture) { m_projectionTextureResource = texture; }

    // The generated light list of multi-point and mesh-area lights (a buffer borrowed from
    // the render-target cache, with a hidden counter); the mesh-based lights override it.
    // Lights of this family generate none: null.
    virtual D3D11::StructuredBuffer* GenerateMeshLights(RenderContext& context, DeferredLightEntry& entry);
    // The point cloud that drives the imperfect shadow maps of a multi-point light, or null.
    PointCacheNode* GetPointCacheNode(RenderContext& context);

    // Whether a node that lists affected and excluded lights takes this light: never when
    // it is among the excluded ones; always when no affected lights are listed; otherwise
    // only when it is among them.
    bool AffectsNode(const Core::NodeInput& affectedLights, const Core::NodeInput& excludedLights) const;

    // The 128-bit mask of the objects whose lighting from this light is baked.
    const uint32_t* GetBakedObjectMask() const { return m_bakedObjectMask; }

    Scenegraph::Envelope m_brightness{"Brightness", 1.0f};
    Scenegraph::Envelope m_shadowSoftness{"Shadow Softness", 0.0f};
    Scenegraph::Envelope m_lightZBias{"Light Z Bias", 0.0f};
    int32_t m_lightType = kLightSpot;
    bool m_castsShadows = false;
    // "Shadow Map Type": 0 "PCF (Standard)", 1 "Variance (Soft)", 3 "Sharp Shadow Map",
    // 6 "Ray Traced".
    int32_t m_shadowMapType = 0;
    int32_t m_postFilter = 1;        // "Post Filter" (Shadows group)
    int32_t m_varyingPenumbra = 0;   // copied from the framework light's settings
    uint32_t m_bakedObjectMask[4] = {0, 0, 0, 0};
    PointCacheNode* m_pointCache = nullptr; // the light's point cloud (not owned)
    // The lookup texture of the framework's "IES Profile" resource (not owned, may be null).
    Core::BaseTexture* m_iesTexture = nullptr;

private:
    ImageNodeInput m_projectionImage{"Projection Image", 1000};
    Core::BaseTexture* m_projectionTextureResource = nullptr;
};

} // namespace Orvane::Fwd
