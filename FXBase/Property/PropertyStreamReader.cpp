#include "FXBase/Property/PropertyStreamReader.h"

#include "Core/Math/Keyframe.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyManager.h"
#include "FXBase/Property/PropertyModifier.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Property/PropertyString.h"

#include <limits>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\DocumentLoader";

bool IsStreamElement(const char* name, const char* element)
{
    return Core::StrICmp(name, element) == 0;
}

// The value of the first attribute of that name, or null.
const char* FindAttribute(int argc, const char* const* argv, const char* name)
{
    for (int i = 0; i + 1 < argc; i += 2) {
        if (IsStreamElement(argv[i], name))
            return argv[i + 1];
    }
    return nullptr;
}

int32_t TimeBaseOrDefault(int32_t timeBase)
{
    return timeBase > 0 ? timeBase : Document::kDefaultTimeBase;
}

// frame x document time base / file time base, truncated toward zero and limited to the
// 32-bit range (the loader has reported a time that does not fit).
int32_t ConvertFrame(int64_t frame, int32_t documentTimeBase, int32_t fileTimeBase)
{
    bool clamped = false;
    return ConvertTimeBase(frame, fileTimeBase, documentTimeBase, clamped);
}

} // namespace

PropertyStreamReader::PropertyStreamReader() = default;

PropertyStreamReader::~PropertyStreamReader()
{
    m_frame.m_pendingTrack = nullptr;
    for (OpenModifier& open : m_openModifiers)
        delete open.m_modifier;
}

void PropertyStreamReader::SetFileTimeBase(int32_t timeBase)
{
    m_fileTimeBase = TimeBaseOrDefault(timeBase);
}

void PropertyStreamReader::SetDocumentTimeBase(int32_t timeBase)
{
    m_documentTimeBase = TimeBaseOrDefault(timeBase);
}

FactoryManager* PropertyStreamReader::GetFactories() const
{
    if (m_factories)
        return m_factories;
    Document* document = Document::GetCurrent();
    return document ? document->GetFactoryManager() : nullptr;
}

uint32_t PropertyStreamReader::MapResourceReference(uint32_t stored) const
{
    return m_loadContext ? m_loadContext->MapResourceReferenceLow16(stored) : stored;
}

// ---- element stack ------------------------------------------------------------------------------

PropertyStreamReader::Result PropertyStreamReader::Push(Action action, Result result)
{
    m_elements.push_back(action);
    return result;
}

PropertyStreamReader::Result PropertyStreamReader::SkipNew()
{
    m_elements.push_back(kActionNone);
    SkipElement();
    return kHandled;
}

void PropertyStreamReader::SkipElement()
{
    if (m_elements.empty() || m_skipDepth >= 0)
        return;
    m_skipDepth = static_cast<int64_t>(m_elements.size()) - 1;
}

PropertyStreamReader::Result PropertyStreamReader::ElementStart(const char* name, int argc, const char* const* argv)
{
    if (m_skipDepth >= 0)
        return Push(kActionNone, kHandled);
    if (!name)
        return Push(kActionNone, kNotHandled);
    if (argc < 0 || !argv)
        argc = 0;

    if (!m_settingsOnly) {
        if (IsStreamElement(name, "Key"))
            return StartKey(argc, argv);
        if (IsStreamElement(name, "Keyframe"))
            return StartKeyframe(argc, argv);
        if (IsStreamElement(name, "UserMinMax"))
            return StartUserMinMax(argc, argv);
        if (IsStreamElement(name, "ExposedParameterSettings"))
            return StartExposedSettings(argc, argv);
        if (IsStreamElement(name, "RecordPropertyValues")) {
            if (m_frame.m_property)
                m_frame.m_property->SetRecordValues(true);
            return Push(kActionOther, kHandled);
        }
        if (IsStreamElement(name, "PropertyModifierManager"))
            return StartChain();
        if (IsStreamElement(name, "PropertyModifier"))
            return StartModifier(argc, argv);
    } else if (IsStreamElement(name, "PropertyModifierManager")) {
        // Nothing below a property is read in this pass, and a modifier's settings must
        // never reach another manager.
        return SkipNew();
    }

    if (IsStreamElement(name, "Property") || (!m_settingsOnly && IsStreamElement(name, "PRP")))
        return StartProperty(argc, argv);
    if (IsStreamElement(name, "PropertyGroup") || (!m_settingsOnly && IsStreamElement(name, "GRP")))
        return StartGroup(argc, argv);
    if (IsStreamElement(name, "PropertyManager") || (!m_settingsOnly && IsStreamElement(name, "PMAN")))
        return StartManager();
    return Push(kActionNone, kNotHandled);
}

