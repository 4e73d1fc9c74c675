#include "fwdfx/FwdApplyBakedLightmap.h"

#include "FXBase/Resource/BakedLightmapAnimation.h"

namespace Orvane::FwdFX {

FwdApplyBakedLightmap::FwdApplyBakedLightmap()
{
    SetColour(0xAAEEEE);
    SetName("Apply Baked Lightmap");
    AddPropertyInt(kGroup, "Apply Type", "0", &m_applyType);
    AddPropertyResource(kGroup, "Lightmap Animation", "0", &m_lightmapAnimation);
}

FwdApplyBakedLightmap::~FwdApplyBakedLightmap() = default;

bool FwdApplyBakedLightmap::Initialise()
{
    m_initialised = true;
    return Effect::Initialise();
}

void FwdApplyBakedLightmap::Update(const FXBase::UpdateContext& context)
{
    Effect::Update(context);
    CopyValues(m_engineNode);
}

void FwdApplyBakedLightmap::SyncEngineNode(Scenegraph::BaseNode* target)
{
    EvaluateProperties(0.0f);
    Fwd::ApplyBakedLightmapNode* engine = &m_engineNode;
    if (target)
        if (auto* node = dynamic_cast<Fwd::ApplyBakedLightmapNode*>(target))
            engine = node;
    CopyValues(*engine);
}

void FwdApplyBakedLightmap::OnPropertyChanged(FXBase::Property* property)
{
    Effect::OnPropertyChanged(property);
    if (m_initialised)
        SyncEngineNode(nullptr);
}

void FwdApplyBakedLightmap::CopyValues(Fwd::ApplyBakedLightmapNode& target) const
{
    target.m_applyMode = m_applyType;
    target.m_animation = dynamic_cast<const FXBase::BakedLightmapAnimation*>(m_lightmapAnimation);
}

} // namespace Orvane::FwdFX
