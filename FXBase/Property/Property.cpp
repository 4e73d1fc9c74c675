#include "FXBase/Property/Property.h"

#include "Core/Math/Keyframe.h"
#include "Core/System/Log.h"
#include "FXBase/Application/Guid.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Property/PropertyDivider.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyModifier.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Property/PropertyString.h"

#include <algorithm>
#include <cstring>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Property\\Property";

// The next palette colour to hand out; shared by every property of the program.
uint32_t g_nextCurveColour = 0;

uint32_t NextCurveColour()
{
    const uint32_t colour = Property::kCurveColours[g_nextCurveColour];
    g_nextCurveColour = (g_nextCurveColour + 1) % Property::kNumCurveColours;
    return colour;
}

} // namespace

const uint32_t Property::kCurveColours[Property::kNumCurveColours] = {
    0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808000, 0x008080, 0x800080,
    0x0080FF, 0x00FF80, 0xFF0080, 0x8000FF, 0x80FF00, 0xFF8000, 0x00C0FF, 0x00FFC0, 0xFF00C0,
    0xC000FF, 0xC0FF00, 0xFFC000, 0x0080C0, 0x00C080, 0xC00080, 0x8000C0, 0x80C000, 0xC08000,
    0x8080FF, 0x80FF80, 0xFF8080, 0xFF80C0, 0xFFC080, 0xC0FF80, 0x80FFC0, 0x80C0FF, 0xC080FF,
};

Property::Property()
{
    m_modifiers.SetOwnerProperty(this);
}

Property::~Property()
{
    if (m_keyframe)
        m_keyframe->Release();
}

// ---- tree node and text --------------------------------------------------------------------

void Property::Accept(TreeNodeIterator* iterator)
{
    ORV_ASSERT(kModule, iterator != 0) << "invalid iterator";
    if (!iterator)
        return;
    iterator->Visit(this);
    m_modifiers.Accept(iterator);
}