PropertyStreamReader::Result PropertyStreamReader::ElementEnd()
{
    if (m_elements.empty())
        return kNotHandled;
    const Action action = m_elements.back();
    m_elements.pop_back();
    if (m_skipDepth >= 0) {
        if (static_cast<int64_t>(m_elements.size()) > m_skipDepth)
            return kHandled;
        // The end of the skipped element itself.
        m_skipDepth = -1;
        if (action == kActionNone)
            return kHandled;
    }

    switch (action) {
    case kActionNone:
        return kNotHandled;
    case kActionOther:
    case kActionChain:
        return kHandled;
    case kActionManager:
        RebuildPendingTrack();
        m_frame.m_manager = nullptr;
        m_frame.m_groupPath.clear();
        m_frame.m_property = nullptr;
        return kHandled;
    case kActionGroup:
        if (!m_frame.m_groupPath.empty())
            m_frame.m_groupPath.pop_back();
        return kHandled;
    case kActionProperty:
        EndProperty();
        return kHandled;
    case kActionKeyframe:
        RebuildPendingTrack();
        return kHandled;
    case kActionModifier:
        EndModifier();
        return kHandled;
    }
    return kHandled;
}

void PropertyStreamReader::RebuildPendingTrack()
{
    if (m_frame.m_pendingTrack)
        m_frame.m_pendingTrack->RebuildIndex();
    m_frame.m_pendingTrack = nullptr;
}

// ---- managers and groups --------------------------------------------------------------------------

PropertyStreamReader::Result PropertyStreamReader::StartManager()
{
    // Inside a modifier's element its own settings are read; elsewhere the caller's choice.
    PropertyManager* target = m_frame.m_modifier ? m_frame.m_modifier : m_managerTarget;
    if (target) {
        m_frame.m_manager = target;
        m_frame.m_groupPath.clear();
        m_frame.m_property = nullptr;
    }
    return Push(kActionManager, kHandled);
}

PropertyStreamReader::Result PropertyStreamReader::StartGroup(int argc, const char* const* argv)
{
    if (argc < 2 || !m_frame.m_manager)
        return Push(kActionOther, kHandled);
    if (m_frame.m_groupPath.size() >= kMaxGroupDepth)
        return SkipNew();
    m_frame.m_groupPath.push_back(UnescapeQuotes(argv[1] ? argv[1] : ""));
    return Push(kActionGroup, kHandled);
}

// ---- properties ---------------------------------------------------------------------------------------

Property* PropertyStreamReader::MatchProperty(const std::string& name, PropertyGroup*& deepest) const
{
    const PropertyManager* manager = m_frame.m_manager;
    PropertyGroup* parent = nullptr;
    Property* match = nullptr;
    deepest = nullptr;
    auto lookIn = [&name](const PropertyGroup* group) -> Property* {
        if (Property* property = group->FindProperty(name))
            return property;
        return group->FindPropertyByAlias(name);
    };

    for (const std::string& level : m_frame.m_groupPath) {
        PropertyGroup* exact = parent ? parent->FindGroup(level) : manager->FindGroup(level);
        PropertyGroup* alias = parent ? parent->FindGroupByAlias(level) : manager->FindGroupByAlias(level);
        // A hit in the exact-name group replaces one from a shallower level.
        if (exact) {
            if (Property* property = lookIn(exact))
                match = property;
        }
        // While nothing has matched, every group of the level that lists the name as an
        // alias is tried in list order.
        if (!match) {
            const uint32_t count = parent ? parent->GetNumGroups() : manager->GetNumGroups();
            for (uint32_t i = 0; i < count && !match; ++i) {
                const PropertyGroup* group = parent ? parent->GetGroup(i) : manager->GetGroup(i);
                if (group->HasAlias(level))
                    match = lookIn(group);
            }
        }
        PropertyGroup* next = exact ? exact : alias;
        if (!next)
            break;
        parent = next;
        deepest = next;
    }
    return match;
}

