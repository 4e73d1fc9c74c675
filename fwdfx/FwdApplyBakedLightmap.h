#pragma once
// The framework node of the "Apply Baked Lightmap" node type. It owns a
// Fwd::ApplyBakedLightmapNode and sets its apply mode ("Apply Type": 0 "Diffuse Lightmap",
// 1 "Diffuse Projected Lightmap") and its lightmap animation (the "Lightmap Animation"
// resource, when it is a baked lightmap animation) when the node is bound, when a property
// changes and every frame.
#include "FXBase/Effect/Effect.h"
#include "fwd/ApplyBakedLightmapNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdApplyBakedLightmap : public FXBase::Effect {
public:
    static constexpr const char* kGroup = "Attributes";

    FwdApplyBakedLightmap();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    bool Initialise() override;
    void Update(const FXBase::UpdateContext& context) override;
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    void OnPropertyChanged(FXBase::Property* property) override;

protected:
    ~FwdApplyBakedLightmap() override;

private:
    void CopyValues(Fwd::ApplyBakedLightmapNode& target) const;

    Fwd::ApplyBakedLightmapNode m_engineNode;
    int32_t m_applyType = 0;
    FXBase::Resource* m_lightmapAnimation = nullptr;
    bool m_initialised = false;
};

} // namespace Orvane::FwdFX
