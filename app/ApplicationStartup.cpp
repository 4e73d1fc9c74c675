// The start-up steps after Init (opening the project, creating the render device,
// loading the document), the operations they use, and the shutdown at the end of the run.
#include "app/Application.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/Renderer/BaseTexture.h"
#include "Core/System/FileStream.h"
#include "Core/System/Log.h"
#include "Core/System/MemStream.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "Core/System/ZipUtils.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/FxBaseFactory.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Application/ProjectLoad.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Sound/SoundDevice.h"
#include "app/DocumentRunner.h"
#include "app/IconResource.h"
#include "app/OwnPath.h"
#include "app/SetupDialog.h"
#include "d3d11/RenderDevice.h"
#include "fwdfx/FwdFactory.h"
#include "platform/window/MessageBox.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/Touch.h"

#include <unistd.h>

#include <algorithm>

namespace Orvane::FXApplication {

namespace {

constexpr const char* kModule = "Application";
constexpr const char* kCaption = "Vantrel Application";
constexpr const char* kSavedScriptName = "savedDocument.script";
constexpr const char* kScriptEntryName = "Orvane.script";

void ShowStartupError(const char* text)
{
    Platform::MessageBox(nullptr, text, kCaption, Platform::MB_OK | Platform::MB_ICONERROR);
}

// The size of the device's back buffer: its swap chain's where it has one, else the size
// it was created with.
void GetBackBufferSize(const Core::BaseRenderDevice* device, int32_t& width, int32_t& height)
{
    width = device->GetSettings().width;
    height = device->GetSettings().height;
    if (const auto* d3d = dynamic_cast<const D3D11::RenderDevice*>(device)) {
        if (d3d->GetSwapChainDesc().BufferDesc.Width > 0 && d3d->GetSwapChainDesc().BufferDesc.Height > 0) {
            width = static_cast<int32_t>(d3d->GetSwapChainDesc().BufferDesc.Width);
            height = static_cast<int32_t>(d3d->GetSwapChainDesc().BufferDesc.Height);
        }
    }
}

// 1 + the position of the last entry whose lower-cased name contains the lower-cased
// wanted name; `fallback` when the wanted name is empty or no entry contains it.
int32_t MatchDevice(const std::string& wanted, const std::vector<std::string>& names, int32_t fallback)
{
    if (wanted.empty())
        return fallback;
    const std::string lowerWanted = Core::ToLower(wanted);
    int32_t result = fallback;
    for (size_t i = 0; i < names.size(); ++i)
        if (Core::ToLower(names[i]).find(lowerWanted) != std::string::npos)
            result = static_cast<int32_t>(i) + 1;
    return result;
}

std::vector<std::string> EntryNames(const std::vector<FXBase::SoundDevice::DeviceEntry>& entries)
{
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& entry : entries)
        names.push_back(entry.m_name);
    return names;
}

} // namespace

// ---- the project -------------------------------------------------------------------------------

bool Application::OpenProject()
{
    Core::ZipUtils::ZipFile* archive = nullptr;
    if (!Core::ZipUtils::OpenZipFile(m_launchSettings.m_projectPath, &archive) || !archive) {
        delete archive;
        ShowStartupError("Unable to open project file.");
        return false;
    }
    if (m_projectArchive) {
        if (Core::BaseFileStream::GetMountedArchive() == m_projectArchive)
            Core::BaseFileStream::SetMountedArchive(nullptr);
        delete m_projectArchive;
    }
    m_projectArchive = archive;
    m_projectArchive->SetPassword(m_password);

    delete m_scriptStream;
    m_scriptStream = new Core::MemStream();
    if (!ReadScriptEntry(*m_scriptStream))
        return false;

    if (!m_factoryManager)
        m_factoryManager = new FXBase::FactoryManager();
    if (!m_factoryManager->Initialise())
        return false;
    auto* framework = new FXBase::Factory();
    FXBase::InitFxBaseFactory(*framework);
    m_factoryManager->AddFactory(framework);
    auto* renderer = new FXBase::Factory();
    FwdFX::FillFwdFactory(*renderer);
    m_factoryManager->AddFactory(renderer);

    // The settings-only read: the project's settings before the device exists.
    FXBase::ReadProjectSettings(m_settings, reinterpret_cast<const char*>(m_scriptStream->GetData()),
                                static_cast<size_t>(m_scriptStream->GetSize()));
    LaunchSettings& launch = m_launchSettings;
    launch.m_title = m_settings.GetTitle();
    launch.m_allowAA = m_settings.GetAllowAA();
    launch.m_allowPerformanceSettings = m_settings.GetAllowPerformanceSettings();
    launch.m_aspectMode = m_settings.GetWidescreenMode();
    launch.m_webcamEnabled = m_settings.GetWebcamEnabled();
    launch.m_directShowDevice = m_settings.GetWebcamEnabled() ? 0 : -1;
    launch.m_enumerationFlag = false;
    // "+nosetup 1" wins over the project.
    if (launch.m_showSetup)
        launch.m_showSetup = m_settings.GetShowSetup();
    launch.m_anaglyph = m_settings.GetAnalglyph3dEnabled();
    launch.m_depthCamera = m_settings.GetKinectSettings().m_enabled || m_settings.GetKinect2Settings().m_enabled ||
                           m_settings.GetKinect4Settings().m_enabled || m_settings.GetRealsenseSettings().m_enabled;
    // Never cleared here, so "+looping 1" also wins.
    if (m_settings.GetEndBehavior() == 1)
        launch.m_looping = true;
    m_settings.SetExposeColoursAsColours(launch.m_exposeColoursAsColours);
    return true;
}

