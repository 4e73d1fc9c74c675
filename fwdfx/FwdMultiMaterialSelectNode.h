#pragma once
// The "Multi Material" node: owns the engine multi-material node, which blends the first
// two active materials on its "Materials" input by a selection image. The image resource
// on "Select Image" gives the selection texture (an image node on the engine's "Select
// Texture" input wins there); the threshold, sharpness and falloff power are bound to the
// engine envelopes.

#include "fwd/MultiMaterialSelectNode.h"
#include "fwdfx/FwdBaseModifier.h"

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdMultiMaterialSelectNode : public FwdBaseModifier {
public:
    static constexpr int32_t kNodeKindMultiMaterial = 5;

    FwdMultiMaterialSelectNode();
    int32_t GetNodeKind() const override { return kNodeKindMultiMaterial; }

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Multi Material"; }
    // "Select Image" accepts image resources; the rest as the base answers.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    // The base binding; then the own engine node's selection texture (null without an image
    // resource) and its three envelopes.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;

    Fwd::MultiMaterialSelectNode& GetMultiMaterial() { return m_engineNode; }

protected:
    ~FwdMultiMaterialSelectNode() override;

private:
    Fwd::MultiMaterialSelectNode m_engineNode;
    FXBase::Resource* m_selectImage = nullptr;
    float m_selectThreshold = 0.5f;
    float m_blendSharpness = 0.5f;
    float m_falloffPower = 1.0f;
};

} // namespace Orvane::FwdFX
