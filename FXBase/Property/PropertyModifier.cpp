#include "FXBase/Property/PropertyModifier.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Property\\PropertyModifier";
}

PropertyModifier::PropertyModifier()
{
    SetOwnerModifier(this);
}

void PropertyModifier::Accept(TreeNodeIterator* iterator)
{
    PropertyManager::Accept(iterator);
    if (iterator)
        iterator->Visit(this);
}

bool PropertyModifier::Initialise()
{
    EvaluateProperties(0.0f);
    return true;
}

float PropertyModifier::ModifyValue(const UpdateContext& context, float value)
{
    EvaluateProperties(static_cast<float>(context.m_time));
    return value;
}

void PropertyModifier::ToggleChannel(uint32_t channel)
{
    if (channel < 32)
        m_channelMask ^= 1u << channel;
}

bool PropertyModifier::GetPropertyInfo(PropertyInfoRequest& request)
{
    Property* property = request.m_property;
    if (!property)
        return false;
    const int32_t type = property->GetPropertyType();
    switch (request.m_infoType) {
    case kInfoChannelNames: {
        request.m_channelNames.Clear();
        const uint32_t channels = property->GetNumChannels();
        if (channels == 1) {
            request.m_channelNames.PushBack(property->GetName());
        } else {
            for (uint32_t i = 1; i <= channels; ++i)
                request.m_channelNames.PushBack("ch-" + std::to_string(i));
        }
        return true;
    }
    case kInfoOptions:
        request.m_options.SetCountToZero();
        return true;
    case kInfoAnimatable:
        if (type == kPropertyNumber)
            request.m_animatable = true;
        else if (type == kPropertyString || type == kPropertyResource)
            request.m_animatable = false;
        return true;
    case kInfoWidget:
        if (type == kPropertyString)
            request.m_widget = kWidgetText;
        else if (type == kPropertyNumber)
            request.m_widget = kWidgetNumber;
        else if (type == kPropertyResource)
            request.m_widget = kWidgetDropDown;
        return true;
    case kInfoYesNo5:
        return true;
    case kInfoResourceTypes:
        request.m_resourceClassIds.Clear();
        return true;
    case kInfoChannelColours:
        for (int i = 0; i < 16; ++i)
            request.m_channelColours.PushBack(Core::Vector4(0.6f, 0.6f, 0.6f, 1.0f));
        return true;
    case kInfoStep:
        if (type != kPropertyNumber)
            return false;
        request.m_step = static_cast<PropertyNumber*>(property)->IsInteger() ? 1.0f : 0.1f;
        return true;
    default:
        return false;
    }
}

PropertyModifier* PropertyModifier::Clone() const
{
    const Document* document = Document::GetCurrent();
    FactoryManager* factories = document ? document->GetFactoryManager() : nullptr;
    PropertyModifier* clone = factories ? factories->CreatePropertyModifier(m_classInfo.m_classId) : nullptr;
    if (!clone) {
        ORV_LOG_AT(2, kModule, 66, "false") << "unable to create propertyModifier: " << m_classInfo.m_name;
        return nullptr;
    }
    clone->m_expanded = m_expanded;
    clone->m_channelMask = m_channelMask;
    for (uint32_t i = 0; i < GetNumGroups(); ++i)
        GetGroup(i)->CopyToModifier(this, clone);
    return clone;
}

} // namespace Orvane::FXBase
