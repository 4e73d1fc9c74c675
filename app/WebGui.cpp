#include "app/WebGui.h"

#include "Core/System/StringUtils.h"
#include "Core/System/WideString.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/ExposedProperties.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyManager.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Property/StringCoding.h"
#include "FXBase/Resource/Resource.h"
#include "app/WebGuiFiles.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <vector>

namespace Orvane::FXBase {

namespace {

// Holds the server thread's lock for a scope; nothing to hold while no server runs.
class WebGuiLock {
public:
    explicit WebGuiLock(Core::Thread* thread) : m_thread(thread)
    {
        if (m_thread)
            m_thread->Lock();
    }
    ~WebGuiLock()
    {
        if (m_thread)
            m_thread->Unlock();
    }
    WebGuiLock(const WebGuiLock&) = delete;
    WebGuiLock& operator=(const WebGuiLock&) = delete;

private:
    Core::Thread* m_thread;
};

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The property's owner answers the question; false when there is none or it does not.
bool AskOwner(Property* property, PropertyInfoRequest& request)
{
    PropertyManager* owner = property->GetOwnerHandler();
    return owner && owner->GetPropertyInfo(request);
}

// A number entry: its type by the editor widget, its value text, options or range.
void DescribeNumber(const Document& document, uint32_t index, const Document::ExposedProperty& entry,
                    Property* property, nlohmann::ordered_json& control)
{
    auto* number = static_cast<PropertyNumber*>(property);
    PropertyInfoRequest widget(kInfoWidget, property);
    const int32_t widgetKind = AskOwner(property, widget) ? widget.m_widget : 0;
    std::string type = number->IsInteger() ? "Int" : "Float";
    if (widgetKind == kWidgetColourPicker)
        type = "Color";
    else if (widgetKind == kWidgetDropDown)
        type = "Enum";
    control["type"] = type;
    char value[Document::kExposedStringSize];
    if (number->FormatValue(value, sizeof(value), entry.m_degrees != 0) == 0)
        value[0] = '\0';
    control["value"] = value;
    if (type == "Enum") {
        PropertyInfoRequest options(kInfoOptions, property);
        nlohmann::ordered_json names = nlohmann::ordered_json::array();
        if (AskOwner(property, options)) {
            for (uint32_t i = 0; i < options.m_options.GetCount(); ++i)
                names.push_back(options.m_options.Get(i).m_label);
        }
        control["enums"] = names;
    } else if (type == "Float") {
        float minimum = 0.0f;
        float maximum = 1.0f;
        if (!document.GetExposedPropertyRange(index, &minimum, &maximum)) {
            minimum = 0.0f;
            maximum = 1.0f;
        }
        control["min"] = minimum;
        control["max"] = maximum;
    }
}

// A resource link: "None" and the file names of the document's resources the property
// accepts (a resource once for every accepted class id equal to its own); the value is the
// position of the held resource among them, 0 for none.
void DescribeResource(const Document& document, Property* property, nlohmann::ordered_json& control)
{
    control["type"] = "Enum";
    control["value"] = property->GetValueString();
    PropertyInfoRequest request(kInfoResourceTypes, property);
    if (!AskOwner(property, request))
        return;
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    names.push_back("None");
    const uint32_t held = static_cast<PropertyResource*>(property)->GetResourceId();
    int32_t position = 0;
    if (const ResourceManager* manager = document.GetResourceManager()) {
        for (uint32_t i = 0; i < manager->GetNumResources(); ++i) {
            Resource* resource = manager->GetResource(i);
            const char* classId = resource ? resource->GetTypeId() : nullptr;
            if (!classId)
                continue;
            for (uint32_t k = 0; k < request.m_resourceClassIds.GetCount(); ++k) {
                const char* accepted = *request.m_resourceClassIds.At(k);
                if (!accepted || std::strcmp(accepted, classId) != 0)
                    continue;
                names.push_back(Core::GetFileName(resource->GetName()));
                if (held != 0 && position == 0 && resource->GetId() == held)
                    position = static_cast<int32_t>(names.size()) - 1;
            }
        }
    }
    control["enums"] = names;
    control["value"] = std::to_string(position);
}

// A text property in UTF-8: marked wide texts are decoded first.
std::string TextToUtf8(const Property* property)
{
    std::wstring wide;
    DecodeStringToWide(wide, property->GetValueString());
    // A decoded marked text ends with a zero character of its own.
    while (!wide.empty() && wide.back() == L'\0')
        wide.pop_back();
    return Core::g_wideStringConverter.ToBytes(wide);
}

nlohmann::ordered_json NamedControl(const Document::BaseExposedProperty& entry)
{
    nlohmann::ordered_json control;
    control["uniqueId"] = entry.m_id;
    control["name"] = entry.m_name;
    control["groupName"] = entry.m_groupName;
    return control;
}

} // namespace

WebGui::WebGui()
{
    UpdateControlList();
}

WebGui::~WebGui()
{
    Stop();
}

// ---- requests (server threads) ------------------------------------------------------------------------

bool WebGui::GetFile(const char** body, size_t* size, std::string* contentType, const std::string& path)
{
    const std::string name = path.substr(0, path.find('?'));
    for (const WebGuiFile* file = kWebGuiFiles; file->m_path; ++file) {
        if (name == file->m_path) {
            *body = file->m_data;
            *size = file->m_size;
            *contentType = file->m_contentType;
            return true;
        }
    }
    return false;
}

std::string WebGui::GetQueryValue(const std::string& request, const std::string& name)
{
    const std::string key = name + "=";
    const size_t at = request.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t begin = at + key.size();
    const size_t end = request.find('&', begin);
    return request.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::string WebGui::DecodeRequestText(const std::string& text)
{
    std::string decoded = text;
    ReplaceAll(decoded, "%20", " ");
    ReplaceAll(decoded, "%2c", ", ");
    return decoded;
}

std::string WebGui::GetJson(const std::string& path)
{
    WebGuiLock lock(GetThread());
    if (!m_hasScenes)
        return std::string();
    const std::string uniqueId = DecodeRequestText(GetQueryValue(path, "uid"));
    const std::string value = GetQueryValue(path, "value");
    const std::string transportAction = DecodeRequestText(GetQueryValue(path, "transportAction"));
    static const char* const kStatusOk = "{\"Status\":\"OK\"}";
    if (!transportAction.empty()) {
        if (transportAction == "play")
            m_transportActions.PushBack(kTransportPlay);
        else if (transportAction == "pause")
            m_transportActions.PushBack(kTransportPause);
        else if (transportAction == "rewind")
            m_transportActions.PushBack(kTransportRewind);
        return kStatusOk;
    }
    if (!uniqueId.empty()) {
        if (!value.empty())
            m_pendingValues.PushBack(PendingValue{uniqueId, DecodeRequestText(value)});
        return kStatusOk;
    }
    return m_controlList;
}

int32_t WebGui::TakeTransportAction()
{
    WebGuiLock lock(GetThread());
    const uint32_t count = m_transportActions.GetCount();
    const int32_t action = count > 0 ? *m_transportActions.At(count - 1) : 0;
    m_transportActions.Clear();
    return action;
}

bool WebGui::HasPendingValues()
{
    WebGuiLock lock(GetThread());
    return m_pendingValues.GetCount() > 0;
}

bool WebGui::HasTransportAction()
{
    WebGuiLock lock(GetThread());
    return m_transportActions.GetCount() > 0;
}

// ---- the main thread ------------------------------------------------------------------------------------

void WebGui::ApplyPendingValues()
{
    {
        WebGuiLock lock(GetThread());
        for (uint32_t d = 0; d < Document::GetNumDocuments(); ++d) {
            Document* document = Document::GetDocument(d);
            if (!document)
                continue;
            for (uint32_t i = 0; i < m_pendingValues.GetCount(); ++i) {
                const PendingValue& pending = *m_pendingValues.At(i);
                const uint32_t index = document->FindExposedPropertyIndex(pending.m_uniqueId);
                if (index == Document::kExposedPropertyNotFound)
                    continue;
                std::string text = pending.m_value;
                if (document->GetExposedPropertyKind(index) == kPropertyString)
                    EncodeWideString(text, Core::g_wideStringConverter.FromBytes(pending.m_value));
                // The page sets values at source rank 1: resource positions count from 1.
                document->SetExposedPropertyString(index, text.c_str(), 1, nullptr, nullptr);
            }
        }
        m_pendingValues.Clear();
    }
    UpdateControlList();
}

void WebGui::UpdateControlList()
{
    const Document* document = Document::GetCurrent();
    const bool hasScenes = document && document->GetNumScenes() > 0;
    std::string list = hasScenes ? BuildControlList() : std::string();
    WebGuiLock lock(GetThread());
    m_hasScenes = hasScenes;
    m_controlList.swap(list);
}

std::string WebGui::BuildControlList()
{
    const Document* document = Document::GetCurrent();
    nlohmann::ordered_json controls = nlohmann::ordered_json::array();
    const uint32_t count = document->GetNumExposedProperties();
    // The layer selectors first, listing the first scene's layers.
    for (uint32_t i = 0; i < count; ++i) {
        const Document::BaseExposedProperty* entry = document->GetExposedProperty(i);
        if (!entry || entry->GetKind() != 1)
            continue;
        nlohmann::ordered_json control = NamedControl(*entry);
        control["type"] = "Enum";
        char value[Document::kExposedStringSize] = {};
        document->GetExposedPropertyString(i, value);
        control["value"] = value;
        const Scene* scene = document->GetScene(0);
        if (scene && scene->GetNumLayers() > 0) {
            nlohmann::ordered_json names = nlohmann::ordered_json::array();
            for (uint32_t k = 0; k < scene->GetNumLayers(); ++k) {
                const Layer* layer = scene->GetLayer(k);
                names.push_back(layer ? layer->GetName() : std::string());
            }
            control["enums"] = names;
        }
        controls.push_back(std::move(control));
    }
    for (uint32_t i = 0; i < count; ++i) {
        const Document::BaseExposedProperty* base = document->GetExposedProperty(i);
        if (!base || base->GetKind() != 0)
            continue;
        const auto* entry = static_cast<const Document::ExposedProperty*>(base);
        if (entry->m_bindings.empty())
            continue;
        Property* property = entry->m_bindings.front().m_property;
        nlohmann::ordered_json control = NamedControl(*entry);
        switch (property->GetPropertyType()) {
        case kPropertyNumber:
            DescribeNumber(*document, i, *entry, property, control);
            break;
        case kPropertyResource:
            DescribeResource(*document, property, control);
            break;
        case kPropertyString:
            control["type"] = "String";
            control["value"] = TextToUtf8(property);
            break;
        default:
            break;
        }
        controls.push_back(std::move(control));
    }
    nlohmann::ordered_json answer;
    if (!document->GetFileName().empty())
        answer["projectFilename"] = document->GetFileName();
    answer["protocolVersion"] = "100";
    answer["transportEnabled"] = "true";
    answer["controls"] = std::move(controls);
    // Texts that are not valid UTF-8 (names from old projects) are replaced, never thrown.
    return answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace Orvane::FXBase
