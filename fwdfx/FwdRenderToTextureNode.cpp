#include "fwdfx/FwdRenderToTextureNode.h"

namespace Orvane::FwdFX {

namespace FwdRenderToTextureNodeDetail {

// Sizes below 2 reach the engine node as 1.
uint32_t EngineSize(int32_t size) { return size < 2 ? 1u : static_cast<uint32_t>(size); }

} // namespace FwdRenderToTextureNodeDetail

FwdRenderToTextureNode::FwdRenderToTextureNode()
{
    SetColour(0xF5F5F5);
    SetName("Render To Texture");
    AddPropertyInt(kGroup, "Show Rendered Texture", "0", &m_showTexture);
    AddPropertyInt(kGroup, "Show Rendered Texture Alpha", "0", &m_showAlpha);
    AddPropertyInt(kGroup, "Disable Render To Texture (Pass Through)", "0", &m_passThrough);
    AddPropertyInt(kGroup, "Width", "1024", &m_width);
    AddPropertyInt(kGroup, "Height", "1024", &m_height);
    AddPropertyFloat(kGroup, "Background Colour", "0,0,0,0", m_backgroundColour);
    AddPropertyInt(kGroup, "Use Main Output Aspect Ratio", "0", &m_mainAspect);
    AddPropertyFloat(kGroup, "Rendering Enabled", "1", &m_renderingEnabled);
    AddPropertyInt(kGroup, "Deferred Lighting Enabled", "0", &m_deferredLighting);
    AddPropertyInt(kGroup, "Use Main Output Eye Position", "0", &m_mainEye);
    AddPropertyInt(kGroup, "Early Evaluation", "1", &m_earlyEvaluation);
    AddPropertyInt(kGroup, "Flip X", "0", &m_flipX);
    AddPropertyInt(kGroup, "Flip Y", "0", &m_flipY);
}

FwdRenderToTextureNode::~FwdRenderToTextureNode() = default;

bool FwdRenderToTextureNode::Initialise()
{
    m_initialised = true;
    return Effect::Initialise();
}

void FwdRenderToTextureNode::Update(const FXBase::UpdateContext& context)
{
    Effect::Update(context);
    CopyValues(m_engineNode);
}

void FwdRenderToTextureNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    EvaluateProperties(0.0f);
    Fwd::RenderToTextureNode* engine = &m_engineNode;
    if (target && target->IsKindOf(Fwd::RenderToTextureNode::kTypeId))
        engine = static_cast<Fwd::RenderToTextureNode*>(target);
    BindEnvelope(kGroup, "Rendering Enabled", 0, &engine->GetRenderingEnabledEnvelope());
    CopyValues(*engine);
}

void FwdRenderToTextureNode::OnPropertyChanged(FXBase::Property* property)
{
    Effect::OnPropertyChanged(property);
    if (m_initialised)
        SyncEngineNode(nullptr);
}

void FwdRenderToTextureNode::CopyValues(Fwd::RenderToTextureNode& target) const
{
    target.m_showTexture = m_showTexture;
    target.m_showAlpha = m_showAlpha;
    target.m_passThrough = m_passThrough;
    target.m_width = FwdRenderToTextureNodeDetail::EngineSize(m_width);
    target.m_height = FwdRenderToTextureNodeDetail::EngineSize(m_height);
    for (int i = 0; i < 4; ++i)
        target.m_backgroundColour[i] = m_backgroundColour[i];
    target.m_mainAspect = m_mainAspect;
    target.m_deferredLighting = m_deferredLighting;
    target.m_mainEye = m_mainEye;
    target.m_earlyEvaluation = m_earlyEvaluation;
    target.m_flipX = m_flipX;
    target.m_flipY = m_flipY;
}

} // namespace Orvane::FwdFX
