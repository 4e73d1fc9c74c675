// The document's exposed-property list: gathering the exposed properties of every layer
// into entries, describing the entries to controllers (type word, range, choices) and
// setting and reading their values.
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/ExposedProperties.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Effect/LayerPrecompNode.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyManager.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Resource/Resource.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Orvane::FXBase {

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kDegreesToRadians = 0.017453292519943295;
// A float change this small or smaller leaves the property alone.
constexpr double kFloatChangeThreshold = 0.000000001;
constexpr const char* kImageResourceClassId = "D0A4CD06-9DB6-4a28-BF94-810233742698";
// What the layer selector lists for a hidden layer.
constexpr const char* kHiddenLayerText = "--------------------------";

using ExposedProperty = Document::ExposedProperty;
using ExposedLayerProperty = Document::ExposedLayerProperty;

bool IsFloatNumber(const Property* property)
{
    return property->GetPropertyType() == kPropertyNumber && !static_cast<const PropertyNumber*>(property)->IsInteger();
}

// Asks the manager that answers for the property; false when there is none or it does
// not answer.
bool AskOwner(Property* property, PropertyInfoRequest& request)
{
    PropertyManager* handler = property ? property->GetOwnerHandler() : nullptr;
    return handler && handler->GetPropertyInfo(request);
}

// The widget code the owner gives the property, 0 when it does not answer.
int32_t WidgetOf(Property* property)
{
    PropertyInfoRequest request(kInfoWidget, property);
    return AskOwner(property, request) ? request.m_widget : 0;
}

// After a value was set from outside: evaluate with modifiers and tell the owner.
void EvaluateAndNotify(Property* property)
{
    property->Evaluate(0.0f, true);
    if (PropertyManager* handler = property->GetOwnerHandler())
        handler->OnPropertyChanged(property);
}

// The document's resources a resource property can hold, numbered as controllers number
// them: in resource-list order, a resource once for every accepted class id equal to its
// own.
std::vector<Resource*> MatchingResources(const ResourceManager* manager, Property* property)
{
    std::vector<Resource*> matches;
    if (!manager)
        return matches;
    PropertyInfoRequest request(kInfoResourceTypes, property);
    if (!AskOwner(property, request))
        return matches;
    for (uint32_t i = 0; i < manager->GetNumResources(); ++i) {
        Resource* resource = manager->GetResource(i);
        if (!resource)
            continue;
        const char* classId = resource->GetTypeId();
        for (uint32_t k = 0; k < request.m_resourceClassIds.GetCount(); ++k) {
            const char* accepted = *request.m_resourceClassIds.At(k);
            if (accepted && classId && std::strcmp(accepted, classId) == 0)
                matches.push_back(resource);
        }
    }
    return matches;
}

// Held while a setter walks an entry: a node told of a change may rebuild its properties
// and ask for a new list, which would delete the entry under the setter. That rebuild is
// run once the outermost setter is done.
class SetterScope {
public:
    SetterScope(Document& document, uint32_t& busy, bool& pending)
        : m_document(document), m_busy(busy), m_pending(pending)
    {
        ++m_busy;
    }
    ~SetterScope()
    {
        if (--m_busy == 0 && m_pending)
            m_document.UpdateExposedProperties();
    }
    SetterScope(const SetterScope&) = delete;
    SetterScope& operator=(const SetterScope&) = delete;

private:
    Document& m_document;
    uint32_t& m_busy;
    bool& m_pending;
};

// Byte-wise group name order (unsigned bytes, a prefix first), then sort key.
bool EntryLess(const ExposedProperty* a, const ExposedProperty* b)
{
    const int order = Core::StrCmp(a->m_groupName, b->m_groupName);
    if (order != 0)
        return order < 0;
    return a->m_sortKey < b->m_sortKey;
}

void CopyText(char* out, size_t size, const std::string& text)
{
    if (!out || size == 0)
        return;
    const size_t count = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
}

// Gathers the exposed properties of layers into a temporary list of entries.
class ExposedCollector {
public:
    explicit ExposedCollector(bool degreesSwitch) : m_degreesSwitch(degreesSwitch) {}
    ~ExposedCollector()
    {
        for (ExposedProperty* entry : m_entries)
            delete entry;
    }
    ExposedCollector(const ExposedCollector&) = delete;
    ExposedCollector& operator=(const ExposedCollector&) = delete;

    // A top-level layer: its properties count for itself, and so do those of the layers
    // its precomps show.
    void CollectTopLevelLayer(Layer* layer)
    {
        m_visited.clear();
        CollectLayer(layer, nullptr);
    }

    // Hands the entries over, sorted.
    std::vector<ExposedProperty*> TakeSorted()
    {
        std::vector<ExposedProperty*> entries;
        entries.swap(m_entries);
        std::stable_sort(entries.begin(), entries.end(), EntryLess);
        return entries;
    }

private:
    void CollectLayer(Layer* layer, Layer* ownerLayer)
    {
        // Each layer is collected at most once per top-level layer, so that a chain of
        // precomps leading back to a layer already collected cannot recurse without end.
        if (std::find(m_visited.begin(), m_visited.end(), layer) != m_visited.end())
            return;
        m_visited.push_back(layer);
        Layer* owner = ownerLayer ? ownerLayer : layer;
        std::vector<Node*> nodes;
        layer->CollectAllNodes(nodes);
        for (Node* node : nodes) {
            CollectNode(node, owner);
            auto* precomp = dynamic_cast<LayerPrecompNode*>(node);
            if (!precomp || precomp->GetClassId() != LayerPrecompNode::kClassId)
                continue;
            // The precomp renders its clone of the source layer: the clone's properties
            // join the entries of the source layer's and count for the outer layer.
            if (Layer* source = precomp->GetSourceLayerClone())
                CollectLayer(source, owner);
        }
    }

    void CollectNode(Node* node, Layer* owner)
    {
        std::vector<Property*> properties;
        node->CollectProperties(properties);
        for (Property* property : properties) {
            if (!property->IsExported() || property->GetExportedName().empty() || property->GetUniqueId().empty())
                continue;
            PropertyInfoRequest exposable(kInfoExposable, property);
            if (node->GetPropertyInfo(exposable) && !exposable.m_exposable) {
                property->SetExported(false);
                continue;
            }
            if (ExposedProperty* entry = Find(property->GetUniqueId())) {
                entry->AddBinding(property, owner);
                continue;
            }
            auto* entry = new ExposedProperty();
            entry->m_id = property->GetUniqueId();
            entry->m_name = property->GetExportedName();
            entry->m_groupName = property->GetExportedGroupName();
            entry->AddBinding(property, owner);
            entry->m_propertyKind = property->GetPropertyType();
            entry->m_sortKey = (static_cast<uint32_t>(property->GetSortKey()) << 16) |
                               static_cast<uint32_t>(m_entries.size());
            PropertyInfoRequest rotation(kInfoIsRotation, property);
            entry->m_degrees = node->GetPropertyInfo(rotation) && rotation.m_isRotation && m_degreesSwitch ? 1 : 0;
            m_entries.push_back(entry);
        }
    }

    ExposedProperty* Find(const std::string& id) const
    {
        for (ExposedProperty* entry : m_entries) {
            if (entry->GetKind() == 0 && entry->m_id == id)
                return entry;
        }
        return nullptr;
    }

    bool m_degreesSwitch;
    std::vector<ExposedProperty*> m_entries;
    std::vector<const Layer*> m_visited;
};

} // namespace