void Property::GetValueText(char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return;
    const std::string text = GetValueString();
    if (text.size() >= size) {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

void Property::SetValueText(const char* text)
{
    SetValueString(text ? std::string(text) : std::string());
}

// ---- identity and owner ----------------------------------------------------------------------

void Property::AddAlias(const std::string& alias)
{
    if (!HasAlias(alias))
        m_aliases.push_back(alias);
}

bool Property::HasAlias(std::string_view alias) const
{
    return std::find(m_aliases.begin(), m_aliases.end(), alias) != m_aliases.end();
}

PropertyManager* Property::GetManager() const
{
    return m_parentGroup ? m_parentGroup->GetManager() : nullptr;
}

Node* Property::GetOwnerNode() const
{
    PropertyManager* manager = GetManager();
    return manager ? manager->GetOwnerNode() : nullptr;
}

PropertyManager* Property::GetOwnerHandler() const
{
    PropertyManager* manager = GetManager();
    return manager ? manager->GetOwnerHandler() : nullptr;
}

// ---- exposure --------------------------------------------------------------------------------

void Property::SetExported(bool exported)
{
    if (!m_isExported && exported) {
        if (m_exposedName.empty())
            m_exposedName = m_name;
        if (Node* node = GetOwnerNode()) {
            if (m_exposedGroupName.empty())
                m_exposedGroupName = node->GetName();
            if (m_uniqueId.empty())
                m_uniqueId = m_name + "::" + m_parentGroup->GetName() + "::" + node->GetGuid();
        }
    }
    m_isExported = exported;
}

void Property::RegenerateUniqueId()
{
    if (!m_parentGroup)
        return;
    m_uniqueId = m_name + "::" + m_parentGroup->GetName() + "::" + NewGuidText();
}

// ---- keyframe track ------------------------------------------------------------------------------

void Property::SetKeyframeTrack(Core::Keyframe* keyframe)
{
    if (keyframe == m_keyframe) {
        // Handing the property its own track back changes nothing but must not free it;
        // the caller's reference is the property's already.
        if (keyframe) {
            keyframe->Release();
            m_curveColour = NextCurveColour();
        }
        return;
    }
    if (m_keyframe)
        m_keyframe->Release();
    m_keyframe = keyframe;
    if (m_keyframe)
        m_curveColour = NextCurveColour();
}

bool Property::CreateKeyframeTrack()
{
    const uint32_t numChannels = GetNumChannels();
    if (numChannels == 0)
        return false;

    if (!m_parentGroup)
        ORV_LOG(1, kModule) << "no parent group";
    PropertyManager* handler = GetOwnerHandler();
    if (m_parentGroup && !handler)
        ORV_LOG(1, kModule) << "no parent node";
    if (handler) {
        // The owner is asked whether the property may be keyframed; the track is made
        // either way, and its rotation mode stays off (only a kind-17 answer could set it).
        PropertyInfoRequest request(kInfoAnimatable, this);
        handler->GetPropertyInfo(request);
    }

    auto* keyframe = new Core::Keyframe();
    keyframe->Create(std::min(numChannels, Core::kMaxNumKeyframeChannels), false);
    if (m_keyframe)
        m_keyframe->Release();
    m_keyframe = keyframe;
    m_curveColour = NextCurveColour();
    return true;
}

void Property::SetStaticValuesFromCurrent()
{
    if (m_keyframe)
        m_keyframe->SetStatic(true);
}

// ---- copying ---------------------------------------------------------------------------------------

void Property::CopyExposureAndFlagsTo(Property* destination) const
{
    destination->SetExported(m_isExported);
    if (m_isExported) {
        destination->m_exposedName = m_exposedName;
        destination->m_exposedGroupName = m_exposedGroupName;
        destination->m_uniqueId = m_uniqueId;
        destination->m_sortKey = m_sortKey;
        destination->m_dmxOffset = m_dmxOffset;
        destination->m_dmx16 = m_dmx16;
        destination->m_isReadable = m_isReadable ? 1 : 0;
    }
    destination->m_artnetLocation = m_artnetLocation;
    destination->m_userMinMaxEnabled = m_userMinMaxEnabled;
    if (m_userMinMaxEnabled) {
        destination->m_userMin = m_userMin;
        destination->m_userMax = m_userMax;
    }
    destination->m_isOutput = m_isOutput;
    destination->m_expanded = m_expanded;
    destination->m_curveColour = m_curveColour;
}

void Property::CloneModifiersTo(Property* destination) const
{
    for (uint32_t i = 0; i < m_modifiers.GetNumModifiers(); ++i) {
        if (PropertyModifier* clone = m_modifiers.GetModifier(i)->Clone())
            destination->m_modifiers.AddModifier(clone);
    }
}

void Property::CopyNumberValues(const PropertyNumber* source, PropertyNumber* destination)
{
    if (destination->GetNumChannels() != source->GetNumChannels())
        destination->SetNumChannels(source->GetNumChannels());
    if (source->GetNumChannels() > 0)
        std::memcpy(destination->m_values.get(), source->m_values.get(), source->GetNumChannels() * sizeof(float));
    if (Core::Keyframe* keyframe = source->GetKeyframe())
        destination->SetKeyframeTrack(keyframe->Clone());
}

bool Property::CopyTo(Property* destination) const
{
    if (!destination) {
        ORV_FAIL(kModule) << "invalid destination property";
        return false;
    }
    // The caller pairs properties of one kind; a different kind gets nothing.
    if (destination->GetPropertyType() != GetPropertyType())
        return false;

    CopyExposureAndFlagsTo(destination);
    destination->m_defaultValue = m_defaultValue;
    destination->m_name = m_name;
    destination->m_expanded = m_expanded;
    destination->m_locked = m_locked;
    destination->m_editHeight = m_editHeight;
    destination->m_groupVisible = m_groupVisible;

    switch (GetPropertyType()) {
    case kPropertyNumber: {
        const auto* source = static_cast<const PropertyNumber*>(this);
        auto* target = static_cast<PropertyNumber*>(destination);
        target->SetRangeMin(source->GetRangeMin());
        target->SetRangeMax(source->GetRangeMax());
        CopyNumberValues(source, target);
        CloneModifiersTo(destination);
        break;
    }
    case kPropertyString:
        static_cast<PropertyString*>(destination)->m_text = static_cast<const PropertyString*>(this)->m_text;
        break;
    case kPropertyResource:
        static_cast<PropertyResource*>(destination)->m_resourceId =
            static_cast<const PropertyResource*>(this)->m_resourceId;
        break;
    default:
        break;
    }
    return true;
}

Property* Property::Clone() const
{
    Property* clone = nullptr;
    switch (GetPropertyType()) {
    case kPropertyString: {
        auto* property = new PropertyString();
        property->Create(m_name, GetValueString(), nullptr);
        clone = property;
        break;
    }
    case kPropertyNumber: {
        auto* property = new PropertyNumber();
        const auto* source = static_cast<const PropertyNumber*>(this);
        if (source->GetNumChannels() > 0)
            property->CreateAsCopyOf(*source);
        else if (source->IsInteger())
            property->CreateInt(m_name, GetValueString(), nullptr);
        else
            property->CreateFloat(m_name, GetValueString(), nullptr);
        clone = property;
        break;
    }
    case kPropertyResource: {
        auto* property = new PropertyResource();
        property->Create(m_name, GetValueString(), nullptr);
        clone = property;
        break;
    }
    case kPropertyDivider: {
        auto* property = new PropertyDivider();
        property->Create(m_name);
        clone = property;
        break;
    }
    default:
        return nullptr;
    }
    CopyTo(clone);
    return clone;
}

bool Property::CopyValueTo(Node* targetNode, Property* destination, bool notify, PropertyCopyListener* listener,
                           bool copyDefault) const
{
    if (!destination || !targetNode) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    if (destination->GetPropertyType() != GetPropertyType())
        return false;

    if (copyDefault)
        destination->m_defaultValue = m_defaultValue;
    destination->m_locked = m_locked;
    destination->m_groupVisible = m_groupVisible;
    switch (GetPropertyType()) {
    case kPropertyString:
        static_cast<PropertyString*>(destination)->m_text = static_cast<const PropertyString*>(this)->m_text;
        break;
    case kPropertyNumber: {
        const auto* source = static_cast<const PropertyNumber*>(this);
        auto* target = static_cast<PropertyNumber*>(destination);
        float minimum = source->GetRangeMin();
        float maximum = source->GetRangeMax();
        for (uint32_t i = 0; i < source->GetNumChannels(); ++i) {
            minimum = std::min(minimum, source->m_values[i]);
            maximum = std::max(maximum, source->m_values[i]);
        }
        CopyNumberValues(source, target);
        target->SetRangeMin(std::min(target->GetRangeMin(), minimum));
        target->SetRangeMax(std::max(target->GetRangeMax(), maximum));
        CloneModifiersTo(destination);
        break;
    }
    case kPropertyResource:
        static_cast<PropertyResource*>(destination)->m_resourceId =
            static_cast<const PropertyResource*>(this)->m_resourceId;
        break;
    default:
        break;
    }

    if (listener)
        listener->OnPropertyCopied(destination);
    CopyExposureAndFlagsTo(destination);
    destination->Evaluate(0.0f, true);
    if (notify)
        targetNode->OnPropertyChanged(destination);
    return true;
}

bool Property::CopyForModifier(PropertyManager* targetManager, Property* destination) const
{
    if (!destination || !targetManager) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    // Modifiers of one class pair their properties by position, so the kinds agree; a
    // destination of another kind receives only the flags below.
    if (destination->GetPropertyType() == GetPropertyType()) {
        switch (GetPropertyType()) {
        case kPropertyString:
            destination->m_defaultValue = m_defaultValue;
            static_cast<PropertyString*>(destination)->m_text = static_cast<const PropertyString*>(this)->m_text;
            break;
        case kPropertyNumber:
            destination->m_defaultValue = m_defaultValue;
            CopyNumberValues(static_cast<const PropertyNumber*>(this), static_cast<PropertyNumber*>(destination));
            CloneModifiersTo(destination);
            break;
        case kPropertyResource:
            destination->m_defaultValue = m_defaultValue;
            static_cast<PropertyResource*>(destination)->m_resourceId =
                static_cast<const PropertyResource*>(this)->m_resourceId;
            break;
        default:
            break;
        }
    }
    destination->m_isOutput = m_isOutput;
    destination->m_expanded = m_expanded;
    destination->Evaluate(0.0f, true);
    targetManager->OnPropertyChanged(destination);
    return true;
}

bool Property::CopyValueAndRangeTo(Node* targetNode, Property* destination, bool notify) const
{
    if (!destination || !targetNode) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    if (destination->GetPropertyType() == GetPropertyType()) {
        switch (GetPropertyType()) {
        case kPropertyString:
            static_cast<PropertyString*>(destination)->m_text = static_cast<const PropertyString*>(this)->m_text;
            break;
        case kPropertyNumber: {
            const auto* source = static_cast<const PropertyNumber*>(this);
            auto* target = static_cast<PropertyNumber*>(destination);
            CopyNumberValues(source, target);
            target->SetRangeMin(source->GetRangeMin());
            target->SetRangeMax(source->GetRangeMax());
            break;
        }
        case kPropertyResource:
            static_cast<PropertyResource*>(destination)->m_resourceId =
                static_cast<const PropertyResource*>(this)->m_resourceId;
            break;
        default:
            break;
        }
    }
    destination->m_userMinMaxEnabled = m_userMinMaxEnabled;
    if (m_userMinMaxEnabled) {
        destination->m_userMin = m_userMin;
        destination->m_userMax = m_userMax;
    }
    destination->Evaluate(0.0f, true);
    if (notify) {
        PropertyInfoRequest request(kInfoWidget, destination);
        const bool pushButton = targetNode->GetPropertyInfo(request) && request.m_widget == kWidgetPushButton;
        if (!pushButton)
            targetNode->OnPropertyChanged(destination);
    }
    return true;
}

} // namespace Orvane::FXBase
