#pragma once
// The "Skybox" node type: a 3D node whose engine node draws a cube map around the scene as
// the sky, rendered every frame from a panoramic image, an environment map or the node's
// children. Brightness, size and the blur amounts are bound to the engine envelopes; the
// effect, the image and the plain settings are copied whenever the node is bound.
//
// New nodes lock the sky to the camera; documents saved before "Lock To Camera" existed
// load with it off, as they were drawn then.

#include "fwd/SkyboxNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>
#include <string>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdSkyboxNode : public FwdBaseNode {
public:
    FwdSkyboxNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Skybox"; }
    // A document without "Lock To Camera" loads it as 0.
    void ApplyLegacyDefaults(const std::string& build) override;
    // Option lists, widgets and accepted resource types of the node's settings.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    // The base binding; then, into a given skybox target or else the own engine node, the
    // custom effect, the image, the envelopes and the plain settings (unchanged).
    void SyncEngineNode(Scenegraph::BaseNode* target) override;

    Fwd::SkyboxNode& GetSkybox() { return m_engineNode; }

protected:
    ~FwdSkyboxNode() override;

private:
    Fwd::SkyboxNode m_engineNode;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_texture = nullptr;
    float m_brightness = 1.0f;
    float m_imageBrightness = 1.0f;
    float m_size = 100.0f;
    float m_blurAmount = 0.0f;
    float m_imageBlurAmount = 0.0f;
    int32_t m_renderSkybox = 1;
    int32_t m_resolution = 1024;
    int32_t m_dynamic = 0;
    int32_t m_imageSourceMapping = 1;
    int32_t m_stereoscopic = 0;
    int32_t m_lockToCamera = 1;
};

} // namespace Orvane::FwdFX