Property* PropertyStreamReader::FindOrCreateProperty(const std::string& name, int argc, const char* const* argv)
{
    PropertyManager* manager = m_frame.m_manager;
    PropertyGroup* parent = nullptr;
    for (const std::string& level : m_frame.m_groupPath) {
        PropertyGroup* group = parent ? parent->FindGroup(level) : manager->FindGroup(level);
        if (!group) {
            group = new PropertyGroup(level);
            if (parent)
                parent->AddGroup(group);
            else
                manager->AddGroup(group);
            group->Release(); // the list holds its own reference
        }
        parent = group;
    }
    if (!parent)
        return nullptr;
    if (Property* property = parent->FindProperty(name))
        return property;

    const char* typeText = FindAttribute(argc, argv, "propertyType");
    const int32_t type = typeText ? ParseIntAttribute(typeText) : kPropertyNumber;
    const char* valueText = FindAttribute(argc, argv, "value");
    std::string value = valueText ? valueText : "";
    Property* created = nullptr;
    switch (type) {
    case kPropertyNumber: {
        auto* number = new PropertyNumber();
        // The channel count follows the stored text; an empty text makes one channel.
        if (!number->CreateFloat(name, value.empty() ? std::string("0") : value, nullptr)) {
            number->Release();
            return nullptr;
        }
        created = number;
        break;
    }
    case kPropertyResource: {
        auto* resource = new PropertyResource();
        resource->Create(name, value, nullptr);
        created = resource;
        break;
    }
    case kPropertyString: {
        auto* text = new PropertyString();
        RestoreQuotes(value);
        text->Create(name, value, nullptr);
        created = text;
        break;
    }
    default:
        return nullptr;
    }
    parent->AddProperty(created);
    return created;
}

void PropertyStreamReader::ApplyPropertyAttributes(Property& property, int argc, const char* const* argv)
{
    for (int i = 2; i + 1 < argc; i += 2) {
        const char* attribute = argv[i];
        const char* value = argv[i + 1] ? argv[i + 1] : "";
        if (IsStreamElement(attribute, "value")) {
            switch (property.GetPropertyType()) {
            case kPropertyResource: {
                const uint32_t stored = static_cast<uint32_t>(ParseInt64Attribute(value));
                if (stored != 0)
                    property.SetValueString(std::to_string(MapResourceReference(stored)));
                break;
            }
            case kPropertyString: {
                std::string text = value;
                RestoreQuotes(text);
                property.SetValueString(text);
                break;
            }
            case kPropertyNumber: {
                property.SetValueText(value);
                auto& number = static_cast<PropertyNumber&>(property);
                if (number.GetNumChannels() == 1 && !number.IsInteger()) {
                    const float v = number.GetValue(0);
                    if (v > number.GetRangeMax())
                        number.SetRangeMax(v);
                    else if (v < number.GetRangeMin())
                        number.SetRangeMin(v);
                }
                break;
            }
            default:
                property.SetValueText(value);
                break;
            }
            property.SetLoadedFromFile(true);
        } else if (IsStreamElement(attribute, "locked")) {
            property.SetLocked(ParseIntAttribute(value) != 0);
        } else if (IsStreamElement(attribute, "groupVisible")) {
            property.SetGroupVisible(ParseIntAttribute(value) != 0);
        }
    }
}

PropertyStreamReader::Result PropertyStreamReader::StartProperty(int argc, const char* const* argv)
{
    if (argc < 2 || !m_frame.m_manager || m_frame.m_groupPath.empty())
        return Push(kActionOther, kHandled);
    const std::string name = UnescapeQuotes(argv[1] ? argv[1] : "");
    Property* property = nullptr;
    if (CreatesMissing()) {
        property = FindOrCreateProperty(name, argc, argv);
    } else {
        PropertyGroup* deepest = nullptr;
        property = MatchProperty(name, deepest);
        if (!property && m_fallbackLookup)
            property = m_fallbackLookup(deepest, name);
    }
    if (!property)
        return SkipNew();

    RebuildPendingTrack();
    m_frame.m_property = property;
    ApplyPropertyAttributes(*property, argc, argv);
    return Push(kActionProperty, kHandled);
}

