#include "fwdfx/FwdProjectImageNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Resource/Resource.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"
#include "fwdfx/ImageResourceLookup.h"

#include <string>

namespace Orvane::FwdFX {

namespace FwdProjectImageGroups {
constexpr const char* kAttributes = "Attributes";
} // namespace FwdProjectImageGroups

FwdProjectImageNode::FwdProjectImageNode()
{
    AddPropertyResource(FwdProjectImageGroups::kAttributes, "Image", "0", &m_image);
    AddPropertyFloat(FwdProjectImageGroups::kAttributes, "Colour", "1,1,1,1", m_colour);
    AddPropertyResource(FwdProjectImageGroups::kAttributes, "Shader", "0", &m_shader);
    AddPropertyInt(FwdProjectImageGroups::kAttributes, "Blend Function", "1", &m_blendFunction);
    AddPropertyInt(FwdProjectImageGroups::kAttributes, "Flip Image", "1", &m_flipImage);
    AddPropertyFloat(FwdProjectImageGroups::kAttributes, "Alpha", "1", &m_alpha);
    AddPropertyFloat(FwdProjectImageGroups::kAttributes, "UV Offset X", "0", &m_uvOffsetX);
    AddPropertyFloat(FwdProjectImageGroups::kAttributes, "UV Offset Y", "0", &m_uvOffsetY);
    AddPropertyFloat(FwdProjectImageGroups::kAttributes, "UV Scale X", "1", &m_uvScaleX);
    AddPropertyFloat(FwdProjectImageGroups::kAttributes, "UV Scale Y", "1", &m_uvScaleY);
    AddPropertyInt(FwdProjectImageGroups::kAttributes, "Wrap Mode U", "0", &m_wrapModeU);
    AddPropertyInt(FwdProjectImageGroups::kAttributes, "Wrap Mode V", "0", &m_wrapModeV);
    AddPropertyInt(FwdProjectImageGroups::kAttributes, "UV Crop Enabled", "0", &m_uvCropEnabled);
    SetName("Project Image");
}

FwdProjectImageNode::~FwdProjectImageNode() = default;

void FwdProjectImageNode::Update(const FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    for (int c = 0; c < 4; ++c)
        m_engineNode.m_colour[c] = m_colour[c];
}

void FwdProjectImageNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::ProjectImageNode* node = &m_engineNode;
    if (target && target->IsKindOf(Fwd::ProjectImageNode::kTypeId))
        node = static_cast<Fwd::ProjectImageNode*>(target);
    for (const char* name : {"Alpha", "UV Offset X", "UV Offset Y", "UV Scale X", "UV Scale Y"})
        BindEnvelope(FwdProjectImageGroups::kAttributes, name, 0, node->FindEnvelope(name));

    node->m_flipImage = m_flipImage;
    node->m_image = nullptr;

    // Only an effect resource replaces the built-in effect.
    Fwd::BaseShader* effect = nullptr;
    if (ImageResourceLookup::IsOfClass(m_shader, ImageResourceLookup::kEffectClassId))
        if (const auto* resource = dynamic_cast<const ShaderResource*>(m_shader))
            effect = resource->GetEffect();
    node->SetCustomShader(effect);

    node->m_blendMode = m_blendFunction;
    node->m_wrapModeU = m_wrapModeU;
    node->m_wrapModeV = m_wrapModeV;
    node->m_uvCropEnabled = m_uvCropEnabled;

    if (ImageResourceLookup::IsOfClass(m_image, ImageResourceLookup::kStillImageClassId))
        node->m_image = ImageResourceLookup::LoadedStillImageTexture(m_image);
    else if (ImageResourceLookup::IsOfClass(m_image, ImageResourceLookup::kScreenClassId))
        node->m_image = ImageResourceLookup::ScreenTexture(m_image);
}

bool FwdProjectImageNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoWidget:
        if (name == "Colour") {
            request.m_widget = FXBase::kWidgetColourPicker;
            return true;
        }
        if (name == "Flip Image" || name == "UV Crop Enabled") {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        if (name == "Blend Function" || name == "Wrap Mode U" || name == "Wrap Mode V") {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        break;
    case FXBase::kInfoOptions:
        if (name == "Blend Function") {
            AddOptions(request.m_options, {{0, "Solid"}, {1, "Blend"}, {2, "Add"}, {3, "Subtract"}, {4, "Multiply"}});
            return true;
        }
        if (name == "Wrap Mode U" || name == "Wrap Mode V") {
            AddOptions(request.m_options, {{0, "Clamp"}, {1, "Wrap"}});
            return true;
        }
        break;
    case FXBase::kInfoResourceTypes:
        if (name == "Shader") {
            request.m_resourceClassIds.PushBack(ImageResourceLookup::kEffectClassId);
            return true;
        }
        if (name == "Image") {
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

} // namespace Orvane::FwdFX
