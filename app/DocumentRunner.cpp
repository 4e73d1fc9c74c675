#include "app/DocumentRunner.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/Log.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/ExposedProperties.h"
#include "FXBase/Application/FrameStep.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Resource/Image.h"
#include "FXBase/Sound/SoundDevice.h"
#include "app/Application.h"

#include <algorithm>
#include <cmath>

namespace Orvane::FXApplication {

namespace {

constexpr const char* kRunnerModule = "DocumentRunner";
// Idle frames of the application after which a runner that does not render is reset.
constexpr int32_t kIdleFramesBeforeReset = 100;
// Under automated testing every pass advances by one frame of a 30 Hz show, so captures do
// not depend on the machine's speed.
constexpr double kAutomatedTestingStep = 1.0 / 30.0;
constexpr int32_t kWarmUpPresents = 8;
constexpr int32_t kClockWarmUpTicks = 200;
constexpr float kStartLoaderProgress = 0.8125f;

void SendOutOfRange(FXBase::Node* node, double time)
{
    FXBase::OutOfRangeEvent event;
    event.SetTime(time);
    node->OnEvent(&event);
}

} // namespace

DocumentRunner::DocumentRunner(Application* application, uint8_t flag)
    : m_application(application), m_frameTimer(false), m_flag(flag)
{
}

DocumentRunner::~DocumentRunner()
{
    m_scene = nullptr;
    if (m_document) {
        FXBase::Document::SetCurrent(m_document);
        if (FXBase::ResourceManager* resources = m_document->GetResourceManager()) {
            // The manager's reference goes with the listing; the record keeps its own.
            for (const ExposedTextureRecord& record : m_exposedTextures)
                if (record.m_image)
                    resources->RemoveAndReleaseResource(record.m_image);
        }
    }
    for (std::vector<ExposedTextureRecord>* records : {&m_exposedTextures, &m_freeExposedTextures}) {
        for (ExposedTextureRecord& record : *records)
            if (record.m_image)
                record.m_image->Release();
        records->clear();
    }
    if (m_document) {
        m_document->ReleaseContents();
        delete m_document;
        m_document = nullptr;
    }
}

// ---- helpers --------------------------------------------------------------------------------

bool DocumentRunner::MakeCurrent() const
{
    if (!m_document)
        return false;
    FXBase::Document::SetCurrent(m_document);
    return true;
}

double DocumentRunner::GetTimeBase() const
{
    // The document answers its default for a stored time base of 0, so nothing here
    // divides by zero.
    return static_cast<double>(m_document ? m_document->GetTimeBase() : FXBase::Document::kDefaultTimeBase);
}

bool DocumentRunner::IsLooping() const
{
    const bool looping = m_application && m_application->GetLaunchSettings().m_looping;
    return looping || (m_document && m_document->GetSettings().GetEndBehavior() == 1);
}

bool DocumentRunner::StopsAtEnd() const
{
    const bool looping = m_application && m_application->GetLaunchSettings().m_looping;
    return m_document && m_document->GetSettings().GetEndBehavior() == 2 && !looping;
}

double DocumentRunner::GetEffectiveEndFrame() const
{
    double end = m_endFrame;
    if (!m_scene || !m_document || !m_document->GetSettings().GetSelectLayersSeparately())
        return end;
    for (uint32_t i = 0; i < m_scene->GetNumLayers(); ++i) {
        const FXBase::Layer* layer = m_scene->GetLayer(i);
        if (layer && layer->IsSolo() && layer->IsVisible())
            end = std::min(end, static_cast<double>(layer->GetTime().GetEndTime()));
    }
    return end;
}

void DocumentRunner::SendToScene(FXBase::Event& event, double time)
{
    if (!m_scene)
        return;
    event.SetTime(time);
    m_scene->SendEvent(&event);
}

void DocumentRunner::TrimRenderTargets()
{
    Core::BaseRenderDevice* device = m_application ? m_application->GetRenderDevice() : nullptr;
    if (device && m_document)
        device->TrimRenderTargetCache(m_document->GetSettings().GetVramBudget());
}

// ---- start ----------------------------------------------------------------------------------

void DocumentRunner::WarmUpLayers(FXBase::Scene* scene, bool updateLayers)
{
    std::vector<FXBase::Node*> nodes;
    for (uint32_t l = 0; l < scene->GetNumLayers(); ++l) {
        FXBase::Layer* layer = scene->GetLayer(l);
        if (!layer || !layer->IsVisible())
            continue;
        if (updateLayers)
            layer->Update(FXBase::UpdateContext());
        nodes.clear();
        layer->CollectAllNodes(nodes);
        for (FXBase::Node* node : nodes) {
            node->PrimeProcess();
            SendOutOfRange(node, -1.0);
            TrimRenderTargets();
        }
    }
}

void DocumentRunner::Start()
{
    if (!MakeCurrent())
        return;
    Core::BaseRenderDevice* device = m_application ? m_application->GetRenderDevice() : nullptr;
    if (device && device->BeginFrame()) {
        for (uint32_t s = 0; s < m_document->GetNumScenes(); ++s) {
            FXBase::Scene* scene = m_document->GetScene(s);
            for (uint32_t l = 0; scene && l < scene->GetNumLayers(); ++l) {
                FXBase::Layer* layer = scene->GetLayer(l);
                if (!layer)
                    continue;
                layer->RebuildNodeMaps();
                FXBase::Node* root = layer->GetRootNode();
                if (root && layer->IsVisible())
                    root->EvaluateLayerGraph();
            }
        }
        for (uint32_t s = 0; s < m_document->GetNumScenes(); ++s) {
            FXBase::Scene* scene = m_document->GetScene(s);
            if (!scene)
                continue;
            WarmUpLayers(scene, true);
            FXBase::ProcessContext render;
            scene->Process(render);
            WarmUpLayers(scene, false);
        }
        m_application->DrawLoader(kStartLoaderProgress);
        device->EndFrame();
        for (int32_t i = 0; i < kWarmUpPresents; ++i) {
            if (device->BeginFrame())
                device->EndFrame();
            device->Present(1);
        }
        TrimRenderTargets();
        device->Flush();
    }
    m_clock.Start(false);
    for (int32_t i = 0; i < kClockWarmUpTicks; ++i)
        m_clock.Tick();
}

// ---- time -----------------------------------------------------------------------------------

void DocumentRunner::UpdateTime()
{
    if (!MakeCurrent())
        return;
    const FXBase::SoundDevice* sound = m_application ? m_application->GetSoundDevice() : nullptr;
    m_clock.SetAudioLatency(sound ? static_cast<double>(sound->GetLatency()) : 0.0);
    m_clock.Tick();

    double step = m_clock.IsRunning() ? m_clock.GetStep() : 0.0;
    step *= m_playbackRate;
    if (m_application && m_application->GetLaunchSettings().m_automatedTesting)
        step = kAutomatedTestingStep;
    if (m_clock.IsRunning() && !m_document->IsPaused())
        m_currentFrame += GetTimeBase() * step;
    m_frameDelta = step;

    if (!StopsAtEnd()) {
        const double limit = std::max(GetEffectiveEndFrame(), 1.0) - 0.01;
        if (m_currentFrame > limit) {
            m_currentFrame = std::max(m_currentFrame - limit, 0.0);
            if (IsLooping()) {
                FXBase::TimeLoopedEvent looped;
                SendToScene(looped, m_currentFrame);
            } else {
                Reset();
            }
        }
    }
    m_lastPosition = m_currentFrame;
}

void DocumentRunner::Seek(double seconds, double step)
{
    if (!MakeCurrent())
        return;
    const double timeBase = GetTimeBase();
    double current = seconds;
    m_currentFrame = seconds;
    m_frameDelta = step;
    if (!StopsAtEnd()) {
        const double end = std::max(GetEffectiveEndFrame() / timeBase, 2.0 / timeBase);
        const double lastFrame = end - 1.0 / timeBase;
        if (seconds > lastFrame) {
            current = std::clamp(std::fmod(seconds, end), 0.0, lastFrame);
            if (std::trunc(m_lastPosition / end) < std::trunc(seconds / end)) {
                if (IsLooping()) {
                    FXBase::TimeLoopedEvent looped;
                    SendToScene(looped, timeBase * current);
                } else {
                    Reset();
                }
            }
        }
    }
    m_lastPosition = seconds;
    m_currentFrame = timeBase * current;
    if (step < 0.0001 && seconds < 0.001) {
        FXBase::TimeEvent jumped;
        SendToScene(jumped, m_currentFrame);
    }
}

void DocumentRunner::Reset()
{
    if (!MakeCurrent())
        return;
    for (uint32_t s = 0; s < m_document->GetNumScenes(); ++s) {
        if (FXBase::Scene* scene = m_document->GetScene(s)) {
            FXBase::ResetStateEvent reset;
            reset.SetTime(0.0);
            scene->SendEvent(&reset);
        }
    }
}

void DocumentRunner::ResetAllNodes()
{
    if (!MakeCurrent())
        return;
    std::vector<FXBase::Node*> nodes;
    for (uint32_t s = 0; s < m_document->GetNumScenes(); ++s) {
        FXBase::Scene* scene = m_document->GetScene(s);
        for (uint32_t l = 0; scene && l < scene->GetNumLayers(); ++l) {
            FXBase::Layer* layer = scene->GetLayer(l);
            if (!layer || !layer->GetRootNode())
                continue;
            nodes.clear();
            layer->CollectAllNodes(nodes);
            for (FXBase::Node* node : nodes)
                SendOutOfRange(node, -1.0);
        }
    }
    m_idleReset = 1;
}

void DocumentRunner::CountIdleFrame()
{
    ++m_idleFrames;
    if (m_idleFrames > kIdleFramesBeforeReset && m_idleReset == 0)
        ResetAllNodes();
}

// ---- frame ----------------------------------------------------------------------------------

void DocumentRunner::ApplyLayerSelectors()
{
    int32_t selected = -1;
    for (uint32_t i = 0; i < m_document->GetNumExposedProperties(); ++i) {
        auto* selector = dynamic_cast<FXBase::Document::ExposedLayerProperty*>(m_document->GetExposedProperty(i));
        if (!selector || !m_scene)
            continue;
        const uint32_t count = m_scene->GetNumLayers();
        for (uint32_t l = 0; l < count; ++l)
            if (FXBase::Layer* layer = m_scene->GetLayer(l))
                layer->SetSolo(false);
        if (count == 0)
            continue;
        const int32_t index = std::clamp(selector->m_selectedLayer, 0, static_cast<int32_t>(count) - 1);
        if (FXBase::Layer* layer = m_scene->GetLayer(static_cast<uint32_t>(index)))
            layer->SetSolo(true);
        selected = index;
    }
    m_selectedLayer = selected;
}

void DocumentRunner::EndDeviceFrame(void* runner)
{
    auto* self = static_cast<DocumentRunner*>(runner);
    self->TrimRenderTargets();
    if (Core::BaseRenderDevice* device = self->m_application->GetRenderDevice())
        device->EndFrame();
}

bool DocumentRunner::UpdateFrame()
{
    if (!MakeCurrent())
        return false;
    m_idleFrames = 0;
    m_idleReset = 0;
    if (m_application)
        m_application->CountIdleFrames();
    m_frameTimer.Start();
    ApplyLayerSelectors();

    Core::BaseRenderDevice* device = m_application ? m_application->GetRenderDevice() : nullptr;
    bool rendered = false;
    if (device) {
        FXBase::CommsManager* comms = FXBase::CommsManager::GetInstance();
        device->SetGPUTimerEnabled(comms && comms->IsProfilingRequested() ? 1 : 0);
        if (device->BeginFrame()) {
            if (m_scene) {
                const LaunchSettings& launch = m_application->GetLaunchSettings();
                FXBase::FrameStepOptions options;
                options.m_playing = m_clock.IsRunning();
                options.m_flag = (launch.m_anaglyph && launch.m_anaglyphCompanion) ? 1 : 0;
                options.m_afterProcess = &DocumentRunner::EndDeviceFrame;
                options.m_afterProcessUser = this;
                FXBase::StepSceneFrame(*m_scene, m_currentFrame, m_frameDelta, options, &m_nodes);
                rendered = true;
            } else {
                EndDeviceFrame(this);
            }
        }
    }

    m_frameTimer.Tick();
    m_document->m_playbackTime = static_cast<float>(m_currentFrame);
    m_document->m_frameTime = static_cast<float>(m_frameTimer.GetDeltaTime());

    if (IsLooping()) {
        // An end frame of 1 or less (a scene without layers ends at INT_MIN) leaves nothing
        // to wrap into.
        const double span = m_endFrame - 1.0;
        if (span > 0.0 && m_currentFrame > span) {
            m_currentFrame = std::max(std::fmod(m_currentFrame - 1.0, span) + 1.0, 0.0);
            FXBase::TimeLoopedEvent looped;
            SendToScene(looped, m_currentFrame);
        }
    } else if (m_document->GetSettings().GetEndBehavior() == 2 && m_currentFrame >= m_endFrame) {
        m_quitRequested = true;
    }
    if (m_document->IsExitRequested())
        m_quitRequested = true;

    if (m_application && m_application->GetLaunchSettings().m_automatedTesting &&
        m_frameCount == m_application->GetLaunchSettings().m_automatedTestingNumber)
        CaptureFrame();
    ++m_frameCount;

    if (m_document->m_jumpRequested) {
        const int32_t target = m_document->m_jumpTarget;
        m_document->m_jumpRequested = false;
        m_document->m_jumpTarget = 0;
        Seek(static_cast<double>(target) / GetTimeBase(), 0.0);
        FXBase::TimeEvent jumped;
        SendToScene(jumped, m_currentFrame);
        if (target == 0)
            Reset();
    }
    return rendered;
}

void DocumentRunner::CaptureFrame()
{
    const LaunchSettings& launch = m_application->GetLaunchSettings();
    std::string drive;
    std::string folder;
    std::string name;
    std::string extension;
    Core::SplitPath(launch.m_projectPath, drive, folder, name, extension);
    const std::string file = launch.m_automatedTestingText + "\\" + name + ".png";

    bool saved = false;
    if (Core::BaseRenderDevice* device = m_application->GetRenderDevice()) {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        device->GetViewportRect(x, y, width, height);
        if (width > 0 && height > 0) {
            device->EnableReadback(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
            saved = device->ReadbackFrame() && device->SaveFrameImage(Core::ToNativePath(file).c_str(), true);
        }
    }
    if (!saved) {
        ORV_LOG(2, kRunnerModule) << "unable to save the automated testing frame: " << file;
        m_captureFailed = true;
    }
    m_quitRequested = true;
}

} // namespace Orvane::FXApplication
