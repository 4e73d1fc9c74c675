// Writers of the property elements of the project file: PropertyManager, GRP, PRP with
// its Keyframe, Key, ExposedParameterSettings, UserMinMax and RecordPropertyValues
// children, and the modifier chain's PropertyModifierManager and PropertyModifier.
//
// Lines end with "\n", which the stream writes as CR LF. Indentation is fixed per
// element and does not grow with group nesting. Names and values go out through
// WriteString, so no text of the user's passes the stream's formatting buffer; only
// numbers are formatted.
#include "Core/Math/Keyframe.h"
#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyManager.h"
#include "FXBase/Property/PropertyModifier.h"
#include "FXBase/Property/PropertyModifierManager.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kSaveManagerModule = "Property\\PropertyManager";
constexpr const char* kSaveGroupModule = "Property\\PropertyGroup";
constexpr const char* kSavePropertyModule = "Property\\Property";
constexpr const char* kSaveChainModule = "Property\\PropertyModifierManager";
constexpr const char* kSaveModifierModule = "Property\\PropertyModifier";

// The Keyframe element with one Key per key in list order. Handle times are kept in
// seconds and written in frames of the current document's time base.
void SaveTrack(Core::Stream& stream, const Core::Keyframe& track)
{
    stream.Printf("\t\t\t\t\t<Keyframe pre=\"%d\" post=\"%d\">\n", track.GetPreBehaviour(), track.GetPostBehaviour());
    const double timeBase = Document::GetCurrentTimeBase();
    // A key holds at most four values, whatever the width of the track.
    const uint32_t numValues = std::min(track.GetNumChannels(), Core::kMaxNumKeyValues);
    for (const Core::KeyframeKey* key = track.GetFirstKey(); key; key = key->GetNext()) {
        stream.Printf("\t\t\t\t\t\t<Key time=\"%d\" value=\"", key->GetFrame());
        for (uint32_t i = 0; i < numValues; ++i)
            stream.Printf(i ? ",%f" : "%f", static_cast<double>(key->m_values[i]));
        stream.Printf("\" interp=\"%d\" tangents=\"%f,%f\" tcb=\"%f,%f,%f\" bez2d=\"%f,%f,%f,%f\"/>\n", key->m_interp,
                      static_cast<double>(key->m_inControl[0]), static_cast<double>(key->m_outControl[0]),
                      static_cast<double>(key->m_tension), static_cast<double>(key->m_continuity),
                      static_cast<double>(key->m_bias), static_cast<double>(key->m_inHandleTime) * timeBase,
                      static_cast<double>(key->m_inHandleValue), static_cast<double>(key->m_outHandleTime) * timeBase,
                      static_cast<double>(key->m_outHandleValue));
    }
    stream.Printf("\t\t\t\t\t</Keyframe>\n");
}

} // namespace

// ---- manager and group --------------------------------------------------------------------

bool PropertyManager::Save(SaveContext* context) const
{
    if (!context) {
        ORV_FAIL(kSaveManagerModule) << "invalid saveContext";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_FAIL(kSaveManagerModule) << "invalid scriptStream";
        return false;
    }
    stream->Printf("\t<PropertyManager>\n");
    for (const PropertyGroup* group : m_groups) {
        if (!group->Save(context)) {
            ORV_FAIL(kSaveManagerModule) << "unable to save propertyGroup";
            return false;
        }
    }
    stream->Printf("\t</PropertyManager>\n");
    return true;
}

bool PropertyGroup::Save(SaveContext* context) const
{
    if (!context || !context->GetStream()) {
        ORV_FAIL(kSaveGroupModule) << "invalid saveContext";
        return false;
    }
    Core::Stream& stream = *context->GetStream();
    stream.Printf("\t\t<GRP name=\"");
    WriteAttributeText(stream, m_name);
    stream.Printf("\" expand=\"%d\">\n", m_expanded ? 1 : 0);
    for (const Property* property : m_properties) {
        if (!property->Save(context)) {
            ORV_FAIL(kSaveGroupModule) << "unable to save property";
            return false;
        }
    }
    for (const PropertyGroup* group : m_groups) {
        if (!group->Save(context)) {
            ORV_FAIL(kSaveGroupModule) << "unable to save propertyGroup";
            return false;
        }
    }
    stream.Printf("\t\t</GRP>\n");
    return true;
}

