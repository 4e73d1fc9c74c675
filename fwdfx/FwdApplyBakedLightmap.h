#pragma once
// The framework node of the "Apply Baked Lightmap" node type. It has no transform and owns
// a Fwd::ApplyBakedLightmapNode. Every frame (and when the node is bound or a property
// changes) it hands the engine node its apply type ("Apply Type": 0 "Diffuse Lightmap",
// 1 "Diffuse Projected Lightmap"), the lightmap animation of its "Lightmap Animation"
// resource (null without one) and binds "Brightness" and "Contrast" to the engine
// envelopes of those names, so a resource swapped in the editor takes effect the next
// frame. "Apply Type" cannot be keyframed.
#include "fwd/ApplyBakedLightmapNode.h"
#include "fwdfx/FwdBaseModifier.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdApplyBakedLightmap : public FwdBaseModifier {
public:
    static constexpr const char* kGroup = "Attributes";
    static constexpr const char* kClassId = "0D524B5C-30D9-4CD4-A0C5-CEBDA56E5103";
    static constexpr const char* kAnimationResourceId = "8FDF082E-029A-4EA9-9906-7E04CC03D0B0";

    FwdApplyBakedLightmap();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Apply Baked Lightmap"; }
    void Update(const FXBase::UpdateContext& context) override;
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

protected:
    ~FwdApplyBakedLightmap() override;

private:
    void CopyValues(Fwd::ApplyBakedLightmapNode& target);

    Fwd::ApplyBakedLightmapNode m_engineNode;
    FXBase::Resource* m_lightmapAnimation = nullptr;
    int32_t m_applyType = 0;
    float m_brightness = 1.0f;
    float m_contrast = 1.0f;
};

} // namespace Orvane::FwdFX
