#pragma once
// The "Cylindrical Camera" node type: the clip and priority settings of its engine
// cylindrical camera, the size of its four views and an optional "Shader" resource that
// replaces the built-in resolve effect.

#include "fwd/CylindricalCameraNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdCylindricalCamera : public FwdBaseNode {
public:
    static constexpr const char* kAttributesGroup = "Attributes";
    static constexpr const char* kShaderResourceClassId = "758CADC4-212C-43dc-BC58-25A46F00C252";

    FwdCylindricalCamera();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base sync; then, into the target when it is a cylindrical camera, else the own
    // one: the three envelopes bound, the name, the face size as set (no clamp) and the
    // effect of the linked "Shader" resource (none without one).
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // The clip distances' user ranges and the "Shader" resource class.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    const char* GetTypeName() const override { return "Cylindrical Camera"; }

    Fwd::CylindricalCameraNode& GetCylindricalCamera() { return m_engineNode; }

protected:
    ~FwdCylindricalCamera() override;

private:
    Fwd::CylindricalCameraNode m_engineNode;
    float m_nearClip = 0.1f;
    float m_farClip = 300.0f;
    float m_priority = 0.0f;
    int32_t m_faceSize = 1024;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Orvane::FwdFX
