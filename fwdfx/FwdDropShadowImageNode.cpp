#include "fwdfx/FwdDropShadowImageNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Resource/Image.h"
#include "FXBase/Resource/Resource.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Orvane::FwdFX {

FwdDropShadowImageNode::FwdDropShadowImageNode()
{
    AddPropertyResource("Attributes", "Image", "0", &m_image);
    AddPropertyFloat("Attributes", "Colour", "0,0,0,1", m_colour);
    AddPropertyResource("Attributes", "Shader", "0", &m_shader);
    AddPropertyFloat("Attributes", "Alpha", "1", &m_alpha);
    AddPropertyFloat("Attributes", "Alpha Sort Bias", "0", &m_alphaSortBias);
    AddPropertyFloat("UV Transform", "UV Offset X", "0", &m_uvOffset[0]);
    AddPropertyFloat("UV Transform", "UV Offset Y", "0", &m_uvOffset[1]);
    AddPropertyFloat("UV Transform", "UV Scale X", "1", &m_uvScale[0]);
    AddPropertyFloat("UV Transform", "UV Scale Y", "1", &m_uvScale[1]);
    AddPropertyFloat("Video", "Frame Offset", "0.0", &m_frameOffset);
    AddPropertyFloat("Video", "Frame Rate", "25.0", &m_frameRate);
    AddPropertyFloat("Video", "Loop End Frame", "1000.0", &m_loopEndFrame);
    AddPropertyInt("Texture Animation", "Is Texture Animation Page", "0", &m_textureAnimation);
    AddPropertyInt("Texture Animation", "Num Frames X", "1", &m_framesX);
    AddPropertyInt("Texture Animation", "Num Frames Y", "1", &m_framesY);
    SetName("Drop Shadow Image");
}

FwdDropShadowImageNode::~FwdDropShadowImageNode() = default;

namespace {

bool IsOfClass(const FXBase::Resource* resource, const char* classId)
{
    return resource && std::strcmp(resource->GetTypeId(), classId) == 0;
}

} // namespace

void FwdDropShadowImageNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::DropShadowImageNode* node = &m_engineNode;
    if (target && target->IsKindOf(Fwd::DropShadowImageNode::kTypeId))
        node = static_cast<Fwd::DropShadowImageNode*>(target);
    std::copy(m_colour, m_colour + 4, node->m_colour);
    BindEnvelope("Attributes", "Alpha", 0, &node->m_alpha);
    BindEnvelope("Attributes", "Alpha Sort Bias", 0, &node->m_alphaSortBias);
    BindEnvelope("Video", "Frame Offset", 0, &node->m_frameOffset);
    BindEnvelope("Video", "Frame Rate", 0, &node->m_frameRate);
    BindEnvelope("Video", "Loop End Frame", 0, &node->m_loopEndFrame);
    BindEnvelope("UV Transform", "UV Offset X", 0, &node->m_uvOffsetX);
    BindEnvelope("UV Transform", "UV Offset Y", 0, &node->m_uvOffsetY);
    BindEnvelope("UV Transform", "UV Scale X", 0, &node->m_uvScaleX);
    BindEnvelope("UV Transform", "UV Scale Y", 0, &node->m_uvScaleY);
    node->m_textureAnimation = m_textureAnimation;
    node->m_framesX = m_framesX;
    node->m_framesY = m_framesY;
    node->m_image = nullptr;
    // No resource type of the player yields an effect yet: a shader resource leaves the
    // node on its built-in effect, as does every other resource.
    node->m_effect = nullptr;
    if (IsOfClass(m_image, kImageResourceClassId)) {
        const auto* image = dynamic_cast<const FXBase::Image*>(m_image);
        Core::BaseTexture* texture = FXBase::GetResourceData(image);
        if (texture && image->IsLoaded())
            node->m_image = texture;
    }
}

bool FwdDropShadowImageNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    if (request.m_infoType == FXBase::kInfoWidget) {
        if (name == "Colour") {
            request.m_widget = FXBase::kWidgetColourPicker;
            return true;
        }
        if (name == "Is Texture Animation Page") {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
    } else if (request.m_infoType == FXBase::kInfoResourceTypes) {
        if (name == "Shader") {
            request.m_resourceClassIds.PushBack(kShaderResourceClassId);
            return true;
        }
        if (name == "Image") {
            request.m_resourceClassIds.PushBack(kImageResourceClassId);
            request.m_resourceClassIds.PushBack("0C886B51-8FAF-4820-B536-A50F6966CD31");
            request.m_resourceClassIds.PushBack("99F00297-D12B-4231-B2FA-D7E088A2C8BF");
            return true;
        }
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
