// The application's operations for a hosting program: a device on the host's GPU or with a
// head-mounted display, frames rendered into the host's targets, further runners sharing
// the first document, saving the document, the viewport and the thread's processor.
#include "app/Application.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/Log.h"
#include "Core/System/MemStream.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/Scene.h"
#include "app/DocumentRunner.h"
#include "app/OwnPath.h"
#include "app/WebGui.h"
#include "d3d11/RenderDeviceServices.h"
#include "platform/window/MessageBox.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace Orvane::FXApplication {

namespace {

constexpr const char* kHostModule = "Application";
constexpr const char* kErrorCaption = "Vantrel Application";
constexpr const char* kSavedDocumentName = "savedDocument.script";
// The document is written into this much memory first; the stream grows beyond it.
constexpr uint64_t kSaveReserve = 4ull * 1024 * 1024;
// Head-mounted display start-up: answer 2 asks to try again after a pause.
constexpr int32_t kHmdRetry = 2;
constexpr int32_t kHmdTries = 1000;
// Comms poll flags: the document changed, and the exposed properties changed.
constexpr int32_t kDocumentChangeBits = 1 | 2;
constexpr int32_t kExposedChangeBit = 0x10;

int32_t TryHmd(Core::BaseRenderDevice* device, int32_t kind)
{
    int32_t answer = device->CreateHMD(kind);
    for (int32_t tries = 1; answer == kHmdRetry && tries < kHmdTries; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        answer = device->CreateHMD(kind);
    }
    return answer;
}

} // namespace

void Application::ShowErrorBox(const char* text)
{
    Platform::MessageBox(nullptr, text ? text : "", kErrorCaption, Platform::MB_ICONERROR);
}

// ---- head-mounted display ------------------------------------------------------------------------

bool Application::OpenHeadMountedDisplay(int32_t displayType)
{
    if (displayType == -1)
        return true;
    int32_t answer = TryHmd(m_renderDevice, displayType == 1 ? 1 : 0);
    if (answer != 0 && displayType != 1 && displayType != 0)
        answer = TryHmd(m_renderDevice, 1);
    if (answer == 0) {
        // A display that brings its own audio device plays the sound there.
        const Core::BaseHMD* display = m_renderDevice->GetHMD();
        if (display && display->m_audioOverride == 0) {
            m_launchSettings.m_autodetectSound = false;
            m_launchSettings.m_soundDevice = display->m_audioDeviceIndex + 1;
        }
        return true;
    }
    if (answer == 1 || answer == 3) {
        ShowErrorBox(displayType == 0   ? "Failed to initialise Oculus LibOVR."
                     : displayType == 1 ? "Failed to initialise OpenVR."
                                        : "Failed to initialise VR SDK.");
    } else if (answer == kHmdRetry) {
        ShowErrorBox("Oculus headset initialisation failed after multiple retries.");
    }
    return false;
}

// ---- the host's device and targets ---------------------------------------------------------------

bool Application::InitHostedDevice(Gpu::Device* hostDevice, Gpu::Context* hostContext)
{
    if (m_renderDevice) {
        ShowErrorBox("Renderdevice already allocated.");
        return false;
    }
    m_renderDevice = ChooseRenderPlugin();
    if (!m_renderDevice) {
        ShowErrorBox("Unable to create renderdevice from plugin.");
        return false;
    }
    if (!m_renderDevice->InitFromHostDevice(hostDevice, hostContext))
        return false;
    m_renderDevice->AddListener(this);
    OpenSoundDevice();
    return true;
}

bool Application::SetHostRenderTarget(Gpu::Texture2D* texture, Gpu::View* view)
{
    return m_renderDevice ? m_renderDevice->SetHostRenderTarget(texture, view) : true;
}

bool Application::ClearRenderTargetCache()
{
    if (m_renderDevice)
        m_renderDevice->ClearRenderTargetCache();
    return true;
}

bool Application::RenderHostedFrame(int32_t runnerId)
{
    if (!m_renderDevice)
        return false;
    if (m_settings.GetNetworkEnabled()) {
        FXBase::CommsManager* comms = FXBase::CommsManager::GetInstance();
        int32_t changes = 0;
        if (comms && comms->Poll(changes)) {
            if (changes & kDocumentChangeBits) {
                for (uint32_t i = 0; i < m_runners.GetCount(); ++i) {
                    DocumentRunner* runner = *m_runners.At(i);
                    runner->GetNodeList().clear();
                    if (runner->GetScene())
                        runner->GetScene()->CollectAllNodes(runner->GetNodeList());
                    runner->UpdateExposedProperties();
                }
                m_remoteChange = true;
            } else if (changes & kExposedChangeBit) {
                for (uint32_t i = 0; i < m_runners.GetCount(); ++i)
                    (*m_runners.At(i))->UpdateExposedProperties();
                m_remoteChange = true;
            }
        }
    }
    if (m_webGui)
        m_webGui->ApplyPendingValues();
    DocumentRunner* runner = FindRunner(runnerId);
    return runner ? runner->UpdateFrame() : false;
}

