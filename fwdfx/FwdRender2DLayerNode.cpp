#include "fwdfx/FwdRender2DLayerNode.h"

namespace Orvane::FwdFX {

FwdRender2DLayerNode::FwdRender2DLayerNode()
{
    SetColour(0xF5F5F5);
    SetName("2D Root");
    AddPropertyFloat(kGroup, "Blend Amount", "1", &m_blendAmount);
    AddPropertyInt(kGroup, "Blend Mode (RGB)", "1", &m_blendModeRGB);
    AddPropertyInt(kGroup, "Blend Mode (Alpha)", "1", &m_blendModeAlpha);
    AddPropertyFloat(kGroup, "Background Colour", "0,0,0,0", m_backgroundColour);
    AddPropertyInt(kGroup, "Show Rendered Texture", "0", &m_showTexture);
    AddPropertyInt(kGroup, "Show Rendered Texture Alpha", "0", &m_showAlpha);
}

FwdRender2DLayerNode::~FwdRender2DLayerNode() = default;

bool FwdRender2DLayerNode::Initialise()
{
    m_initialised = true;
    return Effect::Initialise();
}

void FwdRender2DLayerNode::Update(const FXBase::UpdateContext& context)
{
    Effect::Update(context);
    CopyValues(m_engineNode);
}

void FwdRender2DLayerNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    EvaluateProperties(0.0f);
    Fwd::Render2DLayerNode* engine = &m_engineNode;
    if (target && target->IsKindOf(Fwd::Render2DLayerNode::kTypeId))
        engine = static_cast<Fwd::Render2DLayerNode*>(target);
    BindEnvelope(kGroup, "Blend Amount", 0, &engine->GetCompositor().GetBlendAmountEnvelope());
    CopyValues(*engine);
}

void FwdRender2DLayerNode::OnPropertyChanged(FXBase::Property* property)
{
    Effect::OnPropertyChanged(property);
    if (m_initialised)
        SyncEngineNode(nullptr);
}

void FwdRender2DLayerNode::CopyValues(Fwd::Render2DLayerNode& target) const
{
    target.GetCompositor().m_blendModeRGB = m_blendModeRGB;
    target.GetCompositor().m_blendModeAlpha = m_blendModeAlpha;
    for (int i = 0; i < 4; ++i)
        target.m_backgroundColour[i] = m_backgroundColour[i];
    target.m_showTexture = m_showTexture;
    target.m_showAlpha = m_showAlpha;
}

} // namespace Orvane::FwdFX
