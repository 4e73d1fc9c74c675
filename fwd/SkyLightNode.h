#pragma once
// The sky light engine node. Its kind is what the offscreen layers' light inputs accept
// beside ordinary lights; the values below are what the deferred renderer reads when it
// lights a layer or ray hits with the sky. The node that renders the sky shadow maps and
// fills the sample buffers comes with the lighting family; until then its owner sets them.

#include "Core/Math/Matrix.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
class StructuredBuffer;
class Texture;
class TextureArray;
} // namespace Orvane::D3D11
namespace Orvane::Scenegraph {
class LightNode;
class RenderContext;
} // namespace Orvane::Scenegraph

namespace Orvane::Fwd {

class RenderManager;

class SkyLightNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::SkyLightNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    // The kind that light records' nodes are tested against.
    static constexpr uint64_t m_nodeTypeId = kTypeId;

    SkyLightNode();
    ~SkyLightNode() override;

    uint64_t GetTypeId() const override;

    // Light records name their node through the light-node pointer whatever the node's
    // class; every engine node starts with the engine-node root, so the record of a sky
    // light carries this address, and readers take it back as the root before any call.
    Scenegraph::LightNode* AsRecordNode()
    {
        return reinterpret_cast<Scenegraph::LightNode*>(static_cast<Core::BaseNode*>(this));
    }
    static Core::BaseNode* FromRecordNode(Scenegraph::LightNode* node)
    {
        return reinterpret_cast<Core::BaseNode*>(node);
    }

    // The cube map of the first active node connected to "Environment Map"; null when none.
    D3D11::TextureArray* GetEnvironmentCubeMap(Scenegraph::RenderContext& context) const;
    // The last active node connected to the point-cache input; null when none.
    Scenegraph::BaseNode* GetPointCacheNode() const { return m_pointCacheNode; }
    // The objects the sky lights (bit i: object i), before its baked objects are taken out.
    void GetAffectedObjectMask(const RenderManager& renderManager, uint32_t mask[4]) const;
    const uint32_t* GetBakedObjectMask() const { return m_bakedObjectMask; }

    // Sky shadow maps: their count, the atlas they are rendered into and each map's size.
    uint32_t m_numSkyShadowMaps = 0;
    D3D11::RenderTarget* m_shadowMapAtlas = nullptr; // not owned
    uint32_t m_skyShadowMapSize = 0;
    // Per map: direction towards the sky (float4), sky colour (float4), world-to-clip rows.
    D3D11::StructuredBuffer* m_samplePositionBuffer = nullptr;
    D3D11::StructuredBuffer* m_sampleColourBuffer = nullptr;
    D3D11::StructuredBuffer* m_sampleTransformBuffer = nullptr;
    D3D11::StructuredBuffer* m_cdfTotalBuffer = nullptr;
    // The node's own environment cube and the CDF of its texels for importance sampling.
    D3D11::TextureArray* m_cubeMap = nullptr;
    D3D11::Texture* m_cubeMapCDF = nullptr;
    uint32_t m_cubeMapCDFLevels = 0;
    // The point cache's imperfect shadow-map atlas and its depth bias.
    D3D11::Texture* m_imperfectShadowMapAtlas = nullptr;
    float m_imperfectShadowMapBias = 0.01f;

    Scenegraph::Envelope m_brightness{"Brightness", 1.0f};
    Scenegraph::Envelope m_domeVerticalWeight{"Dome Vertical Weight", 0.0f};
    Scenegraph::Envelope m_aoRadius{"AO Radius", 1.0f};            // ambient-occlusion mode
    Scenegraph::Envelope m_envRadius{"Env AO Radius", 0.0f};      // environment mode (0: unbounded)
    Scenegraph::Envelope m_aoBlendAmount{"AO Blend Amount", 1.0f};

    int32_t m_rayTraced = 0;
    int32_t m_ambientOcclusion = 0;
    int32_t m_aoBlendMode = 0;
    int32_t m_aoResultsMode = 0;
    int32_t m_omnidirectional = 0;
    int32_t m_translucentShadows = 0;
    uint32_t m_samplesPerPixel = 1;
    Core::Matrix4 m_worldMatrix;

    uint32_t m_affectedObjectMask[4] = {~0u, ~0u, ~0u, ~0u};
    uint32_t m_bakedObjectMask[4] = {0, 0, 0, 0};
    // Stand-ins for the node's inputs.
    D3D11::TextureArray* m_connectedEnvironmentMap = nullptr;
    Scenegraph::BaseNode* m_pointCacheNode = nullptr;
};

} // namespace Orvane::Fwd