void PropertyStreamReader::EndProperty()
{
    RebuildPendingTrack();
    Property* property = m_frame.m_property;
    m_frame.m_property = nullptr;
    if (!property)
        return;
    Node* owner = property->GetOwnerNode();
    if (owner && property->GetBoundMember()) {
        property->Evaluate(0.0f, true);
        owner->OnPropertyChanged(property);
    }
}

// ---- below a property -----------------------------------------------------------------------------------

PropertyStreamReader::Result PropertyStreamReader::StartKeyframe(int argc, const char* const* argv)
{
    Property* property = m_frame.m_property;
    if (!property) {
        ORV_LOG_AT(2, kModule, __LINE__, "0");
        return kAbort;
    }
    RebuildPendingTrack();
    property->CreateKeyframeTrack();
    if (Core::Keyframe* track = property->GetKeyframe()) {
        for (int i = 0; i + 1 < argc; i += 2) {
            if (IsStreamElement(argv[i], "pre"))
                track->SetPreBehaviour(ParseIntAttribute(argv[i + 1]));
            else if (IsStreamElement(argv[i], "post"))
                track->SetPostBehaviour(ParseIntAttribute(argv[i + 1]));
        }
    }
    return Push(kActionKeyframe, kHandled);
}

PropertyStreamReader::Result PropertyStreamReader::StartKey(int argc, const char* const* argv)
{
    Property* property = m_frame.m_property;
    if (!property) {
        ORV_LOG_AT(2, kModule, __LINE__, "0");
        return kAbort;
    }
    Core::Keyframe* track = property->GetKeyframe();
    if (!track) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_property->GetKeyframe()");
        ORV_LOG_AT(2, kModule, __LINE__, "0");
        return kAbort;
    }

    Core::KeyframeKey* key = track->NewKey();
    const float fileTimeBase = static_cast<float>(m_fileTimeBase);
    for (int i = 0; i + 1 < argc; i += 2) {
        const char* attribute = argv[i];
        const char* value = argv[i + 1];
        float list[4];
        if (IsStreamElement(attribute, "time")) {
            const int32_t frame = ConvertFrame(ParseInt64Attribute(value), m_documentTimeBase, m_fileTimeBase);
            key->SetFrame(frame, m_documentTimeBase);
        } else if (IsStreamElement(attribute, "value")) {
            ParseFloatList(value, key->m_values, key->m_numChannels);
        } else if (IsStreamElement(attribute, "interp")) {
            key->m_interp = ParseIntAttribute(value);
        } else if (IsStreamElement(attribute, "tcb")) {
            // Entries the list lacks keep the key's defaults.
            const uint32_t count = ParseFloatList(value, list, 3);
            if (count > 0)
                key->m_tension = list[0];
            if (count > 1)
                key->m_continuity = list[1];
            if (count > 2)
                key->m_bias = list[2];
        } else if (IsStreamElement(attribute, "tangents")) {
            if (ParseFloatList(value, list, 2) >= 2) {
                key->m_inControl[0] = list[0];
                key->m_outControl[0] = list[1];
            }
        } else if (IsStreamElement(attribute, "bez2d")) {
            // Handle times are stored in frames of the file's time base.
            const uint32_t count = ParseFloatList(value, list, 4);
            if (count > 0)
                key->m_inHandleTime = list[0] / fileTimeBase;
            if (count > 1)
                key->m_inHandleValue = list[1];
            if (count > 2)
                key->m_outHandleTime = list[2] / fileTimeBase;
            if (count > 3)
                key->m_outHandleValue = list[3];
        }
    }
    // Keys arrive in time order; the index is rebuilt once, when the track's element ends.
    track->AddKey(key, false);
    if (m_frame.m_pendingTrack && m_frame.m_pendingTrack != track)
        m_frame.m_pendingTrack->RebuildIndex();
    m_frame.m_pendingTrack = track;
    return Push(kActionOther, kHandled);
}

