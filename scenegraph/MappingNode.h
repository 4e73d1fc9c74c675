#pragma once
// A transform node that describes a texture-coordinate mapping: the mapping type
// (original UVs or a projection), the channel the mapping reads, the number of output
// dimensions, per-pixel evaluation, guide display, and a UV scale and offset. The
// evaluation of the mapping grows here.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class BaseCameraNode;

class MappingNode : public Node {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::MappingNode");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;

    MappingNode();
    ~MappingNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // The transform node's envelopes, then "Active", "UV Scale X", "UV Scale Y",
    // "UV Offset X" and "UV Offset Y".
    uint32_t GetEnvelopes(EnvelopeList& out) override;

    static constexpr int32_t kPerspective = 5;

    // The matrix that takes world positions into the mapping's projection space: the
    // inverse of the node's world matrix. The perspective mapping (type 5) answers the
    // view x projection of its last camera child (unless the camera is the context's own,
    // its transform brought up to date and its projection rebuilt for the output aspect),
    // or the world matrix itself, not inverted, without a camera child.
    virtual Core::Matrix4 GetMappingMatrix(RenderContext* context);

    // Width / height of the render device's viewport; 1.7777778 without a device.
    static float GetPerspectiveAspect();

    Envelope& GetUVScaleXEnvelope() { return m_uvScaleX; }
    Envelope& GetUVScaleYEnvelope() { return m_uvScaleY; }
    Envelope& GetUVOffsetXEnvelope() { return m_uvOffsetX; }
    Envelope& GetUVOffsetYEnvelope() { return m_uvOffsetY; }
    Envelope& GetActiveEnvelope() { return m_active; }

    // 0 original UVs, 1 planar, 2 cubic, 3 spherical, 4 normal face-map, 5 perspective,
    // 6 equirectangular.
    int32_t m_mappingType = 0;
    // 0 local coordinates, 1 world coordinates, 2 UV, 4 local normal, 5 world normal,
    // 6 index.
    int32_t m_sourceChannel = 0;
    int32_t m_dimension = 3;
    int32_t m_generatePerPixel = 0;
    int32_t m_showGuides = 0;

protected:
    // Inside a traversal (the context's parent stack holds its root) the camera's world
    // matrix is evaluated along the path from that root at the context's time, so it is
    // current even when the camera has not been reached yet this frame; the context's
    // transform part is left as it was.
    static void EvaluateCameraChain(RenderContext& context, BaseCameraNode& camera);

    Envelope m_uvScaleX{"UV Scale X", 1.0f};
    Envelope m_uvScaleY{"UV Scale Y", 1.0f};
    Envelope m_uvOffsetX{"UV Offset X", 0.0f};
    Envelope m_uvOffsetY{"UV Offset Y", 0.0f};
    Envelope m_active{"Active", 1.0f};
};

} // namespace Orvane::Scenegraph
