// The web control page: its files, the values and transport actions it queues, the control
// list it answers with, and how queued values reach the document. HTTP requests go to a
// page listening on the loopback address only, on a free port, for the test's duration.
#include "Core/Renderer/PNGFile.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/ExposedProperties.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Property/PropertyString.h"
#include "FXBase/Resource/Resource.h"
#include "app/WebGui.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Orvane::FXBase::WebGuiTests {
namespace {

constexpr const char* kImageClass = "D0A4CD06-9DB6-4a28-BF94-810233742698";
constexpr const char* kTableClass = "0A1B2C3D-0000-4000-8000-0000000000C1";

// ---- a small HTTP client -------------------------------------------------------------------------------

int FreeLoopbackPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

struct HttpAnswer {
    std::string head;
    std::string body;
};

// One HTTP/1.0 GET to 127.0.0.1, retried while the server is not listening yet.
HttpAnswer Get(int port, const std::string& target)
{
    for (int attempt = 0; attempt < 300; ++attempt) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            close(s);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const std::string request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        (void)!write(s, request.data(), request.size());
        std::string response;
        char buffer[65536];
        ssize_t n;
        while ((n = read(s, buffer, sizeof(buffer))) > 0)
            response.append(buffer, static_cast<size_t>(n));
        close(s);
        const size_t split = response.find("\r\n\r\n");
        if (split == std::string::npos)
            return {response, std::string()};
        return {response.substr(0, split), response.substr(split + 4)};
    }
    return {};
}

bool HasContentType(const HttpAnswer& answer, const std::string& type)
{
    return answer.head.find("Content-Type: " + type) != std::string::npos;
}

// ---- a test document -----------------------------------------------------------------------------------

// A node whose answers about its properties the test sets; it records each value it is told
// of as text.
class PageNode : public Effect {
public:
    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }

    std::map<const Property*, int32_t> m_widgets;
    std::map<const Property*, std::pair<float, float>> m_ranges;
    std::vector<std::string> m_options;
    std::vector<std::string> m_changes;
    Resource* m_resource = nullptr;

    bool GetPropertyInfo(PropertyInfoRequest& request) override
    {
        const Property* property = request.m_property;
        switch (request.m_infoType) {
        case kInfoWidget:
            if (!m_widgets.count(property))
                break;
            request.m_widget = m_widgets[property];
            return true;
        case kInfoRange:
            if (!m_ranges.count(property))
                return false;
            request.m_rangeMin = m_ranges[property].first;
            request.m_rangeMax = m_ranges[property].second;
            return true;
        case kInfoOptions:
            for (size_t i = 0; i < m_options.size(); ++i)
                request.m_options.Add(PropertyOption(static_cast<int32_t>(i), m_options[i]));
            return true;
        case kInfoResourceTypes:
            if (property->GetPropertyType() != kPropertyResource)
                break;
            request.m_resourceClassIds.Clear();
            request.m_resourceClassIds.PushBack(kImageClass);
            return true;
        default:
            break;
        }
        return Effect::GetPropertyInfo(request);
    }
    void OnPropertyChanged(Property* property) override
    {
        m_changes.push_back(property->GetValueString());
        Effect::OnPropertyChanged(property);
    }

protected:
    ~PageNode() override = default;
};