bool Application::ReadScriptEntry(Core::MemStream& stream)
{
    // A saved document beside the executable is read from the disk, whatever is mounted.
    // Without a known executable there is no folder to look in (never the working folder).
    const std::string ownPath = GetOwnPath();
    std::string savedPath;
    if (!ownPath.empty()) {
        std::string drive;
        std::string folder;
        std::string name;
        std::string extension;
        Core::SplitPath(ownPath, drive, folder, name, extension);
        savedPath = drive + folder + kSavedScriptName;
    }
    Core::BaseFileStream::SetMountedArchive(nullptr);
    Core::FileStream file;
    if (savedPath.empty() || !file.Open(savedPath)) {
        Core::BaseFileStream::SetMountedArchive(m_projectArchive);
        if (!file.Open(kScriptEntryName) || file.GetSize() == 0) {
            ShowStartupError("Unable to open Orvane.Script.");
            return false;
        }
    }
    const uint64_t size = file.GetSize();
    auto* buffer = new uint8_t[size + 1];
    const uint64_t read = size > 0 ? file.Read(buffer, size) : 0;
    file.Close();
    Core::BaseFileStream::SetMountedArchive(m_projectArchive);
    if (read != size) {
        // A script cut short would be parsed as if it were whole.
        delete[] buffer;
        ShowStartupError("Unable to open Orvane.Script.");
        return false;
    }
    buffer[size] = 0;
    stream.Attach(buffer, size + 1, Core::MemStream::OWNED);
    return true;
}

// ---- the render device --------------------------------------------------------------------------

Core::BaseRenderDevice* Application::ChooseRenderPlugin()
{
    if (!m_factoryManager || m_factoryManager->GetNumFactories() == 0)
        return nullptr;
    FXBase::Factory* chosen = nullptr;
    for (uint32_t i = 0; i < m_factoryManager->GetNumFactories(); ++i) {
        FXBase::Factory* factory = m_factoryManager->GetFactory(i);
        if (!factory || !factory->HasRenderDeviceCreator())
            continue;
        if (!chosen || factory->GetName() == m_settings.GetPluginName())
            chosen = factory;
    }
    if (!chosen)
        return nullptr;
    Core::BaseRenderDevice* device = chosen->CreateRenderDevice();
    for (uint32_t i = 0; i < m_factoryManager->GetNumFactories(); ++i) {
        FXBase::Factory* factory = m_factoryManager->GetFactory(i);
        if (factory && factory != chosen && factory->HasRenderDeviceCreator())
            factory->SetEnabled(false);
    }
    return device;
}

bool Application::CreateRenderDevice()
{
    return CreateOutput(false, -1);
}

bool Application::CreateRenderDeviceVR(int32_t displayType)
{
    return CreateOutput(true, displayType);
}

