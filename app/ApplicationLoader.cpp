// The loading screen: the centred picture with its progress bar (or the project's own
// loader resources), the message pump of the first frame, and the resource callback
// through which the document's loading reports its progress.
#include "app/Application.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/Renderer/BaseDrawContext.h"
#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/Renderer/BaseTexture.h"
#include "Core/Renderer/PNGFile.h"
#include "Core/System/StartupValues.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Resource/Resource.h"
#include "app/LoaderImages.h"
#include "d3d11/RenderDevice.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Orvane::FXApplication {

namespace {

constexpr double kLoaderInterval = 0.1;
constexpr double kPumpWaitSeconds = 0.1;

bool IsInFrame(Core::BaseRenderDevice* device)
{
    const auto* d3d = dynamic_cast<const D3D11::RenderDevice*>(device);
    return d3d && d3d->IsInFrame();
}

// A device texture named "loader" made from embedded picture `index`; null when the
// picture cannot be decoded or the texture cannot be made. The caller holds one reference.
Core::BaseTexture* MakeLoaderTexture(Core::BaseDrawContext* context, uint32_t index)
{
    const EmbeddedImage image = GetLoaderImage(index);
    Core::PNGFile png;
    if (!image.m_data || !png.Decode(image.m_data, image.m_size) || !png.GetPixels() || png.GetChannels() != 4 ||
        png.GetBitDepth() != 8)
        return nullptr;
    Core::BaseTexture* texture =
        context->CreateTexture(1, "loader", png.GetPixels(), png.GetWidth(), png.GetHeight(), 32);
    // The draw context keeps the texture it made; the application's reference is its own.
    if (texture)
        texture->AddRef();
    return texture;
}

// Updates and renders the scene at one frame, as the last frame of the loading screen.
void RenderSceneAt(FXBase::Scene* scene, double frame)
{
    FXBase::UpdateContext update;
    update.m_time = update.m_globalTime = update.m_secondTime = update.m_secondGlobalTime = frame;
    update.m_timeDelta = 0.1;
    scene->Update(update);
    FXBase::ProcessContext render;
    render.m_time = render.m_globalTime = render.m_secondTime = render.m_secondGlobalTime = frame;
    render.m_timeDelta = 0.1;
    scene->Process(render);
}

} // namespace

void Application::DrawLoader(float progress)
{
    if (!m_loaderEnabled)
        return;
    if (!m_loaderTimer.IsRunning()) {
        m_loaderTimer.Start();
        m_lastLoaderDraw = 0.0;
    }
    m_loaderTimer.Tick();
    const double time = m_loaderTimer.GetTime();
    if (time - m_lastLoaderDraw < kLoaderInterval)
        return;
    m_lastLoaderDraw = time;

    Core::BaseRenderDevice* device = m_renderDevice;
    if (!device)
        return;
    if (m_loaderOverlays[0]) {
        const bool begin = !IsInFrame(device);
        if (begin && !device->BeginFrame())
            return;
        FXBase::Resource* overlay =
            (m_loaderOverlays[1] && progress > 0.6f) ? m_loaderOverlays[1] : m_loaderOverlays[0];
        overlay->DrawFrame(nullptr, 0);
        if (begin) {
            device->EndFrame();
            device->Present(1);
        }
        return;
    }

    Core::BaseDrawContext* context = device->GetDrawContext();
    if (context) {
        for (uint32_t i = 0; i < kNumLoaderImages; ++i)
            if (!m_loaderTextures[i])
                m_loaderTextures[i] = MakeLoaderTexture(context, i);
    }
    if (!m_loaderTextures[0] || !context)
        return;
    const bool begin = !IsInFrame(device);
    if (begin && !device->BeginFrame())
        return;

    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    device->GetViewportRect(x, y, width, height);
    context->m_modelTransform = Core::Matrix4::Identity();
    // A head-mounted display has no overlay drawing in this system: nothing is drawn into it.
    if (!device->GetHMD()) {
        context->SetViewportTransform(x, y, width, height);
        context->SetScissorRect(x, y, x + width, y + height);
        const int32_t side = std::min(width, static_cast<int32_t>(kLoaderImageSize));
        const int32_t left = (width - side) / 2;
        const int32_t top = (height - side) / 2;
        const float imageSize = static_cast<float>(kLoaderImageSize);
        const Core::Colour white(1.0f, 1.0f, 1.0f, 1.0f);
        const Core::Vector2 corner(static_cast<float>(left), static_cast<float>(top));
        const Core::Vector2 opposite(static_cast<float>(left + side), static_cast<float>(top + side));
        context->RenderTextureRegion(m_loaderTextures[0], corner, opposite, Core::Vector2(0.0f, 0.0f),
                                     Core::Vector2(imageSize, imageSize), white, 0);
        const int32_t barX = static_cast<int32_t>(static_cast<uint32_t>(width) / 2u) - 200;
        const int32_t barY = static_cast<int32_t>(static_cast<uint32_t>(height) / 2u) + 150;
        const float bx = static_cast<float>(barX);
        const float by = static_cast<float>(barY);
        context->RenderRect(Core::Vector2(bx, by), Core::Vector2(bx + 400.0f, by + 20.0f),
                            Core::Colour(0.1f, 0.1f, 0.1f, 1.0f));
        context->RenderRect(Core::Vector2(bx, by), Core::Vector2(bx + 400.0f * progress, by + 20.0f),
                            Core::Colour(0.2f, 0.2f, 0.2f, 1.0f));
    }
    if (begin) {
        device->EndFrame();
        device->Present(1);
    }
}