class NamedResource : public Resource {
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

void Expose(Property* property, const std::string& id, const std::string& name)
{
    property->SetExportedName(name);
    property->SetExportedGroupName("Look");
    property->SetUniqueId(id);
    property->SetExported(true);
}

// The current document: one scene with the layers "First" and "Second"; the first holds a
// node with one exposed property of every kind the page lists.
class WebGuiTest : public ::testing::Test {
protected:
    WebGuiTest()
    {
        m_previous = Document::GetCurrent();
        m_document = std::make_unique<Document>();
        auto* scene = new Scene();
        for (const char* name : {"First", "Second"}) {
            auto* layer = new Layer();
            layer->SetName(name);
            layer->GenerateGuid();
            scene->AddLayer(layer);
            m_layers.push_back(layer);
        }
        m_document->AddScene(scene);
        scene->Release();
        m_node = new PageNode();
        m_node->SetName("Node");
        m_node->GenerateGuid();
        m_layers[0]->AddNode(m_node);
        m_node->Release();

        m_ranged = m_node->AddPropertyFloat("Values", "ranged", "0.5", m_floats);
        Expose(m_ranged, "ranged", "Ranged");
        m_node->m_ranges[m_ranged] = {-2.0f, 5.0f};
        Expose(m_node->AddPropertyFloat("Values", "plain", "0.25", m_floats + 1), "plain", "Plain");
        Expose(m_node->AddPropertyInt("Values", "count", "7", m_ints), "count", "Count");
        PropertyNumber* tint = m_node->AddPropertyFloat("Values", "tint", "0.5,0.25,1", m_floats + 4);
        Expose(tint, "tint", "Tint");
        m_node->m_widgets[tint] = kWidgetColourPicker;
        PropertyNumber* mode = m_node->AddPropertyInt("Values", "mode", "1", m_ints + 1);
        Expose(mode, "mode", "Mode");
        m_node->m_widgets[mode] = kWidgetDropDown;
        m_node->m_options = {"Off", "On", "Auto"};
        m_clip = m_node->AddPropertyResource("Values", "clip", "0", &m_node->m_resource);
        Expose(m_clip, "clip", "Clip");
        // "Hé" as a property stores it: marked, four hex digits per UTF-16 unit.
        m_caption = m_node->AddPropertyString("Values", "caption", "", &m_text);
        m_caption->SetValueString("\xFE" "004800e9");
        Expose(m_caption, "caption", "Caption");
        Expose(m_node->AddPropertyFloat("Values", "quoted", "0", m_floats + 8), "a b", "Say \"hi\"");

        AddResource(kImageClass, 5, "C:\\media\\a.png");
        AddResource(kTableClass, 6, "C:\\media\\table.csv");
        AddResource(kImageClass, 7, "C:\\media\\b.png");
        m_document->UpdateExposedProperties();
    }
    ~WebGuiTest() override
    {
        m_document.reset();
        Document::SetCurrent(m_previous);
    }

    void AddResource(const char* typeId, uint32_t id, const std::string& name)
    {
        auto* resource = new NamedResource(typeId, name);
        resource->SetId(id);
        m_document->GetResourceManager()->AddResource(resource);
        resource->Release();
    }

    // Starts the page on a free loopback port and answers the port.
    int StartPage(WebGui& page)
    {
        page.SetBindAddress("127.0.0.1");
        const int port = FreeLoopbackPort();
        EXPECT_TRUE(page.Start(port));
        return port;
    }

    static std::string Ask(WebGui& page, const std::string& path) { return page.HandleRequest({path}).body; }