// ---- script values ------------------------------------------------------------------------------------

double ExposedValue::ToNumber() const
{
    if (!m_isText)
        return m_number;
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    size_t begin = 0;
    size_t end = m_text.size();
    while (begin < end && isSpace(m_text[begin]))
        ++begin;
    while (end > begin && isSpace(m_text[end - 1]))
        --end;
    if (begin == end)
        return 0.0;
    const std::string text = m_text.substr(begin, end - begin);
    char* stop = nullptr;
    const double number = std::strtod(text.c_str(), &stop);
    if (stop != text.c_str() + text.size())
        return std::numeric_limits<double>::quiet_NaN();
    return number;
}

std::string ExposedValue::ToText() const
{
    if (m_isText)
        return m_text;
    const double number = m_number;
    if (std::isnan(number))
        return "NaN";
    if (std::isinf(number))
        return number > 0 ? "Infinity" : "-Infinity";
    if (number == 0.0)
        return "0";
    char buffer[64];
    const double magnitude = std::fabs(number);
    const bool plain = magnitude >= 1e-6 && magnitude < 1e21;
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), number,
                                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    if (!plain) {
        // "1.5e-07" is written "1.5e-7".
        const size_t e = text.find('e');
        if (e != std::string::npos && e + 2 < text.size()) {
            size_t digits = e + 2;
            while (digits + 1 < text.size() && text[digits] == '0')
                text.erase(digits, 1);
        }
    }
    return text;
}

