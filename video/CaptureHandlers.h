#pragma once
// The capture back ends the render device owns: DirectShow and Media Foundation. The player
// opens no capture device, so both handlers start and stay empty; the device steps, counts,
// stops and deletes them like any other.
#include "d3d11/RenderDeviceServices.h"

#include <vector>

namespace Orvane::D3D11 {

// The video filter of one DirectShow capture: its per-frame step and frame counters.
class TextureTransformVideoFilter {
public:
    virtual ~TextureTransformVideoFilter() = default;
    // Per-frame step of the capture; nothing to take without a capture graph.
    virtual void UpdateFrame() {}

    uint32_t m_framesCaptured = 0;
    uint32_t m_framesSentToGpu = 0;
    uint32_t m_framesTakenByApp = 0;
};

class DirectShowHandler : public OrvaneVideo::DirectShowHandler {
public:
    struct Capture {
        TextureTransformVideoFilter* filter = nullptr; // owned
    };

    DirectShowHandler() = default;
    ~DirectShowHandler() override;

    int32_t GetCaptureCount() const override { return static_cast<int32_t>(m_captures.size()); }
    OrvaneVideo::CaptureCounters GetCaptureCounters(int32_t index) const override;
    void UpdateCaptures() override;
    void StopAllCaptures() override;

    // Adds a capture (the handler takes the filter).
    void AddCapture(TextureTransformVideoFilter* filter);

private:
    std::vector<Capture> m_captures;
};

// The texture object of one Media Foundation capture.
class MediaFoundationCaptureTexture {
public:
    virtual ~MediaFoundationCaptureTexture() = default;
    // Takes the newest captured frame while the reader runs; the first request is logged.
    virtual void Update();

    bool m_readerRunning = false;
    bool m_requested = false;
    uint32_t m_framesCaptured = 0;
    uint32_t m_framesSentToGpu = 0;
    uint32_t m_framesTakenByApp = 0;
};

class MediaFoundationHandler : public OrvaneVideo::MediaFoundationHandler {
public:
    MediaFoundationHandler() = default;
    ~MediaFoundationHandler() override;

    int32_t GetCaptureCount() const override { return static_cast<int32_t>(m_captures.size()); }
    OrvaneVideo::CaptureCounters GetCaptureCounters(int32_t index) const override;
    void UpdateCaptures() override;
    // Stops every capture; the framework is never started here, so there is nothing to shut.
    void Shutdown() override;

    void AddCapture(MediaFoundationCaptureTexture* texture);

private:
    std::vector<MediaFoundationCaptureTexture*> m_captures; // owned
};

} // namespace Orvane::D3D11
