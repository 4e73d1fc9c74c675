// The web control page: the input is one or two request paths with their queries (split at
// the first line feed), asked of a page over a small document loaded afresh for each input.
// Each path goes to both request handlers, the file lookup and the JSON answer, without a
// listening socket; then the main thread's side runs: the queued values are applied to the
// document, the transport action is taken, and the rebuilt control list is asked for again.
// The target accepts the input when the requests queued a value or a transport action.
#include "fuzz/FuzzTarget.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Application/ProjectLoad.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Resource/Resource.h"
#include "app/WebGui.h"
#include "fuzz/PlayerFactories.h"

#include <cstring>
#include <string>
#include <utility>

namespace WebGuiFuzz {

// Two layers (so the layer selector lists both). A node of a type the player does not make
// keeps its stored properties: a number, a three-channel number, a text and a resource link,
// each exposed, the number under one id in both layers. A "Transform From Vertex" node brings
// the answers of a real node: drop-down lists, an integer range and a resource link that
// accepts object resources.
const std::string& Project()
{
    static const std::string text =
        "<Orvane version=\"1\" timeBase=\"100\">\r\n"
        "<Scene name=\"Main\" id=\"1\">\r\n"
        "<Layer name=\"Stage\" guid=\"layer-a\">\r\n"
        "<Effect classId=\"960B2100-3FF2-417F-B0C4-F2AE197D9AE2\" name=\"Values\" guid=\"node-1\">\r\n"
        "<PropertyManager>\r\n"
        "<GRP name=\"Look\">\r\n"
        "<PRP name=\"Amount\" propertyType=\"1\" value=\"0.5\">\r\n"
        "<ExposedParameterSettings isExported=\"1\" name=\"Amount\" groupName=\"Look\" uniqueId=\"amount\"/>\r\n"
        "</PRP>\r\n"
        "<PRP name=\"Tint\" propertyType=\"1\" value=\"0.5,0.25,1\">\r\n"
        "<ExposedParameterSettings isExported=\"1\" name=\"Tint\" groupName=\"Look\" uniqueId=\"tint\"/>\r\n"
        "</PRP>\r\n"
        "<PRP name=\"Caption\" propertyType=\"0\" value=\"Hello\">\r\n"
        "<ExposedParameterSettings isExported=\"1\" name=\"Caption\" groupName=\"Look\" uniqueId=\"caption\"/>\r\n"
        "</PRP>\r\n"
        "<PRP name=\"Clip\" propertyType=\"2\" value=\"0\">\r\n"
        "<ExposedParameterSettings isExported=\"1\" name=\"Clip\" groupName=\"Look\" uniqueId=\"clip\"/>\r\n"
        "</PRP>\r\n"
        "</GRP>\r\n"
        "</PropertyManager>\r\n"
        "</Effect>\r\n"
        "<Effect classId=\"BD335844-FB49-49cb-902D-69D8F51CA790\" name=\"Follow\" guid=\"node-2\">\r\n"
        "<PropertyManager>\r\n"
        "<GRP name=\"Attributes\">\r\n"
        "<PRP name=\"Object\" propertyType=\"2\" value=\"0\">\r\n"
        "<ExposedParameterSettings isExported=\"1\" name=\"Object\" groupName=\"Follow\" uniqueId=\"object\"/>\r\n"
        "</PRP>\r\n"
        "<PRP name=\"Layer Index\" propertyType=\"1\" value=\"1\">\r\n"
        "<ExposedParameterSettings isExported=\"1\" name=\"Layer Index\" groupName=\"Follow\" uniqueId=\"layer index\"/>\r\n"
        "</PRP>\r\n"
        "<PRP name=\"Mode\" propertyType=\"1\" value=\"0\">\r\n"
        "<ExposedParameterSettings isExported=\"1\" name=\"Mode\" groupName=\"Follow\" uniqueId=\"mode\"/>\r\n"
        "</PRP>\r\n"
        "<PRP name=\"Vertex\" propertyType=\"1\" value=\"0\">\r\n"
        "<ExposedParameterSettings isExported=\"1\" name=\"Vertex\" groupName=\"Follow\" uniqueId=\"vertex\"/>\r\n"
        "</PRP>\r\n"
        "</GRP>\r\n"
        "</PropertyManager>\r\n"
        "</Effect>\r\n"
        "</Layer>\r\n"
        "<Layer name=\"Back\" guid=\"layer-b\">\r\n"
        "<Effect classId=\"960B2100-3FF2-417F-B0C4-F2AE197D9AE2\" name=\"More\" guid=\"node-3\">\r\n"
        "<PropertyManager>\r\n"
        "<GRP name=\"Look\">\r\n"
        "<PRP name=\"Amount\" propertyType=\"1\" value=\"2\">\r\n"
        "<ExposedParameterSettings isExported=\"1\" name=\"Amount\" groupName=\"Look\" uniqueId=\"amount\"/>\r\n"
        "</PRP>\r\n"
        "</GRP>\r\n"
        "</PropertyManager>\r\n"
        "</Effect>\r\n"
        "</Layer>\r\n"
        "</Scene>\r\n"
        "</Orvane>\r\n";
    return text;
}

// A resource known by its class id and file name alone: what the page lists of resources.
class NamedResource : public Orvane::FXBase::Resource {
public:
    NamedResource(const char* typeId, std::string name) : m_typeId(typeId), m_name(std::move(name)) {}
    const char* GetTypeId() const override { return m_typeId; }
    std::string GetName() const override { return m_name; }

protected:
    ~NamedResource() override = default;

private:
    const char* m_typeId;
    std::string m_name;
};

void AddResource(Orvane::FXBase::Document& document, const char* typeId, uint32_t id, const std::string& name)
{
    auto* resource = new NamedResource(typeId, name);
    resource->SetId(id);
    document.GetResourceManager()->AddResource(resource);
    resource->Release();
}

// The page with its request handlers in reach: the server calls them on its connection
// threads; here the one thread asks them directly.
class Page : public Orvane::FXBase::WebGui {
public:
    using WebGui::GetFile;
    using WebGui::GetJson;
};

void Ask(Page& page, const std::string& path)
{
    const char* body = nullptr;
    size_t size = 0;
    std::string contentType;
    if (page.GetFile(&body, &size, &contentType, path) && body && size > 0) {
        // Touch both ends of the served body, as the server's copy does.
        volatile char ends = static_cast<char>(body[0] ^ body[size - 1]);
        (void)ends;
    }
    page.GetJson(path);
}

} // namespace WebGuiFuzz