// ---- entries --------------------------------------------------------------------------------------------

Document::ExposedProperty::~ExposedProperty()
{
    for (Binding& binding : m_bindings) {
        if (binding.m_property)
            binding.m_property->Release();
    }
}

void Document::ExposedProperty::AddBinding(Property* property, Layer* layer)
{
    property->AddRef();
    m_bindings.push_back(Binding{property, layer});
    m_layers.push_back(layer);
}

Document::ExposedPropertyList::~ExposedPropertyList()
{
    Clear();
}

void Document::ExposedPropertyList::Clear()
{
    std::vector<BaseExposedProperty*> entries;
    entries.swap(m_entries);
    for (BaseExposedProperty* entry : entries)
        delete entry;
}

// ---- the list ---------------------------------------------------------------------------------------------

void Document::UpdateExposedProperties()
{
    if (m_exposedProperties.m_busy > 0) {
        m_exposedProperties.m_rebuildPending = true;
        return;
    }
    m_exposedProperties.m_rebuildPending = false;
    m_exposedProperties.Clear();
    if (m_settings->GetSelectLayersSeparately()) {
        auto* selector = new ExposedLayerProperty();
        selector->m_id = ExposedLayerProperty::kId;
        selector->m_name = ExposedLayerProperty::kName;
        m_exposedProperties.m_entries.push_back(selector);
    }
    ExposedCollector collector(m_settings->GetExposeRotationsAsDegrees());
    for (Scene* scene : m_scenes) {
        for (uint32_t i = 0; i < scene->GetNumLayers(); ++i) {
            if (Layer* layer = scene->GetLayer(i))
                collector.CollectTopLevelLayer(layer);
        }
    }
    for (ExposedProperty* entry : collector.TakeSorted())
        m_exposedProperties.m_entries.push_back(entry);
}

uint32_t Document::GetNumExposedProperties() const
{
    return static_cast<uint32_t>(m_exposedProperties.m_entries.size());
}

Document::BaseExposedProperty* Document::GetExposedProperty(uint32_t index) const
{
    return index < m_exposedProperties.m_entries.size() ? m_exposedProperties.m_entries[index] : nullptr;
}

Document::BaseExposedProperty* Document::FindExposedProperty(std::string_view id) const
{
    for (BaseExposedProperty* entry : m_exposedProperties.m_entries) {
        if (Core::StrICmp(entry->m_id, id) == 0)
            return entry;
    }
    return nullptr;
}

uint32_t Document::FindExposedPropertyIndex(std::string_view id) const
{
    for (size_t i = 0; i < m_exposedProperties.m_entries.size(); ++i) {
        if (m_exposedProperties.m_entries[i]->m_id == id)
            return static_cast<uint32_t>(i);
    }
    return kExposedPropertyNotFound;
}

namespace {

// Every entry the document makes is a property entry (the layer selector derives from
// one); null stays null.
ExposedProperty* AsEntry(Document::BaseExposedProperty* entry)
{
    return static_cast<ExposedProperty*>(entry);
}

bool IsSelector(const ExposedProperty* entry)
{
    return entry->GetKind() == 1;
}

Property* FirstProperty(const ExposedProperty* entry)
{
    return entry->m_bindings.empty() ? nullptr : entry->m_bindings.front().m_property;
}

// Whether the layer filter lets the binding through: no layer given, the binding's
// layer, or a resource property (those follow every layer).
bool PassesLayerFilter(const ExposedProperty::Binding& binding, const Layer* layer)
{
    return !layer || binding.m_layer == layer || binding.m_property->GetPropertyType() == kPropertyResource;
}

} // namespace