bool Application::CreateOutput(bool vr, int32_t displayType)
{
    if (m_renderDevice) {
        ShowStartupError("Renderdevice already allocated.");
        return false;
    }
    m_renderDevice = ChooseRenderPlugin();
    if (!m_renderDevice) {
        ShowStartupError(vr ? "Failed to initialise DirectX libraries." : "Unable to create renderdevice from plugin.");
        return false;
    }

    LaunchSettings& launch = m_launchSettings;
    // Without a display the dialog is not shown, and the outputs are chosen as without it;
    // a head-mounted display has no automatic output choice.
    const int32_t dialog = launch.m_showSetup ? ShowSetupDialog(launch) : kSetupResultNotShown;
    if (dialog == kSetupResultExit)
        return false;
    if (dialog != kSetupResultRun && !vr)
        launch.SelectOutputs(static_cast<uint32_t>(-1), launch.m_monitorIndex, -1);
    // The arrow cursor needs no loading here: the platform shows it by default.

    Core::RenderDeviceSettings settings;
    settings.adapterName = launch.m_adapterName;
    settings.outputName = launch.m_displayName;
    settings.width = launch.m_width;
    settings.height = launch.m_height;
    settings.fullscreen = launch.m_windowed ? 0 : 1;
    settings.vsync = launch.m_vsync ? 1 : 0;
    settings.multisample = launch.m_deviceNumbers[0];
    settings.reserved1 = launch.m_deviceNumbers[1];
    settings.reserved2 = 0;
    settings.reserved3 = 3;
    settings.aspectPreset = launch.m_aspectMode;
    settings.reserved4 = 0;
    settings.refreshRate = (launch.m_vblanksPerPresent > 1 && !launch.m_windowed) ? 30 : 0;

    // Centred on the chosen display when windowed; a window larger than the display starts
    // left of or above its edge. The head-mounted display's mirror window opens at 0, 0.
    int32_t x = 0;
    int32_t y = 0;
    const LaunchSettings::DisplayRect& display = launch.m_displayRect;
    const int64_t displayWidth = static_cast<int64_t>(display.m_right) - display.m_left;
    const int64_t displayHeight = static_cast<int64_t>(display.m_bottom) - display.m_top;
    if (!vr && launch.m_windowed && displayWidth > 0) {
        x = static_cast<int32_t>(display.m_left + (displayWidth - launch.m_width) / 2);
        y = static_cast<int32_t>(display.m_top + (displayHeight - launch.m_height) / 2);
    }
    const uint32_t style = launch.m_windowed ? (Core::Window::kStyleVisible | Core::Window::kStyleCaption |
                                                Core::Window::kStyleSystemMenu | Core::Window::kStyleMinMaxBoxes)
                                             : (Core::Window::kStyleVisible | Core::Window::kStyleFullscreen);
    auto* window = new Core::Window();
    if (!window->Create(static_cast<uint32_t>(std::max(launch.m_width, 1)),
                        static_cast<uint32_t>(std::max(launch.m_height, 1)), launch.m_title.c_str(), style, x, y)) {
        window->Release();
        ShowStartupError(vr ? "Failed to create application desktop window." : "Unable to create render window.");
        return false;
    }
    window->AddEventListener(this);
    if (!vr)
        Platform::RegisterTouchWindow(window->GetHandle(), 0);
    IconPicture icon;
    if (LoadIconResource(kWindowIconResource, icon))
        Platform::SetWindowIcon(window->GetHandle(), icon.m_width, icon.m_height, icon.m_rgba.data());
    window->SetFocus();
    Platform::SetForegroundWindow(window->GetHandle());
    m_windows.PushBack(window);

    if (!m_renderDevice->Create(settings, m_windows)) {
        for (uint32_t i = 0; i < m_windows.GetCount(); ++i)
            if (Core::Window* each = *m_windows.At(i))
                each->Close();
        ShowStartupError(vr ? "Failed to initialise DirectX11 device." : "Unable to create renderdevice.");
        return false;
    }
    m_renderDevice->AddListener(this);
    if (vr) {
        if (!OpenHeadMountedDisplay(displayType))
            return false;
        DrawLoader(0.0f);
        OpenSoundDevice();
        if (!PumpLoader()) {
            ORV_LOG_AT(2, kModule, 3097, "false") << "unable to initialise loader";
            return false;
        }
        return true;
    }
    if (launch.m_keyAndFill) {
        if (auto* d3d = dynamic_cast<D3D11::RenderDevice*>(m_renderDevice))
            d3d->SetKeyOutputWindow(launch.m_keyDisplayIndex);
    }
    OpenSoundDevice();

    DrawLoader(0.0f);
    if (!PumpLoader()) {
        ORV_LOG_AT(2, kModule, 2872, "false") << "unable to initialise loader";
        return false;
    }
    return true;
}

// ---- sound --------------------------------------------------------------------------------------

FXBase::SoundDevice* Application::MakeSoundDevice()
{
    return new FXBase::SoundDevice();
}

