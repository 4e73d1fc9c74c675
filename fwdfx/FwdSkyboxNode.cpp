#include "fwdfx/FwdSkyboxNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Resource/Resource.h"
#include "fwdfx/ImageResourceLookup.h"
#include "fwdfx/ShaderResource.h"

#include <initializer_list>
#include <utility>

namespace Orvane::FwdFX {

namespace FwdSkyboxDetail {

constexpr const char* kAttributes = "Attributes";

void AddOptions(FXBase::PropertyOptionList& list, std::initializer_list<std::pair<int32_t, const char*>> options)
{
    for (const auto& [value, label] : options)
        list.Add(FXBase::PropertyOption(value, label));
}

} // namespace FwdSkyboxDetail

FwdSkyboxNode::FwdSkyboxNode()
{
    using FwdSkyboxDetail::kAttributes;
    SetColour(0x969696);
    AddPropertyResource(kAttributes, "Shader", "0", &m_shader);
    AddPropertyResource(kAttributes, "Texture", "0", &m_texture);
    FXBase::PropertyNumber* brightness = AddPropertyFloat(kAttributes, "Brightness", "1", &m_brightness);
    AddPropertyFloat(kAttributes, "Dual Paraboloid Brightness", "1", &m_imageBrightness);
    AddPropertyFloat(kAttributes, "Size", "100", &m_size);
    AddPropertyFloat(kAttributes, "Blur Amount", "0", &m_blurAmount);
    AddPropertyFloat(kAttributes, "Dual Paraboloid Blur Amount", "0", &m_imageBlurAmount);
    AddPropertyInt(kAttributes, "Render Skybox", "1", &m_renderSkybox);
    AddPropertyInt(kAttributes, "Skybox Resolution", "1024", &m_resolution);
    AddPropertyInt(kAttributes, "Dynamic", "0", &m_dynamic);
    AddPropertyInt(kAttributes, "Image Source Mapping", "1", &m_imageSourceMapping);
    AddPropertyInt(kAttributes, "Stereoscopic", "0", &m_stereoscopic);
    AddPropertyInt(kAttributes, "Lock To Camera", "1", &m_lockToCamera);
    // Older documents name the brightness "Skybox Brightness".
    AddPropertyAlias(brightness, "Skybox Brightness");
    SetName("Skybox");
}

FwdSkyboxNode::~FwdSkyboxNode() = default;

void FwdSkyboxNode::ApplyLegacyDefaults(const std::string& build)
{
    FwdBaseNode::ApplyLegacyDefaults(build);
    FXBase::Property* lock = FindProperty(FwdSkyboxDetail::kAttributes, "Lock To Camera");
    if (lock && !lock->IsLoadedFromFile()) {
        lock->SetValueString("0");
        m_lockToCamera = 0;
    }
}

bool FwdSkyboxNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoOptions:
        if (name == "Render Skybox") {
            FwdSkyboxDetail::AddOptions(request.m_options, {{0, "No"}, {1, "Yes"}});
            return true;
        }
        if (name == "Skybox Resolution") {
            FwdSkyboxDetail::AddOptions(request.m_options,
                                        {{1024, "1024"}, {2048, "2048"}, {3072, "3072"}, {4096, "4096"}});
            return true;
        }
        if (name == "Image Source Mapping") {
            FwdSkyboxDetail::AddOptions(request.m_options,
                                        {{0, "Dual Parabaloid"}, {1, "Spherical"}, {2, "Equirectangular"}});
            return true;
        }
        break;
    case FXBase::kInfoWidget:
        if (name == "Render Skybox" || name == "Dynamic" || name == "Stereoscopic" || name == "Lock To Camera") {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        if (name == "Skybox Resolution" || name == "Image Source Mapping") {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        break;
    case FXBase::kInfoResourceTypes:
        if (name == "Shader") {
            request.m_resourceClassIds.PushBack(ImageResourceLookup::kEffectClassId);
            return true;
        }
        if (name == "Texture") {
            request.m_resourceClassIds.PushBack(ImageResourceLookup::kStillImageClassId);
            request.m_resourceClassIds.PushBack(ImageResourceLookup::kScreenClassId);
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

void FwdSkyboxNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    using FwdSkyboxDetail::kAttributes;
    FwdBaseNode::SyncEngineNode(target);
    Fwd::SkyboxNode* node = &m_engineNode;
    if (target && target->IsKindOf(Fwd::SkyboxNode::kTypeId))
        node = static_cast<Fwd::SkyboxNode*>(target);

    const auto* effect = dynamic_cast<const ShaderResource*>(m_shader);
    node->m_customShader = effect ? effect->GetEffect() : nullptr;
    // A still image once loaded, a screen resource's current picture; nothing else.
    Core::BaseTexture* image = ImageResourceLookup::LoadedStillImageTexture(m_texture);
    if (!image)
        image = ImageResourceLookup::ScreenTexture(m_texture);
    node->SetImage(image);

    BindEnvelope(kAttributes, "Brightness", 0, &node->GetBrightnessEnvelope());
    BindEnvelope(kAttributes, "Dual Paraboloid Brightness", 0, &node->GetImageBrightnessEnvelope());
    BindEnvelope(kAttributes, "Dual Paraboloid Blur Amount", 0, &node->GetImageBlurAmountEnvelope());
    BindEnvelope(kAttributes, "Size", 0, &node->GetSizeEnvelope());
    BindEnvelope(kAttributes, "Blur Amount", 0, &node->GetBlurAmountEnvelope());

    node->m_renderSkybox = m_renderSkybox;
    node->m_resolution = m_resolution;
    node->m_dynamic = m_dynamic;
    node->m_imageSourceMapping = m_imageSourceMapping;
    node->m_stereoscopic = m_stereoscopic;
    node->m_lockToCamera = m_lockToCamera;
}

} // namespace Orvane::FwdFX
