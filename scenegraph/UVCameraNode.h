#pragma once
// The camera that renders objects into their texture space: each triangle is placed by its
// texture coordinates instead of being projected, so lighting can be baked into textures.
// The renderer reads its flips, its UV channel and its view-independent-shading switch,
// and asks it whether it renders a given object.

#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class UVCameraNode : public BaseCameraNode {
public:
    static constexpr uint64_t kTypeId = BaseCameraNode::kUVCameraTypeId;
    // Object nodes, the only kind "Object Nodes" accepts.
    static constexpr uint64_t kObjectNodePrime = NodeTypePrime("OrvaneResource::ObjectNode");

    UVCameraNode();
    ~UVCameraNode() override;

    uint64_t GetTypeId() const override;
    // "Object Nodes", then the inputs of the base.
    uint32_t GetInputs(InputList& out) override;
    // The transform envelopes, then "Priority".
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // No lens: view and projection stay identity whatever the aspect ratio.
    void BuildProjection(float aspectRatio) override;
    // The UV camera has no lens: near 0, far 100.
    float GetNearClip() const override;
    float GetFarClip() const override;
    float GetPriority() const override;
    bool IsOrthographic() const override;

    // Answers 1: there is no field of view.
    virtual float GetFieldOfView();
    // The identity, as for the perspective camera.
    virtual void GetViewOffsetTransform(Core::Matrix4& out);

    // Whether the camera renders the node: every node while "Object Nodes" has no
    // connection, else only the connected ones.
    bool IsObjectIncluded(const Core::BaseNode* node) const;

    NodeInput m_objectNodes{"Object Nodes", 1000};
    Envelope m_priority{"Priority", 0.0f};
    // Written together by the framework node, in this order.
    int32_t m_flipX = 0;         // mirrors the UV layout horizontally
    int32_t m_flipY = 0;         // mirrors it vertically
    int32_t m_invertNormals = 0; // negates the shading normal
    int32_t m_uvBorder = 0;      // gutter-fill passes after each layer resolve
    int32_t m_uvChannel = 0;     // 0 colour, 1 diffuse (lightmap), 2 stored coordinates
    uint8_t m_viewIndependentShading = 0;
};

} // namespace Orvane::Scenegraph