bool Application::OpenSoundDevice()
{
    delete m_soundDevice;
    m_soundDevice = MakeSoundDevice();
    if (!m_soundDevice)
        return false;

    std::vector<FXBase::SoundDevice::DeviceEntry> outputs;
    m_soundDevice->EnumDevices(outputs);
    const std::vector<std::string> captures = m_soundDevice->EnumCaptureEndpoints();
    FXBase::Settings::AudioSettings& audio = m_settings.GetAudioSettings();
    std::vector<FXBase::SoundDevice::DeviceEntry> asio;
    if (audio.m_exportedUseAsio)
        m_soundDevice->EnumAsioDevices(asio);

    int32_t output = MatchDevice(audio.m_exportedPlaybackDevice, EntryNames(outputs), 1);
    const int32_t capture = MatchDevice(audio.m_exportedCaptureDevice, captures, 0);
    const int32_t asioDevice = MatchDevice(audio.m_exportedAsioDevice, EntryNames(asio), 0);
    if (m_launchSettings.m_noSound)
        output = 0;
    else if (!m_launchSettings.m_autodetectSound)
        output = m_launchSettings.m_soundDevice;
    return m_soundDevice->Create(output, 44100, 0, nullptr, asioDevice, capture, 0);
}

// ---- the document -------------------------------------------------------------------------------

int32_t Application::LoadDocument()
{
    ORV_LOG_AT(0, kModule, 3496, "") << "Loading document.";
    if (!m_scriptStream || !m_renderDevice)
        return 0;
    auto* runner = new DocumentRunner(this, m_runnerFlag);
    runner->SetId(m_nextRunnerId);
    auto* document = new FXBase::Document();
    runner->SetDocument(document);
    document->Initialise();
    document->SetHost(this);
    document->GetSettings() = m_settings;
    if (!FXBase::LoadProjectDocument(document, reinterpret_cast<const char*>(m_scriptStream->GetData()),
                                     static_cast<size_t>(m_scriptStream->GetSize()), m_launchSettings.m_projectPath)) {
        DestroyRunner(runner);
        return 0;
    }

    m_renderDevice->PrecompileShaderVariants(m_settings.GetShaderCombinations().c_str());
    SizeOutputForDocument(document);
    ORV_LOG_AT(0, kModule, 3568, "") << "Loading document completed.";

    FXBase::Scene* scene = SceneAtIndex(document, m_launchSettings.m_sceneIndex);
    if (!scene) {
        DestroyRunner(runner);
        return 0;
    }
    runner->SetScene(scene);

    FXBase::Document::SetCurrent(document);
    for (uint32_t s = 0; s < document->GetNumScenes(); ++s) {
        FXBase::Scene* each = document->GetScene(s);
        for (uint32_t l = 0; each && l < each->GetNumLayers(); ++l) {
            FXBase::LayerChangeEvent event(each->GetLayer(l));
            if (FXBase::Document* current = FXBase::Document::GetCurrent())
                current->SendEvent(&event);
        }
    }
    runner->SetEndFrame(static_cast<double>(static_cast<float>(scene->GetEndTime())));
    runner->GetNodeList().clear();
    document->UpdateExposedProperties();
    scene->CollectAllNodes(runner->GetNodeList());

    m_runners.PushBack(runner);
    ++m_nextRunnerId;
    return runner->GetId();
}

FXBase::Scene* Application::SceneAtIndex(FXBase::Document* document, int32_t sceneIndex)
{
    if (!document || sceneIndex < 0 || static_cast<uint32_t>(sceneIndex) >= document->GetNumScenes())
        return nullptr;
    return document->GetScene(static_cast<uint32_t>(sceneIndex));
}

