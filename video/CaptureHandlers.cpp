#include "video/CaptureHandlers.h"

#include "Core/System/Log.h"

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "Video\\MediaFoundationCapture";
}

// ---- DirectShow -----------------------------------------------------------------------------

DirectShowHandler::~DirectShowHandler()
{
    StopAllCaptures();
}

OrvaneVideo::CaptureCounters DirectShowHandler::GetCaptureCounters(int32_t index) const
{
    OrvaneVideo::CaptureCounters counters;
    if (index < 0 || index >= GetCaptureCount() || !m_captures[static_cast<size_t>(index)].filter)
        return counters;
    const TextureTransformVideoFilter& filter = *m_captures[static_cast<size_t>(index)].filter;
    counters.captured = filter.m_framesCaptured;
    counters.sentToGpu = filter.m_framesSentToGpu;
    counters.takenByApp = filter.m_framesTakenByApp;
    return counters;
}

void DirectShowHandler::UpdateCaptures()
{
    for (const Capture& capture : m_captures)
        if (capture.filter)
            capture.filter->UpdateFrame();
}

void DirectShowHandler::StopAllCaptures()
{
    for (Capture& capture : m_captures)
        delete capture.filter;
    m_captures.clear();
}

void DirectShowHandler::AddCapture(TextureTransformVideoFilter* filter)
{
    m_captures.push_back(Capture{filter});
}

// ---- Media Foundation -----------------------------------------------------------------------

void MediaFoundationCaptureTexture::Update()
{
    if (!m_readerRunning)
        return;
    if (!m_requested) {
        ORV_LOG(0, kModule) << "Requesting first capture frame.";
        m_requested = true;
    }
}

MediaFoundationHandler::~MediaFoundationHandler()
{
    Shutdown();
}

OrvaneVideo::CaptureCounters MediaFoundationHandler::GetCaptureCounters(int32_t index) const
{
    OrvaneVideo::CaptureCounters counters;
    if (index < 0 || index >= GetCaptureCount() || !m_captures[static_cast<size_t>(index)])
        return counters;
    const MediaFoundationCaptureTexture& texture = *m_captures[static_cast<size_t>(index)];
    counters.captured = texture.m_framesCaptured;
    counters.sentToGpu = texture.m_framesSentToGpu;
    counters.takenByApp = texture.m_framesTakenByApp;
    return counters;
}

void MediaFoundationHandler::UpdateCaptures()
{
    for (MediaFoundationCaptureTexture* texture : m_captures)
        if (texture)
            texture->Update();
}

void MediaFoundationHandler::Shutdown()
{
    for (MediaFoundationCaptureTexture* texture : m_captures)
        delete texture;
    m_captures.clear();
}

void MediaFoundationHandler::AddCapture(MediaFoundationCaptureTexture* texture)
{
    m_captures.push_back(texture);
}

} // namespace Orvane::D3D11