int32_t Document::GetExposedPropertyKind(uint32_t index) const
{
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry || IsSelector(entry) || entry->m_bindings.empty())
        return kPropertyNumber;
    return FirstProperty(entry)->GetPropertyType();
}

// ---- describing an entry ----------------------------------------------------------------------------------

bool Document::GetExposedPropertyType(uint32_t index, char* out) const
{
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry || !out)
        return false;
    if (IsSelector(entry)) {
        CopyText(out, kExposedTypeSize, "int");
        return true;
    }
    Property* property = FirstProperty(entry);
    if (!property)
        return false;
    std::string word;
    switch (property->GetPropertyType()) {
    case kPropertyString:
        word = "string";
        break;
    case kPropertyNumber:
        switch (WidgetOf(property)) {
        case kWidgetColourPicker:
            word = m_settings->GetExposeColoursAsColours() ? "colour" : "float3";
            break;
        case kWidgetDropDown:
            word = "enum";
            break;
        case kWidgetExposableTransform:
            word = "posquat";
            break;
        case kWidgetExposableCamera:
            word = "cameraparams";
            break;
        case kWidgetPositionRotationScale:
            word = "posrotscale";
            break;
        case kWidgetPositionQuaternionScale:
            word = "posquatscale";
            break;
        case kWidgetMatrix:
            word = "matrix4x4";
            break;
        default: {
            const uint32_t channels = std::min(property->GetNumChannels(), 4u);
            word = static_cast<const PropertyNumber*>(property)->IsInteger() ? "int" : "float";
            word += static_cast<char>('0' + channels);
            break;
        }
        }
        break;
    case kPropertyResource: {
        word = "enum";
        PropertyInfoRequest request(kInfoResourceTypes, property);
        if (AskOwner(property, request)) {
            for (uint32_t k = 0; k < request.m_resourceClassIds.GetCount(); ++k) {
                const char* accepted = *request.m_resourceClassIds.At(k);
                if (accepted && std::strcmp(accepted, kImageResourceClassId) == 0)
                    word = "image";
            }
        }
        break;
    }
    default:
        return false;
    }
    CopyText(out, kExposedTypeSize, word);
    return true;
}

bool Document::GetExposedPropertyRange(uint32_t index, float* minimum, float* maximum) const
{
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry || !minimum || !maximum)
        return false;
    if (IsSelector(entry)) {
        const Scene* scene = m_scenes.empty() ? nullptr : m_scenes.front();
        *minimum = 0.0f;
        *maximum = static_cast<float>(scene ? scene->GetNumLayers() : 0u);
        return true;
    }
    Property* property = FirstProperty(entry);
    if (!property)
        return false;
    switch (property->GetPropertyType()) {
    case kPropertyNumber: {
        PropertyInfoRequest range(kInfoRange, property);
        if (AskOwner(property, range)) {
            const int32_t widget = WidgetOf(property);
            if (widget == kWidgetColourPicker || widget == kWidgetDropDown)
                return false;
            float low = range.m_rangeMin;
            float high = range.m_rangeMax;
            if (entry->m_degrees) {
                // The owner answers in radians; the user range is kept in degrees.
                low = static_cast<float>(low * kRadiansToDegrees);
                high = static_cast<float>(high * kRadiansToDegrees);
                if (property->IsUserMinMaxEnabled()) {
                    low = std::max(low, property->GetUserMin());
                    high = std::min(high, property->GetUserMax());
                }
            }
            *minimum = low;
            *maximum = high;
            return true;
        }
        const float value = property->GetNumChannels() > 0 ? static_cast<PropertyNumber*>(property)->GetValue(0) : 0.0f;
        *minimum = std::min(0.0f, value);
        *maximum = std::max(entry->m_degrees ? 360.0f : 1.0f, value);
        return true;
    }
    case kPropertyResource:
        *minimum = 0.0f;
        *maximum = static_cast<float>((m_resourceManager ? m_resourceManager->GetMaxResourceId() : 0u) + 1u);
        return true;
    default:
        return false;
    }
}

