#include "StartupTestUtil.h"

#include "Core/System/ZipUtils.h"
#include "Core/System/Window.h"
#include "FXBase/Application/BaseInputEvent.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Application/MouseEvent.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Resource/CSVResource.h"

#include <fstream>
#include <sstream>
#include <iterator>

namespace Orvane::FXApplication::Testing {

namespace {

constexpr const char* kCsvImporter = "6B320F1F-48BB-4214-99B5-FF01DEDA59BA";

void RecordInput(const FXBase::Event* event)
{
    std::ostringstream text;
    switch (event->GetType()) {
    case FXBase::kEventKeyboard:
        text << "key " << static_cast<const FXBase::KeyboardEvent*>(event)->m_key;
        break;
    case FXBase::kEventMouse: {
        const auto* mouse = static_cast<const FXBase::MouseEvent*>(event);
        text << "mouse " << mouse->m_x << " " << mouse->m_y << " " << mouse->m_buttons[0] << " " << mouse->m_buttons[1]
             << " " << mouse->m_wheel << " " << mouse->m_pixelX << " " << mouse->m_pixelY << " " << mouse->m_dx << " "
             << mouse->m_dy;
        break;
    }
    case FXBase::kEventTouch: {
        const auto* touch = static_cast<const FXBase::WindowsTouchEvent*>(event);
        text << "touch " << touch->m_viewportWidth << " " << touch->m_viewportHeight << " " << touch->m_modifiers;
        break;
    }
    case FXBase::kEventTime:
        text << "time " << event->GetTime();
        break;
    case FXBase::kEventState:
        text << "state " << static_cast<const FXBase::StateEvent*>(event)->m_state;
        break;
    default:
        return;
    }
    TestClient::s_inputEvents.push_back(text.str());
}

class LayerEventNode : public FXBase::Effect {
public:
    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }
    void OnEvent(FXBase::Event* event) override
    {
        if (event && event->GetType() == FXBase::kEventLayerChange) {
            auto* change = static_cast<FXBase::LayerChangeEvent*>(event);
            const std::string layer = change->m_layer ? change->m_layer->GetName() : "<none>";
            TestClient::s_layerEvents.push_back(GetName() + ":" + layer);
        }
        if (event && GetName() == "A-rec")
            RecordInput(event);
        FXBase::Effect::OnEvent(event);
    }
};

std::string Node(const std::string& classId, const std::string& name, const std::string& guid,
                 const std::string& children = "")
{
    std::string text = "<Effect classId=\"" + classId + "\" name=\"" + name + "\" guid=\"" + guid + "\" >\n";
    text += "\t<Time>\n\t<Segment start=\"0\" end=\"300\" uid=\"1\" />\n\t</Time>\n";
    if (!children.empty())
        text += "\t<CLS>\n\t\t<ChildLink guid=\"" + children + "\" subNodeId=\"\"/>\n\t</CLS>\n";
    return text + "</Effect>\n";
}

} // namespace

std::vector<std::string> TestClient::s_layerEvents;
std::vector<std::string> TestClient::s_inputEvents;

