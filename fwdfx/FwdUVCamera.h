#pragma once
// The "UV Camera" node type: renders objects into their own texture space. Its settings
// (UV channel, flips, inverted normals, gutter border) are copied into the engine UV
// camera as plain values; only "Priority" is animated.

#include "fwd/UVCameraNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdUVCamera : public FwdBaseNode {
public:
    static constexpr const char* kAttributesGroup = "Attributes";

    FwdUVCamera();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base sync; then, into the target when it is a UV camera, else the own one: the
    // name, the five integers and the Priority envelope.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // The UV channel's choices and drop-down, the check boxes.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    const char* GetTypeName() const override { return "UV Camera"; }

    Fwd::UVCameraNode& GetUVCamera() { return m_engineNode; }

protected:
    ~FwdUVCamera() override;

private:
    Fwd::UVCameraNode m_engineNode;
    int32_t m_uvChannel = 0;
    int32_t m_flipX = 0;
    int32_t m_flipY = 0;
    int32_t m_invertNormals = 0;
    int32_t m_uvBorder = 0;
    float m_priority = 0.0f;
};

} // namespace Orvane::FwdFX