bool Application::RenderIntoHostTarget(Gpu::Texture2D* target, int32_t runnerId)
{
    return RenderIntoHostTarget(target, nullptr, runnerId);
}

bool Application::RenderIntoHostTarget(Gpu::Texture2D* target, Gpu::View* view, int32_t runnerId)
{
    if (!m_renderDevice)
        return false;
    m_renderDevice->SetHostRenderTarget(target, view);
    m_renderDevice->SaveRenderTargets();
    const bool rendered = RenderHostedFrame(runnerId);
    m_renderDevice->RestoreRenderTargets();
    return rendered;
}

// ---- runners ----------------------------------------------------------------------------------------

int32_t Application::LoadDocumentShared()
{
    if (m_runners.GetCount() == 0 && LoadDocument() == 0)
        return 0;
    DocumentRunner* first = *m_runners.At(0);
    if (!first || !first->GetDocument() || !m_renderDevice)
        return 0;
    auto* runner = new DocumentRunner(this, m_runnerFlag);
    runner->SetId(m_nextRunnerId);
    auto* document = new FXBase::Document();
    runner->SetDocument(document);
    document->Initialise();
    document->SetHost(this);
    document->ShareDocument(first->GetDocument());
    SizeOutputForDocument(document);
    ORV_LOG_AT(0, kHostModule, 3467, "") << "Loading document completed.";

    FXBase::Scene* scene = SceneAtIndex(document, m_launchSettings.m_sceneIndex);
    if (!scene) {
        DestroyRunner(runner);
        return 0;
    }
    runner->SetScene(scene);
    runner->SetEndFrame(static_cast<double>(static_cast<float>(scene->GetEndTime())));
    runner->GetNodeList().clear();
    scene->CollectAllNodes(runner->GetNodeList());
    m_runners.PushBack(runner);
    ++m_nextRunnerId;
    return runner->GetId();
}

bool Application::UnloadDocument(int32_t runnerId)
{
    for (uint32_t i = 0; i < m_runners.GetCount(); ++i) {
        DocumentRunner* runner = *m_runners.At(i);
        if (!runner || runner->GetId() != runnerId)
            continue;
        runner->ResetAllNodes();
        if (m_loopRunner == runner)
            m_loopRunner = nullptr;
        DestroyRunner(runner);
        std::vector<DocumentRunner*> others;
        for (uint32_t j = 0; j < m_runners.GetCount(); ++j)
            if (j != i)
                others.push_back(*m_runners.At(j));
        m_runners.Clear();
        for (DocumentRunner* other : others)
            m_runners.PushBack(other);
        return true;
    }
    return false;
}

// ---- saving -----------------------------------------------------------------------------------------

void Application::SaveProject()
{
    FXBase::Document* document = FXBase::Document::GetCurrent();
    Core::MemStream stream;
    auto* buffer = new uint8_t[kSaveReserve]();
    stream.Attach(buffer, kSaveReserve, Core::MemStream::OWNED);
    FXBase::SaveContext context(&stream);
    const std::string ownPath = GetOwnPath();
    bool saved = document && !ownPath.empty() && document->Save(&context);
    if (saved) {
        std::string drive;
        std::string folder;
        std::string name;
        std::string extension;
        Core::SplitPath(ownPath, drive, folder, name, extension);
        const auto* text = reinterpret_cast<const char*>(stream.GetData());
        const size_t length = strnlen(text, static_cast<size_t>(stream.GetSize()));
        std::ofstream file(Core::ToNativePath(drive + folder + kSavedDocumentName), std::ios::binary | std::ios::trunc);
        file.write(text, static_cast<std::streamsize>(length));
        file.close();
        saved = !file.fail();
    }
    if (!saved)
        ORV_LOG_AT(2, kHostModule, 4841, "false") << "unable to save file: " << kSavedDocumentName;
}

bool Application::TakeRemoteChangeFlag()
{
    const bool changed = m_remoteChange;
    m_remoteChange = false;
    return changed;
}

// ---- viewport and thread ----------------------------------------------------------------------------

void Application::UpdateViewport()
{
    if (!m_renderDevice || m_renderDevice->GetFixedRenderSize())
        return;
    const OutputRect rect = GetOutputRect();
    m_renderDevice->SetViewportRect(static_cast<uint32_t>(std::max(rect.m_left, 0)),
                                    static_cast<uint32_t>(std::max(rect.m_top, 0)),
                                    static_cast<uint32_t>(std::max(rect.m_right - rect.m_left, 0)),
                                    static_cast<uint32_t>(std::max(rect.m_bottom - rect.m_top, 0)));
}

bool Application::PinThreadToFirstCpu()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return false;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
        break;
    }
    return true;
}

} // namespace Orvane::FXApplication
