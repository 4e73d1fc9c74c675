#pragma once
// The "Project Image" node type: a 3D node that projects an image onto the rendered scene
// with a colour, opacity, blend function, UV offset and scale, wrap modes, flip and crop. It
// owns a Fwd::ProjectImageNode; the colour is copied into it at every update (it has no
// envelope), the opacity and UV transform are bound as envelopes, the rest is copied when
// the node is synced.

#include "fwd/ProjectImageNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdProjectImageNode : public FwdBaseNode {
public:
    static constexpr const char* kClassId = "A2CBAD08-A0C6-4693-84C4-0F9FC15815F3";

    FwdProjectImageNode();

    // The base update, then the colour of the update time into the own engine node.
    void Update(const FXBase::UpdateContext& context) override;
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base binding; then, into a given project-image target or else the own engine
    // node, the envelopes bound, the flip copied, the custom effect, the plain values and
    // the image texture.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Project Image"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    Fwd::ProjectImageNode& GetProjectImage() { return m_engineNode; }

protected:
    ~FwdProjectImageNode() override;

private:
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_image = nullptr;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_blendFunction = 1;
    int32_t m_flipImage = 1;
    float m_alpha = 1.0f;
    float m_uvOffsetX = 0.0f;
    float m_uvOffsetY = 0.0f;
    float m_uvScaleX = 1.0f;
    float m_uvScaleY = 1.0f;
    int32_t m_wrapModeU = 0;
    int32_t m_wrapModeV = 0;
    int32_t m_uvCropEnabled = 0;
    Fwd::ProjectImageNode m_engineNode;
};

} // namespace Orvane::FwdFX