bool Application::PumpLoader()
{
    // Makes sure the queue exists, then takes one message, waiting a little for it: a
    // machine without a display may never send one.
    Platform::Message message;
    Platform::PeekMessage(&message, nullptr, 0, 0, Platform::PM_NOREMOVE);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPumpWaitSeconds);
    for (;;) {
        if (Platform::PeekMessage(&message, nullptr, 0, 0, Platform::PM_REMOVE)) {
            if (message.message == Platform::WM_QUIT) {
                // The quit request is the main loop's to act on.
                Platform::PostQuitMessage(static_cast<int32_t>(message.wParam));
            } else {
                Platform::TranslateMessage(&message);
                Platform::DispatchMessage(&message);
            }
            break;
        }
        if (std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Core::g_loadingScreenTimer.Start();
    DrawLoader(0.0f);
    Core::g_loadingScreenTimer.Tick();
    return true;
}

// ---- the resource callback ------------------------------------------------------------------------

void Application::OnLoadProgress(FXBase::Resource* /*resource*/, float progress)
{
    DrawLoader(progress * 0.75f);
}

void Application::OnResourcesLoaded()
{
    FXBase::Document* document = FXBase::Document::GetCurrent();
    Core::BaseRenderDevice* device = m_renderDevice;
    if (!document || !device)
        return;
    // The scene that is about to play.
    const int32_t sceneIndex = m_launchSettings.m_sceneIndex;
    FXBase::Scene* scene = (sceneIndex >= 0 && static_cast<uint32_t>(sceneIndex) < document->GetNumScenes())
                               ? document->GetScene(static_cast<uint32_t>(sceneIndex))
                               : nullptr;
    const double lastFrame = scene ? static_cast<double>(scene->GetEndTime()) - 1.0 : 0.0;

    if (document->GetSettings().GetFadeLoader()) {
        Core::Timer timer;
        timer.Start();
        double fade = 0.0;
        for (;;) {
            const bool done = fade >= 1.0;
            if (device->BeginFrame()) {
                if (scene)
                    RenderSceneAt(scene, lastFrame);
                else if (m_loaderOverlays[0])
                    m_loaderOverlays[0]->DrawFrame(nullptr, 0);
                device->EndFrame();
                device->Present(1);
            }
            timer.Tick();
            fade = std::min(fade + timer.GetDeltaTime() * 0.6, 1.0);
            if (done)
                break;
        }
        return;
    }
    if (!scene)
        return;
    for (int32_t frame = 0; frame < 4; ++frame) {
        if (!device->BeginFrame())
            continue;
        RenderSceneAt(scene, lastFrame);
        device->EndFrame();
        device->Present(1);
    }
}

} // namespace Orvane::FXApplication