ORVANE_FUZZ_TARGET(web_gui)
{
    constexpr const char* kObjectClass = "54E76DCB-6A9D-4835-B70E-E8C0F8C47DDA";
    Orvane::Fuzz::UsePlayerFactories();
    Orvane::FXBase::Document document;
    if (!document.Initialise())
        return false;
    const std::string& project = WebGuiFuzz::Project();
    if (!Orvane::FXBase::LoadProject(&document, project.data(), project.size())) {
        Orvane::FXBase::Document::SetCurrent(nullptr);
        return false;
    }
    WebGuiFuzz::AddResource(document, kObjectClass, 5, "C:\\media\\ring.lwo");
    WebGuiFuzz::AddResource(document, "D0A4CD06-9DB6-4a28-BF94-810233742698", 6, "C:\\media\\a.png");
    WebGuiFuzz::AddResource(document, kObjectClass, 7, "C:\\media\\cube.lwo");
    document.UpdateExposedProperties();
    Orvane::FXBase::Document::SetCurrent(&document);

    bool accepted = false;
    {
        WebGuiFuzz::Page page;
        const uint8_t* split = size ? static_cast<const uint8_t*>(std::memchr(data, '\n', size)) : nullptr;
        const size_t firstSize = split ? static_cast<size_t>(split - data) : size;
        WebGuiFuzz::Ask(page, std::string(reinterpret_cast<const char*>(data), firstSize));
        if (split)
            WebGuiFuzz::Ask(page, std::string(reinterpret_cast<const char*>(split + 1), size - firstSize - 1));
        accepted = page.HasPendingValues() || page.HasTransportAction();
        page.ApplyPendingValues();
        page.TakeTransportAction();
        // The list rebuilt from the values applied.
        page.GetJson("/control");
    }
    Orvane::FXBase::Document::SetCurrent(nullptr);
    return accepted;
}
