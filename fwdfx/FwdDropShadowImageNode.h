#pragma once
// The "Drop Shadow Image" node type: a 3D node that draws a shadow image (an image's
// alpha in a shadow colour, or a plain patch without image) on a quad, displaced by the
// effect according to the position of the light connected to its engine node's
// "Light Node". The image can be a texture animation page of a grid of frames.

#include "fwd/DropShadowImageNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdDropShadowImageNode : public FwdBaseNode {
public:
    // The class ids of the resources the node takes.
    static constexpr const char* kShaderResourceClassId = "758CADC4-212C-43dc-BC58-25A46F00C252";
    static constexpr const char* kImageResourceClassId = "D0A4CD06-9DB6-4a28-BF94-810233742698";

    FwdDropShadowImageNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base binding; then, into a given drop-shadow target, else the own engine node:
    // the colour, the nine animatable properties bound to the envelopes of their names,
    // the texture-animation settings, the effect of a shader resource (else none) and the
    // texture of a loaded image resource (else none).
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Drop Shadow Image"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

protected:
    ~FwdDropShadowImageNode() override;

private:
    FXBase::Resource* m_image = nullptr;
    float m_colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    FXBase::Resource* m_shader = nullptr;
    float m_alpha = 1.0f;
    float m_alphaSortBias = 0.0f;
    float m_uvOffset[2] = {0.0f, 0.0f};
    float m_uvScale[2] = {1.0f, 1.0f};
    float m_frameOffset = 0.0f;
    float m_frameRate = 25.0f;
    float m_loopEndFrame = 1000.0f;
    int32_t m_textureAnimation = 0;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
    Fwd::DropShadowImageNode m_engineNode;
};

} // namespace Orvane::FwdFX