    Document* m_previous = nullptr;
    std::unique_ptr<Document> m_document;
    std::vector<Layer*> m_layers;
    PageNode* m_node = nullptr;
    PropertyNumber* m_ranged = nullptr;
    PropertyResource* m_clip = nullptr;
    PropertyString* m_caption = nullptr;
    float m_floats[16] = {};
    int32_t m_ints[4] = {};
    std::string m_text;
};

// ---- files ----------------------------------------------------------------------------------------------

TEST_F(WebGuiTest, ServesThePageFilesByExactPath)
{
    WebGui page;
    const int port = StartPage(page);

    const HttpAnswer index = Get(port, "/index.html?x=1");
    EXPECT_TRUE(HasContentType(index, "text/html")) << index.head;
    EXPECT_EQ(index.body.compare(0, 3, "\xEF\xBB\xBF"), 0);
    EXPECT_NE(index.body.find("gui.js\"></script>\r\n"), std::string::npos);
    EXPECT_EQ(index.body.find("\n\n"), std::string::npos);
    EXPECT_EQ(Get(port, "/").body, index.body);

    // Case counts: this is no page file, so the control list answers.
    const HttpAnswer capital = Get(port, "/Index.html");
    EXPECT_TRUE(HasContentType(capital, "application/json")) << capital.head;
    EXPECT_EQ(nlohmann::json::parse(capital.body).at("protocolVersion"), "100");

    const HttpAnswer wheel = Get(port, "/colorwheel.png");
    EXPECT_TRUE(HasContentType(wheel, "image/png")) << wheel.head;
    ASSERT_GT(wheel.body.size(), 33u);
    EXPECT_EQ(wheel.body.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    // IHDR: 2048 x 2048, 8 bits, RGBA; and the file ends with its IEND chunk.
    EXPECT_EQ(wheel.body.substr(12, 14), std::string("IHDR\0\0\x08\0\0\0\x08\0\x08\x06", 14));
    EXPECT_EQ(wheel.body.substr(wheel.body.size() - 8, 4), "IEND");

    std::ifstream jqueryFile("/usr/share/javascript/jquery/jquery.min.js", std::ios::binary);
    const std::string jquery((std::istreambuf_iterator<char>(jqueryFile)), std::istreambuf_iterator<char>());
    const HttpAnswer script = Get(port, "/jquery-1.7.1.min.js");
    EXPECT_TRUE(HasContentType(script, "application/x-javascript")) << script.head;
    EXPECT_FALSE(jquery.empty());
    EXPECT_EQ(script.body, jquery);

    struct FileCase {
        const char* path;
        const char* type;
        const char* contains;
    };
    const FileCase files[] = {{"/gui.css", "text/css", "600px"},
                              {"/gui.js", "application/x-javascript", "Unable to instance '"},
                              {"/oo.js", "application/x-javascript", "_super"},
                              {"/misc.js", "application/x-javascript", "hsvToRgb"}};
    for (const FileCase& file : files) {
        SCOPED_TRACE(file.path);
        const HttpAnswer answer = Get(port, file.path);
        EXPECT_TRUE(HasContentType(answer, file.type)) << answer.head;
        EXPECT_NE(answer.body.find(file.contains), std::string::npos);
        EXPECT_NE(answer.body.find("\r\n"), std::string::npos);
    }
    // The style sheet brings no outside font.
    EXPECT_EQ(Get(port, "/gui.css").body.find("@import"), std::string::npos);
    EXPECT_TRUE(page.Stop());
}

TEST(WebGuiFiles, ColourWheelDecodes)
{
    WebGui page;
    const Core::WebResponse wheel = page.HandleRequest({"/colorwheel.png"});
    ASSERT_EQ(wheel.contentType, "image/png");
    Core::PNGFile png;
    ASSERT_TRUE(png.Decode(wheel.body.data(), wheel.body.size()));
    ASSERT_EQ(png.GetWidth(), 2048u);
    ASSERT_EQ(png.GetHeight(), 2048u);
    ASSERT_EQ(png.GetChannels(), 4u);
    const auto pixel = [&png](uint32_t x, uint32_t y) {
        const uint8_t* p = png.GetPixels() + (static_cast<size_t>(y) * 2048 + x) * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // White in the centre, full hues at the rim (red right, green and blue a third of a turn
    // apart counter-clockwise), transparent outside the disc.
    EXPECT_EQ(pixel(1024, 1024), (std::vector<int>{255, 255, 255, 255}));
    const std::vector<int> red = pixel(2040, 1023);
    EXPECT_EQ(red[0], 255);
    EXPECT_LT(red[1], 8);
    EXPECT_LT(red[2], 8);
    EXPECT_EQ(red[3], 255);
    const std::vector<int> green = pixel(1024 - 508, 1024 - 880);
    EXPECT_LT(green[0], 8);
    EXPECT_GT(green[1], 247);
    EXPECT_LT(green[2], 8);
    const std::vector<int> blue = pixel(1024 - 508, 1024 + 880);
    EXPECT_LT(blue[0], 8);
    EXPECT_LT(blue[1], 8);
    EXPECT_GT(blue[2], 247);
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(2047, 2047)[3], 0);
}

// ---- queued values and actions --------------------------------------------------------------------------

TEST_F(WebGuiTest, QueuesValuesAndTransportActions)
{
    WebGui page;
    const int port = StartPage(page);
    const std::string ok = "{\"Status\":\"OK\"}";

    // A value without its parameter queues nothing.
    EXPECT_EQ(Get(port, "/control?uid=plain").body, ok);
    EXPECT_FALSE(page.HasPendingValues());

    EXPECT_EQ(Get(port, "/control?uid=a%20b&value=1%2c2").body, ok);
    EXPECT_TRUE(page.HasPendingValues());
    page.ApplyPendingValues();
    EXPECT_FALSE(page.HasPendingValues());
    // The entry "a b" took "1, 2": both channels set.
    const auto* quoted = static_cast<const PropertyNumber*>(
        static_cast<Document::ExposedProperty*>(m_document->FindExposedProperty("a b"))->m_bindings[0].m_property);
    ASSERT_EQ(quoted->GetNumChannels(), 2u);
    EXPECT_EQ(quoted->GetValue(0), 1.0f);
    EXPECT_EQ(quoted->GetValue(1), 2.0f);

    struct ActionCase {
        const char* word;
        int32_t queued;
    };
    const ActionCase actions[] = {{"play", 1}, {"pause", 2}, {"rewind", 3}, {"stop", 0}, {"Play", 0}};
    for (const ActionCase& action : actions) {
        SCOPED_TRACE(action.word);
        EXPECT_EQ(Get(port, std::string("/control?transportAction=") + action.word).body, ok);
        EXPECT_EQ(page.HasTransportAction(), action.queued != 0);
        EXPECT_EQ(page.TakeTransportAction(), action.queued);
        EXPECT_FALSE(page.HasTransportAction());
    }
    // The last of several actions is taken, and the list empties.
    Get(port, "/control?transportAction=play");
    Get(port, "/control?transportAction=rewind");
    Get(port, "/control?transportAction=pause");
    EXPECT_EQ(page.TakeTransportAction(), WebGui::kTransportPause);
    EXPECT_EQ(page.TakeTransportAction(), 0);
    EXPECT_TRUE(page.Stop());
}

TEST(WebGuiQuery, ParametersAndDecoding)
{
    EXPECT_EQ(WebGui::GetQueryValue("/control?uid=x&value=3", "uid"), "x");
    EXPECT_EQ(WebGui::GetQueryValue("/control?uid=x&value=3", "value"), "3");
    EXPECT_EQ(WebGui::GetQueryValue("/control?uid=x", "value"), "");
    EXPECT_EQ(WebGui::GetQueryValue("/control?uid=", "uid"), "");
    EXPECT_EQ(WebGui::DecodeRequestText("a%20b%2cc%2C%41"), "a b, c%2C%41");
    // Decoded in order: the space first, so "%2%20c" does not become a comma.
    EXPECT_EQ(WebGui::DecodeRequestText("%2%20c"), "%2 c");
}

TEST_F(WebGuiTest, AppliesValuesInOrderWithTextEncoding)
{
    WebGui page;
    Ask(page, "/control?uid=plain&value=0.2");
    Ask(page, "/control?uid=plain&value=0.7");
    Ask(page, "/control?uid=unknown&value=1");
    Ask(page, "/control?uid=caption&value=Gr\xC3\xBC\xC3\x9F%20dich");
    Ask(page, "/control?uid=clip&value=1");
    EXPECT_TRUE(page.HasPendingValues());
    m_node->m_changes.clear();
    page.ApplyPendingValues();
    EXPECT_FALSE(page.HasPendingValues());
    ASSERT_GE(m_node->m_changes.size(), 3u);
    EXPECT_EQ(m_node->m_changes[0], "0.200000");
    EXPECT_EQ(m_node->m_changes[1], "0.700000");
    // Text above 127 reaches the property in the marked form; "Grüß dich".
    EXPECT_EQ(m_caption->GetValueString(), "\xFE" "0047007200fc00df00200064006900630068");
    // The page counts resources from 1: the first image.
    EXPECT_EQ(m_clip->GetResourceId(), 5u);
    // Applying rebuilt the list the page answers with.
    const nlohmann::json list = nlohmann::json::parse(Ask(page, "/control"));
    for (const nlohmann::json& control : list.at("controls")) {
        if (control.at("uniqueId") == "plain") {
            EXPECT_EQ(control.at("value"), "0.69999999");
        } else if (control.at("uniqueId") == "caption") {
            EXPECT_EQ(control.at("value"), "Gr\xC3\xBC\xC3\x9F dich");
        }
    }
}

// ---- the control list -------------------------------------------------------------------------------------

TEST_F(WebGuiTest, ControlListDescribesEveryEntryKind)
{
    m_clip->SetValueString("7");
    m_document->SetFileName("show.orv");
    WebGui page;
    const int port = StartPage(page);
    const HttpAnswer answer = Get(port, "/control");
    EXPECT_TRUE(HasContentType(answer, "application/json"));
    const nlohmann::json list = nlohmann::json::parse(answer.body);
    EXPECT_EQ(list.at("projectFilename"), "show.orv");
    EXPECT_EQ(list.at("protocolVersion"), "100");
    EXPECT_EQ(list.at("transportEnabled"), "true");

    using Json = nlohmann::json;
    const Json expected = Json::array({
        {{"uniqueId", "layerlayerlayer"}, {"name", "Vantrel Layer"}, {"groupName", ""}, {"type", "Enum"},
         {"value", "0"}, {"enums", {"First", "Second"}}},
        {{"uniqueId", "ranged"}, {"name", "Ranged"}, {"groupName", "Look"}, {"type", "Float"},
         {"value", "0.50000000"}, {"min", -2.0}, {"max", 5.0}},
        {{"uniqueId", "plain"}, {"name", "Plain"}, {"groupName", "Look"}, {"type", "Float"},
         {"value", "0.25000000"}, {"min", 0.0}, {"max", 1.0}},
        {{"uniqueId", "count"}, {"name", "Count"}, {"groupName", "Look"}, {"type", "Int"}, {"value", "7"}},
        {{"uniqueId", "tint"}, {"name", "Tint"}, {"groupName", "Look"}, {"type", "Color"},
         {"value", "0.50000000,0.25000000,1.00000000"}},
        {{"uniqueId", "mode"}, {"name", "Mode"}, {"groupName", "Look"}, {"type", "Enum"}, {"value", "1"},
         {"enums", {"Off", "On", "Auto"}}},
        {{"uniqueId", "clip"}, {"name", "Clip"}, {"groupName", "Look"}, {"type", "Enum"}, {"value", "2"},
         {"enums", {"None", "a.png", "b.png"}}},
        {{"uniqueId", "caption"}, {"name", "Caption"}, {"groupName", "Look"}, {"type", "String"},
         {"value", "H\xC3\xA9"}},
        {{"uniqueId", "a b"}, {"name", "Say \"hi\""}, {"groupName", "Look"}, {"type", "Float"},
         {"value", "0.00000000"}, {"min", 0.0}, {"max", 1.0}},
    });
    const Json& controls = list.at("controls");
    ASSERT_EQ(controls.size(), expected.size()) << controls.dump(1);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(controls[i], expected[i]) << i;
    // Members keep the page's order, and "min" and "max" are numbers.
    EXPECT_EQ(nlohmann::ordered_json::parse(answer.body).at("controls")[1].begin().key(), "uniqueId");
    EXPECT_TRUE(controls[1].at("min").is_number());

    // Without a held resource the link's value is 0; without a file name the member is gone.
    m_clip->SetValueString("0");
    m_document->SetFileName("");
    page.UpdateControlList();
    const nlohmann::json again = nlohmann::json::parse(Get(port, "/Index.html").body);
    EXPECT_FALSE(again.contains("projectFilename"));
    EXPECT_EQ(again.at("controls")[6].at("value"), "0");
    EXPECT_TRUE(page.Stop());
}

TEST(WebGuiEmpty, DocumentWithoutScenesAnswersEmptyBodies)
{
    Document* previous = Document::GetCurrent();
    {
        Document document;
        WebGui page;
        for (const char* path : {"/control", "/Index.html", "/control?uid=x&value=1",
                                 "/control?transportAction=play"}) {
            SCOPED_TRACE(path);
            const Core::WebResponse answer = page.HandleRequest({path});
            EXPECT_EQ(answer.contentType, "application/json");
            EXPECT_EQ(answer.body, "");
        }
        EXPECT_FALSE(page.HasPendingValues());
        EXPECT_FALSE(page.HasTransportAction());
        // Files are still served.
        EXPECT_EQ(page.HandleRequest({"/gui.css"}).contentType, "text/css");
    }
    {
        // No document at all.
        Document::SetCurrent(nullptr);
        WebGui page;
        EXPECT_EQ(page.HandleRequest({"/control"}).body, "");
    }
    Document::SetCurrent(previous);
}

} // namespace
} // namespace Orvane::FXBase::WebGuiTests