std::string MakeProject(const ProjectOptions& options)
{
    std::string text = "<Orvane version=\"1\" isCompiledProject=\"0\" build=\"\" timeBase=\"100\" >\n\t<Settings>\n";
    text += "\t\t<Title value=\"" + options.title + "\"/>\n";
    text += "\t\t<EndBehavior value=\"0\"/>\n";
    text += std::string("\t\t<FadeLoader value=\"") + (options.fadeLoader ? "1" : "0") + "\"/>\n";
    text += "\t\t<PluginName value=\"" + options.pluginName + "\"/>\n";
    if (!options.shaderCombinations.empty())
        text += "\t\t<ShaderCombinations entries=\"" + options.shaderCombinations + "\"/>\n";
    text += "\t</Settings>\n";
    text += "\t<ResourceManager numResources=\"1\">\n\t\t<Resource id=\"7\" classId=\"" + std::string(kCsvImporter) +
            "\" reflectChanges=\"0\" >\n\t<PropertyManager>\n\t\t<GRP name=\"\" expand=\"0\">\n"
            "\t\t\t<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"" +
            options.tableFile + "\">\n\t\t\t</PRP>\n\t\t</GRP>\n\t</PropertyManager>\n\t\t</Resource>\n"
            "\t</ResourceManager>\n";
    int guid = 0;
    for (size_t s = 0; s < options.scenes.size(); ++s) {
        text += "\t<Scene name=\"Scene" + std::to_string(s) + "\" progress=\"0\" id=\"" + std::to_string(s + 1) +
                "\">\n";
        for (const std::string& layer : options.scenes[s]) {
            text += "\t\t<Layer name=\"" + layer + "\" visible=\"1\" guid=\"layer-" + layer + "\">\n";
            text += "\t<Time>\n\t<Segment start=\"0\" end=\"" + std::to_string(200 + 100 * s) +
                    "\" uid=\"1\" />\n\t</Time>\n";
            const std::string id = std::to_string(++guid);
            text += Node(kLayerEventNode, layer + "-rec", "rec-" + id);
            if (s == 0 && layer == options.scenes[0].front()) {
                text += Node(kLayerEventNode, "Parent", "parent-" + id, "child-" + id);
                text += Node(kLayerEventNode, "Child", "child-" + id);
            }
            text += "\t\t</Layer>\n";
        }
        text += "\t</Scene>\n";
    }
    return text + "</Orvane>\n";
}

bool WriteArchive(const std::string& path, const std::string& password, const std::string& script,
                  const std::vector<ArchiveEntry>& extra)
{
    if (!Core::ZipUtils::CreateZipFile(path))
        return false;
    Core::ZipUtils::ZipFile* handle = nullptr;
    if (!Core::ZipUtils::OpenZipFileForWriting(path, &handle, true))
        return false;
    handle->SetPassword(password);
    bool ok = Core::ZipUtils::AddDataToZip(handle, script.data(), script.size() + 1, "Orvane.script");
    for (const ArchiveEntry& entry : extra)
        ok = ok && Core::ZipUtils::AddDataToZip(handle, entry.data.data(), entry.data.size(), entry.name);
    delete handle; // writes the directory
    return ok;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream file(path, std::ios::binary);
    file << data;
    return file.good();
}

// ---- draw context and device ---------------------------------------------------------------------

RecordingDrawContext::~RecordingDrawContext()
{
    for (Core::BaseTexture* texture : m_textures)
        texture->Release();
}

Core::BaseTexture* RecordingDrawContext::CreateTexture(int32_t, const char* name, const uint8_t* pixels, uint32_t width,
                                                       uint32_t height, uint32_t bitsPerPixel)
{
    if (!pixels)
        return nullptr;
    m_made.push_back({name ? name : "", width, height, bitsPerPixel});
    auto* texture = new FakeTexture();
    m_textures.push_back(texture);
    return texture;
}

bool FakeDevice::s_createSucceeds = true;
FakeDevice* FakeDevice::s_last = nullptr;
std::vector<int32_t> FakeDevice::s_presentIntervals;
std::vector<std::chrono::steady_clock::time_point> FakeDevice::s_presentTimes;
int32_t FakeDevice::s_toggles = 0;

FakeDevice::FakeDevice() : m_context(new RecordingDrawContext()), m_createSucceeds(s_createSucceeds)
{
    s_last = this;
}

FakeDevice::~FakeDevice()
{
    m_context->Release();
    if (s_last == this)
        s_last = nullptr;
}

bool FakeDevice::Create(const Core::RenderDeviceSettings& settings, const Core::DynamicArray<Core::Window*>& windows)
{
    ++m_creates;
    m_created = settings;
    if (!m_createSucceeds)
        return false;
    return Core::BaseRenderDevice::Create(settings, windows);
}

bool FakeDevice::PresentFeeds(Core::OutputFeedManager* feeds, int32_t syncInterval)
{
    m_lastFeeds = feeds;
    s_presentIntervals.push_back(syncInterval);
    s_presentTimes.push_back(std::chrono::steady_clock::now());
    return true;
}

