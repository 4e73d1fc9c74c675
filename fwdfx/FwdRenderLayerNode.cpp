#include "fwdfx/FwdRenderLayerNode.h"

#include "FXBase/Application/Layer.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"

#include <string>
#include <utility>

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

void FwdRenderLayerNode::Update(const FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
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
    Fwd::RenderLayerNode* engine = &m_engineNode;
    if (target && target->IsKindOf(Fwd::RenderLayerNode::kTypeId))
        engine = static_cast<Fwd::RenderLayerNode*>(target);
    FwdBaseModifier::SyncEngineNode(target);
    BindEnvelope(kGroup, "Composition Order", 0, &engine->GetCompositeOrderEnvelope());
    BindEnvelope(kGroup, "Alpha", 0, &engine->GetAlphaEnvelope());
    CopyValues(*engine);
}

bool FwdRenderLayerNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseModifier::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    const bool isButton = name == FwdRenderLayerNodeDetail::kPreviewButtons[0] ||
                          name == FwdRenderLayerNodeDetail::kPreviewButtons[1] ||
                          name == FwdRenderLayerNodeDetail::kPreviewButtons[2];
    switch (request.m_infoType) {
    case FXBase::kInfoWidget:
        if (name == "Own Depth Buffer" || name == "Deferred Lighting Enabled") {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        if (name == "Layer Blend Mode" || name == "Composite Output Position") {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        if (isButton) {
            request.m_widget = FXBase::kWidgetPushButton;
            return true;
        }
        if (name == "Background Colour") {
            request.m_widget = FXBase::kWidgetColourPicker;
            return true;
        }
        break;
    case FXBase::kInfoOptions:
        if (name == "Layer Blend Mode") {
            // There is no mode 7: the list goes from "Additive" (6) to 8.
            static const std::pair<int32_t, const char*> kModes[] = {
                {0, "Solid"},
                {1, "Blend"},
                {2, "Blend With Alpha Channel"},
                {3, "Blend With Clipped Alpha Channel"},
                {4, "Blend With Luminance As Alpha"},
                {5, "Blend With Clipped Luminance As Alpha"},
                {6, "Additive"},
                {8, "Blend - Unmul Alpha"},
            };
            for (const auto& [value, label] : kModes)
                request.m_options.Add(FXBase::PropertyOption(value, label));
            return true;
        }
        if (name == "Composite Output Position") {
            request.m_options.Add(FXBase::PropertyOption(0, "Left"));
            request.m_options.Add(FXBase::PropertyOption(1, "Right"));
            return true;
        }
        break;
    case FXBase::kInfoEnabled:
        if (name == "Composite Output Position") {
            const FXBase::Layer* layer = GetLayer();
            FXBase::Node* root = layer ? layer->GetRootNode() : nullptr;
            auto* sideBySide = dynamic_cast<FXBase::PropertyNumber*>(
                root ? root->FindProperty(kGroup, "Output Render Layers Side By Side") : nullptr);
            if (sideBySide) {
                request.m_enabled = sideBySide->GetValue(0) > 0.0f;
                return true;
            }
        }
        break;
    default:
        break;
    }
    return FwdBaseModifier::GetPropertyInfo(request);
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