bool Document::GetExposedPropertyOptions(uint32_t index, char* out, size_t size) const
{
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry)
        return false;
    std::vector<std::string> items;
    if (IsSelector(entry)) {
        if (const Scene* scene = m_scenes.empty() ? nullptr : m_scenes.front()) {
            for (uint32_t i = 0; i < scene->GetNumLayers(); ++i) {
                const Layer* layer = scene->GetLayer(i);
                if (layer)
                    items.push_back(layer->IsVisible() ? layer->GetName() : std::string(kHiddenLayerText));
            }
        }
    } else if (Property* property = FirstProperty(entry)) {
        if (property->GetPropertyType() == kPropertyNumber && WidgetOf(property) == kWidgetDropDown) {
            PropertyInfoRequest request(kInfoOptions, property);
            if (AskOwner(property, request)) {
                for (uint32_t i = 0; i < request.m_options.GetCount(); ++i)
                    items.push_back(request.m_options.Get(i).m_label);
            }
        } else if (property->GetPropertyType() == kPropertyResource) {
            for (Resource* resource : MatchingResources(m_resourceManager.get(), property))
                items.push_back(Core::GetFileName(resource->GetName()));
        }
    }
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty())
            text += ", ";
        text += "'" + item + "'";
    }
    if (text.empty() || !out || text.size() >= size)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// ---- setting values ---------------------------------------------------------------------------------------

bool Document::SetExposedPropertyString(uint32_t index, const char* text, uint32_t sourceRank, const Layer* layer,
                                        bool* changed)
{
    SetterScope scope(*this, m_exposedProperties.m_busy, m_exposedProperties.m_rebuildPending);
    if (changed)
        *changed = false;
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry)
        return false;
    const std::string value = text ? text : "";
    if (IsSelector(entry)) {
        static_cast<ExposedLayerProperty*>(entry)->m_selectedLayer = std::atoi(value.c_str());
        return true;
    }
    if (entry->m_bindings.empty())
        return false;
    if (entry->m_sourceRank > sourceRank)
        return true;
    entry->m_sourceRank = sourceRank;
    for (const ExposedProperty::Binding& binding : entry->m_bindings) {
        if (!PassesLayerFilter(binding, layer))
            continue;
        Property* property = binding.m_property;
        switch (property->GetPropertyType()) {
        case kPropertyNumber:
            if (!static_cast<PropertyNumber*>(property)->SetValuesFromText(value, entry->m_degrees != 0))
                continue;
            break;
        case kPropertyResource: {
            // An index into the matching resources; the web page (rank 1) counts from 1
            // and gives 0 for none.
            const std::vector<Resource*> matches = MatchingResources(m_resourceManager.get(), property);
            int64_t position = std::atoi(value.c_str());
            if (sourceRank == 1)
                position -= 1;
            const Resource* resource =
                position >= 0 && position < static_cast<int64_t>(matches.size()) ? matches[position] : nullptr;
            property->SetValueString(resource ? std::to_string(resource->GetId()) : std::string("0"));
            break;
        }
        default:
            property->SetValueString(value);
            break;
        }
        EvaluateAndNotify(property);
        if (changed)
            *changed = true;
    }
    entry->m_lastValueText = value;
    return true;
}