bool FakeDevice::ToggleFullscreen()
{
    ++s_toggles;
    if (m_windows.GetCount() > 0 && *m_windows.At(0))
        (*m_windows.At(0))->ToggleFullscreen();
    return true;
}

void FakeDevice::SetViewportRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    m_viewport[0] = static_cast<int32_t>(x);
    m_viewport[1] = static_cast<int32_t>(y);
    m_viewport[2] = static_cast<int32_t>(width);
    m_viewport[3] = static_cast<int32_t>(height);
}

void FakeDevice::GetViewportRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    x = m_viewport[0];
    y = m_viewport[1];
    width = m_viewport[2];
    height = m_viewport[3];
}

bool FakeDevice::EnumDevices(Core::DynamicArray<Core::AdapterInfo>* adapters)
{
    Core::AdapterInfo adapter;
    adapter.name = adapter.description = "Fake Adapter (0)";
    for (int32_t i = 0; i < 2; ++i) {
        Core::AdapterOutputInfo output;
        output.deviceName = "\\\\.\\DISPLAY" + std::to_string(i + 1);
        output.index = i;
        output.left = 1920 * i;
        output.right = 1920 * (i + 1);
        output.bottom = 1080;
        adapter.outputs.PushBack(output);
    }
    adapters->PushBack(adapter);
    return true;
}

void FakeDevice::ResizeOutputTargets(uint32_t width, uint32_t height)
{
    m_renderSize[0] = width;
    m_renderSize[1] = height;
}

Core::BaseRenderDevice* CreateFakeDevice()
{
    return new FakeDevice();
}

// ---- sound --------------------------------------------------------------------------------------

std::vector<std::string> FakeSoundDevice::s_outputs;
std::vector<std::string> FakeSoundDevice::s_asio;
std::vector<std::string> FakeSoundDevice::s_captures;
int32_t FakeSoundDevice::s_output = -100;
int32_t FakeSoundDevice::s_asioDevice = -100;
int32_t FakeSoundDevice::s_capture = -100;

bool FakeSoundDevice::EnumDevices(std::vector<DeviceEntry>& devices)
{
    for (size_t i = 0; i < s_outputs.size(); ++i)
        devices.push_back({static_cast<int32_t>(i) + 10, s_outputs[i]});
    return true;
}

bool FakeSoundDevice::EnumAsioDevices(std::vector<DeviceEntry>& devices)
{
    for (size_t i = 0; i < s_asio.size(); ++i)
        devices.push_back({static_cast<int32_t>(i) + 20, s_asio[i]});
    return true;
}

bool FakeSoundDevice::OpenOutput(int32_t device, int32_t, uint32_t, Platform::WindowHandle, int32_t asioDevice,
                                 int32_t captureDevice, std::string& name, float& latency)
{
    s_output = device;
    s_asioDevice = asioDevice;
    s_capture = captureDevice;
    name = "fake output";
    latency = 0.0f;
    return true;
}

// ---- client -------------------------------------------------------------------------------------

TestClient::TestClient() = default;
TestClient::~TestClient() = default;

bool TestClient::OpenProject()
{
    if (!Client::OpenProject())
        return false;
    if (m_addTestFactory && m_factoryManager) {
        auto* factory = new FXBase::Factory();
        factory->SetName(kTestPluginName);
        factory->SetRenderDeviceCreator(&CreateFakeDevice);
        factory->AddEffectClass({kLayerEventNode, "Layer Events", "", "", 0, -1},
                                []() -> FXBase::Effect* { return new LayerEventNode(); });
        m_factoryManager->AddFactory(factory);
    }
    return true;
}

FXBase::SoundDevice* TestClient::MakeSoundDevice()
{
    return m_fakeSound ? new FakeSoundDevice() : Client::MakeSoundDevice();
}

namespace {
std::string g_testOwnPath;
}

void SetTestOwnPath(const std::string& path)
{
    g_testOwnPath = path;
}

std::string TestOwnPath()
{
    return g_testOwnPath;
}

} // namespace Orvane::FXApplication::Testing
