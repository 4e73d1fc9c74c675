#pragma once
// Process-wide profiler of GPU and CPU time per named section of a frame. Sections nest;
// at the end of each frame the profiler waits for the frame's GPU timestamps, computes the
// durations and publishes them, with the nesting as parent indices, in a capture. Off by
// default; while off, Begin and End return after one flag test.
#include "Core/Renderer/ProfilerCapture.h"
#include "Core/System/Timer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::D3D11 {

class TimeStampQuery;

class GPUTimer {
public:
    struct Section {
        Section* parent = nullptr;
        TimeStampQuery* start = nullptr;
        TimeStampQuery* end = nullptr;
        double cpuStart = 0.0;
        double cpuEnd = 0.0;
        double gpuSeconds = 0.0;
        void* userData = nullptr;
        std::string name;
    };

    GPUTimer();
    ~GPUTimer();
    GPUTimer(const GPUTimer&) = delete;
    GPUTimer& operator=(const GPUTimer&) = delete;

    static GPUTimer* GetInstance() { return m_instance; }

    // Frame bracketing, called by the render device.
    void BeginFrame();
    void EndFrame();

    // Opens a named section (nothing while disabled or outside a frame).
    void Begin(const char* name, void* userData);
    // Closes the innermost open section (nothing while disabled or outside a frame).
    void End();

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    const Core::ProfilerCapture& GetCapture() const { return m_capture; }
    void CopyCapture(Core::ProfilerCapture& capture) const { capture = m_capture; }

    uint32_t GetFrameCounter() const { return m_frameCounter; }
    size_t GetTimeStampCount() const { return m_timeStamps.size(); }
    size_t GetSectionCount() const { return m_sections.size(); }
    size_t GetOpenSectionCount() const { return m_profilerStack.size(); }

private:
    struct FrameSlot {
        std::vector<Section*> sections;
        uint32_t frameNumber = 0;
    };

    TimeStampQuery* AcquireTimeStamp();
    void ReleaseTimeStamp(TimeStampQuery* timeStamp);

    std::vector<Section*> m_profilerStack;
    std::vector<Section*> m_sections;
    std::vector<Section*> m_freeSections;
    std::vector<TimeStampQuery*> m_timeStamps;
    std::vector<TimeStampQuery*> m_freeTimeStamps;
    FrameSlot* m_currentFrame = nullptr;
    FrameSlot m_frames[8];
    uint32_t m_nextFrame = 0;
    uint32_t m_frameCounter = 0;
    Core::ProfilerCapture m_capture;
    Core::Timer m_clock;
    bool m_enabled = false;

    static GPUTimer* m_instance;
};

// The process's profiler, or null.
inline GPUTimer* GetGPUTimer()
{
    return GPUTimer::GetInstance();
}

} // namespace Orvane::D3D11