bool Document::SetExposedPropertyFloat(uint32_t index, float value, uint32_t sourceRank, const Layer* layer,
                                       bool* changed)
{
    SetterScope scope(*this, m_exposedProperties.m_busy, m_exposedProperties.m_rebuildPending);
    if (changed)
        *changed = false;
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry || IsSelector(entry) || entry->m_bindings.empty())
        return false;
    if (entry->m_sourceRank > sourceRank)
        return true;
    entry->m_sourceRank = sourceRank;
    const float stored = entry->m_degrees ? static_cast<float>(value * kDegreesToRadians) : value;
    bool result = true;
    for (const ExposedProperty::Binding& binding : entry->m_bindings) {
        if (!PassesLayerFilter(binding, layer))
            continue;
        Property* property = binding.m_property;
        if (!IsFloatNumber(property)) {
            result = false;
        } else {
            auto* number = static_cast<PropertyNumber*>(property);
            if (number->GetNumChannels() == 0)
                continue;
            const float before = number->GetValue(0);
            number->SetChannelValue(0, stored);
            if (std::fabs(static_cast<double>(stored) - static_cast<double>(before)) <= kFloatChangeThreshold)
                continue;
        }
        EvaluateAndNotify(property);
        if (changed)
            *changed = true;
    }
    entry->m_lastValueText = std::to_string(FloatToIntSaturated(value));
    return result;
}

bool Document::SetExposedPropertyFloats(uint32_t index, const float* values, uint32_t count, uint32_t sourceRank,
                                        const Layer* layer, bool* changed)
{
    SetterScope scope(*this, m_exposedProperties.m_busy, m_exposedProperties.m_rebuildPending);
    if (changed)
        *changed = false;
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry || IsSelector(entry) || entry->m_bindings.empty() || (!values && count > 0))
        return false;
    if (entry->m_sourceRank > sourceRank)
        return true;
    entry->m_sourceRank = sourceRank;
    bool result = true;
    for (const ExposedProperty::Binding& binding : entry->m_bindings) {
        if (!PassesLayerFilter(binding, layer))
            continue;
        Property* property = binding.m_property;
        if (IsFloatNumber(property)) {
            auto* number = static_cast<PropertyNumber*>(property);
            const uint32_t channels = std::min(count, number->GetNumChannels());
            for (uint32_t c = 0; c < channels; ++c)
                number->SetChannelValue(c, values[c]);
        } else {
            result = false;
        }
        EvaluateAndNotify(property);
        if (changed)
            *changed = true;
    }
    return result;
}

bool Document::SetExposedResourceText(uint32_t index, const char* text)
{
    SetterScope scope(*this, m_exposedProperties.m_busy, m_exposedProperties.m_rebuildPending);
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry || IsSelector(entry) || entry->m_bindings.empty())
        return false;
    const std::string value = text ? text : "";
    for (const ExposedProperty::Binding& binding : entry->m_bindings) {
        if (binding.m_property->GetPropertyType() == kPropertyResource)
            binding.m_property->SetValueString(value);
        EvaluateAndNotify(binding.m_property);
    }
    entry->m_lastValueText = value;
    return true;
}

// ---- reading values ---------------------------------------------------------------------------------------

bool Document::GetExposedPropertyString(uint32_t index, char* out) const
{
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry || !out)
        return false;
    if (IsSelector(entry)) {
        std::snprintf(out, kExposedStringSize, "%d", static_cast<ExposedLayerProperty*>(entry)->m_selectedLayer);
        return true;
    }
    if (entry->m_bindings.empty())
        return false;
    // Each binding writes in turn; the last one's text stays.
    for (const ExposedProperty::Binding& binding : entry->m_bindings) {
        Property* property = binding.m_property;
        if (property->GetPropertyType() == kPropertyNumber && property->GetNumChannels() <= 4) {
            if (static_cast<PropertyNumber*>(property)->FormatValue(out, kExposedStringSize, entry->m_degrees != 0) ==
                0)
                out[0] = '\0';
        } else if (property->GetPropertyType() == kPropertyResource) {
            // The held resource's position among the matching resources, as the setter
            // counts them at source rank 0, so that a value read can be set back.
            const uint32_t held = static_cast<PropertyResource*>(property)->GetResourceId();
            int32_t position = -1;
            if (held != 0) {
                const std::vector<Resource*> matches = MatchingResources(m_resourceManager.get(), property);
                for (size_t i = 0; i < matches.size(); ++i) {
                    if (matches[i]->GetId() == held) {
                        position = static_cast<int32_t>(i);
                        break;
                    }
                }
            }
            std::snprintf(out, kExposedStringSize, "%d", position);
        } else {
            property->GetValueText(out, kExposedStringSize);
        }
    }
    return true;
}