PropertyStreamReader::Result PropertyStreamReader::StartExposedSettings(int argc, const char* const* argv)
{
    Property* property = m_frame.m_property;
    if (!property) {
        ORV_LOG_AT(2, kModule, __LINE__, "0");
        return kAbort;
    }
    // In document order: isExported comes first, so the stored texts replace the ones
    // that turning exposure on fills in.
    for (int i = 0; i + 1 < argc; i += 2) {
        const char* attribute = argv[i];
        const char* value = argv[i + 1] ? argv[i + 1] : "";
        if (IsStreamElement(attribute, "name"))
            property->SetExportedName(UnescapeQuotes(value));
        else if (IsStreamElement(attribute, "groupName"))
            property->SetExportedGroupName(UnescapeQuotes(value));
        else if (IsStreamElement(attribute, "uniqueId"))
            property->SetUniqueId(UnescapeQuotes(value));
        else if (IsStreamElement(attribute, "isExported"))
            property->SetExported(ParseIntAttribute(value) != 0);
        else if (IsStreamElement(attribute, "artnetLocation"))
            property->SetArtnetLocation(ParseIntAttribute(value));
        else if (IsStreamElement(attribute, "sortKey"))
            property->SetSortKey(ParseIntAttribute(value));
        else if (IsStreamElement(attribute, "isReadable"))
            property->SetReadable(ParseIntAttribute(value) != 0);
        else if (IsStreamElement(attribute, "dmxOffset"))
            property->SetDmxOffset(ParseIntAttribute(value));
        else if (IsStreamElement(attribute, "dmx16"))
            property->SetDmx16(ParseIntAttribute(value));
    }
    return Push(kActionOther, kHandled);
}

PropertyStreamReader::Result PropertyStreamReader::StartUserMinMax(int argc, const char* const* argv)
{
    Property* property = m_frame.m_property;
    if (!property) {
        ORV_LOG_AT(2, kModule, __LINE__, "0");
        return kAbort;
    }
    property->SetUserMinMaxEnabled(true);
    for (int i = 0; i + 1 < argc; i += 2) {
        if (IsStreamElement(argv[i], "min"))
            property->SetUserMin(ParseFloatAttribute(argv[i + 1]));
        else if (IsStreamElement(argv[i], "max"))
            property->SetUserMax(ParseFloatAttribute(argv[i + 1]));
    }
    return Push(kActionOther, kHandled);
}

// ---- modifier chains ----------------------------------------------------------------------------------------

PropertyStreamReader::Result PropertyStreamReader::StartChain()
{
    // A chain outside a property has no owner; its modifiers' settings must not reach the
    // manager being read.
    if (!m_frame.m_property)
        return SkipNew();
    return Push(kActionChain, kHandled);
}

PropertyStreamReader::Result PropertyStreamReader::StartModifier(int argc, const char* const* argv)
{
    if (m_elements.empty() || m_elements.back() != kActionChain || !m_frame.m_property)
        return SkipNew();

    const char* classId = FindAttribute(argc, argv, "classId");
    FactoryManager* factories = GetFactories();
    PropertyModifier* modifier =
        classId && factories ? factories->CreatePropertyModifier(UnescapeQuotes(classId)) : nullptr;
    if (!modifier) {
        ORV_FAIL(kModule) << "unable to create propertyModifier";
        return SkipNew();
    }
    if (const char* expanded = FindAttribute(argc, argv, "expanded"))
        modifier->SetExpanded(ParseIntAttribute(expanded) != 0);
    if (const char* channels = FindAttribute(argc, argv, "channels"))
        modifier->SetChannelMask(static_cast<uint32_t>(ParseInt64Attribute(channels)));

    RebuildPendingTrack();
    m_openModifiers.push_back(OpenModifier{modifier, m_frame.m_property, std::move(m_frame)});
    m_frame = Frame();
    m_frame.m_modifier = modifier;
    return Push(kActionModifier, kHandled);
}

void PropertyStreamReader::EndModifier()
{
    if (m_openModifiers.empty())
        return;
    RebuildPendingTrack();
    OpenModifier open = std::move(m_openModifiers.back());
    m_openModifiers.pop_back();
    m_frame = std::move(open.m_outer);
    if (!open.m_modifier->Initialise()) {
        ORV_FAIL(kModule) << "unable to create propertyModifier";
        delete open.m_modifier;
        return;
    }
    open.m_owner->GetModifiers().AddModifier(open.m_modifier);
}

} // namespace Orvane::FXBase