void Application::SizeOutputForDocument(const FXBase::Document* document)
{
    m_renderDevice->SetFixedRenderSize(document->m_fixedRenderSize ? 1 : 0);
    int32_t width = 0;
    int32_t height = 0;
    if (document->m_fixedRenderSize) {
        width = std::max(document->m_renderWidth, 0);
        height = std::max(document->m_renderHeight, 0);
        m_renderDevice->ResizeOutputTargets(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        m_renderDevice->SetViewportRect(0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    } else {
        const OutputRect rect = GetOutputRect();
        width = std::max(rect.m_right - rect.m_left, 0);
        height = std::max(rect.m_bottom - rect.m_top, 0);
        m_renderDevice->ResizeOutputTargets(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        m_renderDevice->SetViewportRect(0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        int32_t bufferWidth = 0;
        int32_t bufferHeight = 0;
        GetBackBufferSize(m_renderDevice, bufferWidth, bufferHeight);
        if (auto* d3d = dynamic_cast<D3D11::RenderDevice*>(m_renderDevice); d3d && bufferWidth > 0 && bufferHeight > 0)
            d3d->SetPresentScale(static_cast<float>(width) / static_cast<float>(bufferWidth),
                                 static_cast<float>(height) / static_cast<float>(bufferHeight));
    }
}

// ---- the output rectangle -------------------------------------------------------------------------

OutputRect Application::GetOutputRect() const
{
    int32_t width = 0;
    int32_t height = 0;
    if (m_renderDevice)
        GetBackBufferSize(m_renderDevice, width, height);
    return ComputeOutputRect(m_launchSettings, m_settings, width, height);
}

OutputRect Application::ComputeOutputRect(const LaunchSettings& launch, const FXBase::Settings& settings, int32_t width,
                                          int32_t height)
{
    if (!launch.m_fitOutput)
        return OutputRect{0, 0, width, height};
    if (launch.m_fixedViewport)
        return OutputRect{0, 0, std::min(launch.m_fixedViewportWidth, width),
                          std::min(launch.m_fixedViewportHeight, height)};
    int64_t a = 16;
    int64_t b = 9;
    switch (launch.m_aspectMode) {
    case 0: b = 12; break;
    case 2: b = 8; break;
    case 3: b = 6; break;
    case 4: b = 4; break;
    case 5: a = 32; break;
    case 6: a = 9; b = 16; break;
    case 7: a = 9; b = 32; break;
    case 8: a = 32; b = 8; break;
    case 9: a = 8; b = 16; break;
    case 10: a = 8; b = 32; break;
    case 11: a = 1; b = 1; break;
    case 12:
        // A project without a positive output size would divide by zero: 16:9 instead.
        if (settings.GetOutputWidth() > 0 && settings.GetOutputHeight() > 0) {
            a = settings.GetOutputWidth();
            b = settings.GetOutputHeight();
        }
        break;
    default: break;
    }
    const int64_t fitHeight = static_cast<int64_t>(width) * b / a;
    if (height < fitHeight) {
        const auto fitWidth = static_cast<int32_t>(static_cast<int64_t>(height) * a / b);
        const int32_t left = (width - fitWidth) / 2;
        return OutputRect{left, 0, left + fitWidth, height};
    }
    const int32_t top = static_cast<int32_t>((height - fitHeight) / 2);
    return OutputRect{0, top, width, top + static_cast<int32_t>(fitHeight)};
}

// ---- shutdown -----------------------------------------------------------------------------------

void Application::DestroyRunner(DocumentRunner* runner)
{
    // The loader resources belong to a document; none may outlive it here.
    m_loaderOverlays[0] = nullptr;
    m_loaderOverlays[1] = nullptr;
    delete runner;
}

void Application::Shutdown()
{
    for (uint32_t i = 0; i < m_runners.GetCount(); ++i)
        DestroyRunner(*m_runners.At(i));
    m_runners.Clear();
    for (Core::BaseTexture*& texture : m_loaderTextures) {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
    if (m_renderDevice) {
        m_renderDevice->Close();
        m_renderDevice->RemoveListener(this);
        delete m_renderDevice;
        m_renderDevice = nullptr;
    }
    delete m_soundDevice;
    m_soundDevice = nullptr;
    delete m_scriptStream;
    m_scriptStream = nullptr;
    if (m_projectArchive) {
        // Nothing may look files up in an archive that is gone.
        if (Core::BaseFileStream::GetMountedArchive() == m_projectArchive)
            Core::BaseFileStream::SetMountedArchive(nullptr);
        m_projectArchive->CloseCachedHandles();
        delete m_projectArchive;
        m_projectArchive = nullptr;
    }
    if (m_fullShutdown && !m_launchSettings.m_projectPath.empty() && m_launchSettings.m_deleteSource)
        unlink(Core::ToNativePath(m_launchSettings.m_projectPath).c_str());
    if (m_factoryManager) {
        m_factoryManager->Release();
        m_factoryManager = nullptr;
    }
    for (uint32_t i = 0; i < m_windows.GetCount(); ++i) {
        if (Core::Window* window = *m_windows.At(i)) {
            window->RemoveEventListener(this);
            window->Release();
        }
    }
    m_windows.Clear();
    if (m_fullShutdown) {
        if (FXBase::CommsManager* comms = FXBase::CommsManager::GetInstance())
            comms->Stop();
    }
}

void Application::ReleaseAll()
{
    // The same releases without the run's last two acts.
    m_fullShutdown = false;
    Shutdown();
    m_fullShutdown = true;
}

} // namespace Orvane::FXApplication
