#include "app/Application.h"

#include "Core/Renderer/BaseTexture.h"
#include "Core/System/ArchivePassword.h"
#include "Core/System/Log.h"
#include "Core/System/MemStream.h"
#include "Core/System/NativePath.h"
#include "FXBase/Resource/ArtnetRecordingResource.h"
#include "FXBase/Sound/SoundDevice.h"
#include "app/DocumentRunner.h"
#include "app/OwnPath.h"
#include "app/WebGui.h"
#include "devices/ArtnetRecording.h"
#include "devices/DeviceServices.h"
#include "video/VideoServices.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

namespace Orvane::FXApplication {

namespace {

// The log file every message goes to while the listener is installed. Workers log too,
// so the path is read under a lock.
std::mutex g_logFileLock;
std::string g_logFilePath;

void SetProcessLogFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(g_logFileLock);
    g_logFilePath = path;
}

std::string GetProcessLogFile()
{
    std::lock_guard<std::mutex> guard(g_logFileLock);
    return g_logFilePath;
}

// What the layers below leave to the application: the Art-Net recording reader for the
// recording resources, and the video and device makers of the render device.
void RegisterShellServices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        FXBase::ArtnetRecordingResource::SetRecordingFunctions(
            {&Core::ArtnetRecording::CreateRecording, &Core::ArtnetRecording::LoadRecording,
             &Core::ArtnetRecording::CountFrames, &Core::ArtnetRecording::DestroyRecording});
        Video::RegisterVideoServices();
        Devices::RegisterDeviceServices();
    });
}

} // namespace

Application::Application(uint8_t runnerFlag) : m_runnerFlag(runnerFlag), m_loaderTimer(false) {}

Application::~Application()
{
    // A start-up that failed half way, or a run without the loop, leaves objects that the
    // shutdown would have released.
    ReleaseAll();
    delete m_scriptStream;
    m_scriptStream = nullptr;
    delete m_soundDevice;
    m_soundDevice = nullptr;
    delete m_webGui;
    m_webGui = nullptr;
    Core::RemoveLogListener(&LogFileListener);
    // The runners themselves were released by the shutdown; the rest goes with the members.
}

// ---- start-up ------------------------------------------------------------------------------

bool Application::Init(const std::vector<std::string>& args)
{
    m_password = Core::GetDefaultArchivePassword();
    ParseCommandLine(args);
    if (m_launchSettings.m_projectPath.empty())
        m_launchSettings.m_projectPath = GetOwnPath();
    if (!m_logFile.empty()) {
        SetProcessLogFile(m_logFile);
        // Once, however often start-up runs.
        Core::RemoveLogListener(&LogFileListener);
        Core::AddLogListener(&LogFileListener);
    }
    RegisterShellServices();
    return true;
}

// ---- messages ------------------------------------------------------------------------------

int64_t Application::OnWindowEvent(Core::Window* window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    return FilterMessage(window, message, wParam, lParam) ? 1 : 0;
}

DocumentRunner* Application::FindRunner(int32_t id) const
{
    for (uint32_t i = 0; i < m_runners.GetCount(); ++i) {
        DocumentRunner* runner = *m_runners.At(i);
        if (runner && runner->GetId() == id)
            return runner;
    }
    return nullptr;
}

void Application::CountIdleFrames()
{
    for (uint32_t i = 0; i < m_runners.GetCount(); ++i)
        if (DocumentRunner* runner = *m_runners.At(i))
            runner->CountIdleFrame();
}

// ---- log file ------------------------------------------------------------------------------

bool Application::LogFileListener(int, const std::string&, int, const std::string&, const std::string& text)
{
    if (text.empty())
        return false;
    const std::string path = GetProcessLogFile();
    if (path.empty())
        return false;
    const int fd = open(Core::ToNativePath(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::string line = text + "\r\n";
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = write(fd, line.data() + written, line.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    close(fd);
    return false;
}

} // namespace Orvane::FXApplication