// ---- property --------------------------------------------------------------------------------

bool Property::Save(SaveContext* context) const
{
    if (!context) {
        ORV_FAIL(kSavePropertyModule) << "invalid saveContext";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_FAIL(kSavePropertyModule) << "invalid scriptStream";
        return false;
    }

    const int32_t type = GetPropertyType();
    std::string value = GetValueString();
    if (type == kPropertyString)
        StoreQuotes(value);
    else if (type == kPropertyDivider)
        value = EscapeQuotes(value); // a divider's value is its label, a name

    stream->Printf("\t\t\t<PRP name=\"");
    WriteAttributeText(*stream, m_name);
    stream->Printf("\" propertyType=\"%d\" numChannels=\"%d\" locked=\"%d\" groupVisible=\"%d\" value=\"", type,
                   static_cast<int32_t>(GetNumChannels()), m_locked ? 1 : 0, m_groupVisible ? 1 : 0);
    stream->WriteString(value);
    stream->Printf("\">\n");

    if (m_keyframe)
        SaveTrack(*stream, *m_keyframe);

    if (!m_uniqueId.empty() || m_artnetLocation != -1) {
        stream->Printf("\t\t\t\t\t<ExposedParameterSettings isExported=\"%d\" name=\"", m_isExported ? 1 : 0);
        WriteAttributeText(*stream, m_exposedName);
        stream->Printf("\" groupName=\"");
        WriteAttributeText(*stream, m_exposedGroupName);
        stream->Printf("\" uniqueId=\"");
        WriteAttributeText(*stream, m_uniqueId);
        stream->Printf("\" artnetLocation=\"%d\" sortKey=\"%d\" isReadable=\"%d\" dmxOffset=\"%d\" dmx16=\"%d\" />\n",
                       m_artnetLocation, m_sortKey, m_isReadable, m_dmxOffset, m_dmx16);
    }
    if (m_userMinMaxEnabled) {
        stream->Printf("\t\t\t\t\t<UserMinMax min=\"%f\" max=\"%f\"/>\n", static_cast<double>(m_userMin),
                       static_cast<double>(m_userMax));
    }
    if (m_recordValues)
        stream->Printf("\t\t\t\t\t<RecordPropertyValues> </RecordPropertyValues>\n");
    // The chain has reported its own failure; the property element stays unfinished.
    if (m_modifiers.GetNumModifiers() > 0 && !m_modifiers.Save(context))
        return false;

    stream->Printf("\t\t\t</PRP>\n");
    return true;
}

// ---- modifier chain --------------------------------------------------------------------------

bool PropertyModifierManager::Save(SaveContext* context) const
{
    if (!context) {
        ORV_LOG_AT(2, kSaveChainModule, 78, "false") << "invalid saveContext";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_LOG_AT(2, kSaveChainModule, 85, "false") << "invalid scriptStream";
        return false;
    }
    stream->Printf("\t\t\t\t\t\t<PropertyModifierManager>\n");
    for (const PropertyModifier* modifier : m_chain) {
        if (!modifier->Save(context)) {
            ORV_LOG_AT(2, kSaveChainModule, 95, "false") << "unable to save propertyModifier";
            return false;
        }
    }
    stream->Printf("\t\t\t\t\t\t</PropertyModifierManager>\n");
    return true;
}

bool PropertyModifier::Save(SaveContext* context) const
{
    if (!context) {
        ORV_LOG_AT(2, kSaveModifierModule, 83, "false") << "invalid saveContext";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_LOG_AT(2, kSaveModifierModule, 90, "false") << "invalid scriptStream";
        return false;
    }
    stream->Printf("\t\t\t\t\t\t\t<PropertyModifier classId=\"");
    WriteAttributeText(*stream, context->EncodeClassId(m_classInfo.m_classId));
    stream->Printf("\" expanded=\"%d\" channels=\"%d\">\n", m_expanded ? 1 : 0, static_cast<int32_t>(m_channelMask));
    // The settings start again at one tab; their result does not decide the modifier's.
    PropertyManager::Save(context);
    stream->Printf("\t\t\t\t\t\t\t</PropertyModifier>\n");
    return true;
}

} // namespace Orvane::FXBase