bool Document::GetExposedPropertyFloat(uint32_t index, float* out) const
{
    if (!out)
        return false;
    *out = 0.0f;
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry || IsSelector(entry))
        return false;
    bool found = false;
    for (const ExposedProperty::Binding& binding : entry->m_bindings) {
        if (!IsFloatNumber(binding.m_property) || binding.m_property->GetNumChannels() == 0)
            continue;
        *out = static_cast<PropertyNumber*>(binding.m_property)->GetValue(0);
        found = true;
    }
    return found;
}

bool Document::GetExposedPropertyFloats(uint32_t index, float* out, uint32_t count) const
{
    if (!out)
        return false;
    std::fill(out, out + count, 0.0f);
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry || IsSelector(entry))
        return false;
    bool found = false;
    for (const ExposedProperty::Binding& binding : entry->m_bindings) {
        if (!IsFloatNumber(binding.m_property))
            continue;
        const auto* number = static_cast<const PropertyNumber*>(binding.m_property);
        const uint32_t channels = std::min(count, number->GetNumChannels());
        std::copy(number->GetValues(), number->GetValues() + channels, out);
        found = true;
    }
    return found;
}

bool Document::ExposedPropertyBelongsToLayer(uint32_t index, std::string_view layerGuid) const
{
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry)
        return false;
    if (IsSelector(entry))
        return true;
    return std::any_of(entry->m_layers.begin(), entry->m_layers.end(),
                       [layerGuid](const Layer* layer) { return layer && layer->GetGuid() == layerGuid; });
}

bool Document::GetExposedPropertyDmxOffset(uint32_t index, int32_t* out) const
{
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry || IsSelector(entry) || entry->m_bindings.empty() || !out)
        return false;
    *out = FirstProperty(entry)->GetDmxOffset();
    return true;
}

bool Document::IsExposedPropertyDmx16(uint32_t index) const
{
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry || IsSelector(entry) || entry->m_bindings.empty())
        return false;
    return FirstProperty(entry)->GetDmx16() != 0;
}

bool Document::IsExposedPropertyReadable(uint32_t index) const
{
    ExposedProperty* entry = AsEntry(GetExposedProperty(index));
    if (!entry || IsSelector(entry) || entry->m_bindings.empty())
        return false;
    return FirstProperty(entry)->GetReadable() != 0;
}

// ---- script access ----------------------------------------------------------------------------------------

ExposedValue Document::GetExposedPropertyValue(std::string_view id) const
{
    const auto* entry = static_cast<const ExposedProperty*>(FindExposedProperty(id));
    if (!entry || entry->GetKind() != 0 || entry->m_bindings.empty())
        return ExposedValue::Number(0.0);
    const Property* property = FirstProperty(entry);
    if (property->GetPropertyType() == kPropertyNumber && property->GetNumChannels() > 0)
        return ExposedValue::Number(static_cast<const PropertyNumber*>(property)->GetValue(0));
    if (property->GetPropertyType() == kPropertyString)
        return ExposedValue::Text(property->GetValueString());
    return ExposedValue::Number(0.0);
}

ExposedValue Document::SetExposedPropertyValue(std::string_view id, const ExposedValue& value)
{
    SetterScope scope(*this, m_exposedProperties.m_busy, m_exposedProperties.m_rebuildPending);
    auto* entry = static_cast<ExposedProperty*>(FindExposedProperty(id));
    if (!entry || entry->GetKind() != 0)
        return ExposedValue::Number(0.0);
    for (const ExposedProperty::Binding& binding : entry->m_bindings) {
        Property* property = binding.m_property;
        if (property->GetPropertyType() == kPropertyNumber) {
            auto* number = static_cast<PropertyNumber*>(property);
            if (number->GetNumChannels() > 0)
                number->SetChannelValue(0, static_cast<float>(value.ToNumber()));
        } else if (property->GetPropertyType() == kPropertyString) {
            property->SetValueString(value.ToText());
        } else {
            continue;
        }
        EvaluateAndNotify(property);
    }
    return ExposedValue::Number(0.0);
}

} // namespace Orvane::FXBase
