#include "fwdfx/FwdRenderLayerNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyNumber.h"

#include <string>

namespace Orvane::FwdFX {

namespace FwdRenderLayerNodeDetail {

// The buttons in the order of the preview modes they switch on (1, 2, 3).
constexpr const char* kPreviewButtons[3] = {"Preview In Viewport", "Preview RGB In Viewport",
                                            "Preview Alpha In Viewport"};

} // namespace FwdRenderLayerNodeDetail

FwdRenderLayerNode::FwdRenderLayerNode()
{
    SetColour(0xF5F5F5);
    SetName("Render Layer");
    AddPropertyInt(kGroup, "Layer Blend Mode", "2", &m_blendMode);
    FXBase::PropertyNumber* alpha = AddPropertyFloat(kGroup, "Alpha", "1", &m_alpha);
    AddPropertyFloat(kGroup, "Composition Order", "0", &m_compositionOrder);
    AddPropertyInt(kGroup, "Own Depth Buffer", "0", &m_ownDepthBuffer);
    AddPropertyInt(kGroup, "Deferred Lighting Enabled", "1", &m_deferredLighting);
    AddPropertyInt(kGroup, "Composite Output Position", "0", &m_compositeOutputPosition);
    AddPropertyFloat(kGroup, "Background Colour", "0,0,0,0", m_backgroundColour);
    for (const char* button : FwdRenderLayerNodeDetail::kPreviewButtons)
        AddPropertyButton(kGroup, button);
    // Older project files name the opacity "Layer Alpha".
    AddPropertyAlias(alpha, "Layer Alpha");
}

FwdRenderLayerNode::~FwdRenderLayerNode() = default;

bool FwdRenderLayerNode::Initialise()
{
    m_initialised = true;
    return Effect::Initialise();
}

void FwdRenderLayerNode::Update(const FXBase::UpdateContext& context)
{
    Effect::Update(context);
    CopyValues(m_engineNode);
}

void FwdRenderLayerNode::OnButtonPressed(FXBase::Property* property)
{
    if (property) {
        const std::string& name = property->GetName();
        for (int32_t mode = 1; mode <= 3; ++mode) {
            if (name == FwdRenderLayerNodeDetail::kPreviewButtons[mode - 1])
                m_previewMode = m_previewMode == mode ? 0 : mode;
        }
    }
    for (int32_t mode = 1; mode <= 3; ++mode) {
        if (FXBase::Property* button = FindProperty(kGroup, FwdRenderLayerNodeDetail::kPreviewButtons[mode - 1]))
            button->SetValueString(m_previewMode == mode ? "1" : "0");
    }
    SyncEngineNode(nullptr);
}

void FwdRenderLayerNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    EvaluateProperties(0.0f);
    Fwd::RenderLayerNode* engine = &m_engineNode;
    if (target && target->IsKindOf(Fwd::RenderLayerNode::kTypeId))
        engine = static_cast<Fwd::RenderLayerNode*>(target);
    BindEnvelope(kGroup, "Composition Order", 0, &engine->GetCompositeOrderEnvelope());
    BindEnvelope(kGroup, "Alpha", 0, &engine->GetAlphaEnvelope());
    CopyValues(*engine);
}

void FwdRenderLayerNode::OnPropertyChanged(FXBase::Property* property)
{
    Effect::OnPropertyChanged(property);
    if (m_initialised)
        SyncEngineNode(nullptr);
}

void FwdRenderLayerNode::CopyValues(Fwd::RenderLayerNode& target) const
{
    // This node never renders its layer at half resolution.
    target.m_halfResolution = 0;
    target.m_ownDepthBuffer = m_ownDepthBuffer;
    target.m_deferredLighting = m_deferredLighting;
    target.m_blendMode = m_blendMode;
    target.m_previewMode = m_previewMode;
    target.m_compositeOutputPosition = m_compositeOutputPosition;
    for (int i = 0; i < 4; ++i)
        target.m_backgroundColour[i] = m_backgroundColour[i];
}

} // namespace Orvane::FwdFX
