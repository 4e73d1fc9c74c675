// GPU frame timing, the statistics overlay and the memory statistics of the device.
#include "d3d11/RenderDevice.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Vector.h"
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/ArtnetManager.h"
#include "Core/System/StringUtils.h"
#include "d3d11/BitmapText.h"
#include "d3d11/GpuQuery.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDeviceServices.h"
#include "d3d11/RenderTargetCache.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace Orvane::D3D11 {

namespace {

constexpr int32_t kRingSize = 30;

double MeanOf(const double (&ring)[kRingSize])
{
    double sum = 0.0;
    for (double value : ring)
        sum += value;
    return sum / kRingSize;
}

} // namespace

// ---- frame timing ---------------------------------------------------------------------------

void RenderDevice::UpdateFrameTiming()
{
    const uint32_t n = static_cast<uint32_t>(m_frameQueryCount);
    if (n <= 6)
        return;
    TimeStampQuery* older = m_frameQueries[(n - 6) % 8];
    TimeStampQuery* newer = m_frameQueries[(n - 5) % 8];
    if (!older || !newer)
        return;
    older->Resolve();
    newer->Resolve();
    const uint64_t frequency = older->GetFrequency();
    const double seconds =
        frequency ? static_cast<double>(newer->GetTicks() - older->GetTicks()) / static_cast<double>(frequency) : 0.0;
    RecordFrameInterval(seconds);
}

void RenderDevice::RecordFrameInterval(double seconds)
{
    double fps = 0.0;
    if (seconds >= 0.0 && seconds > 0.00001)
        fps = 1.0 / seconds;
    m_gpuFramesPerSecond = std::min(fps, 5000.0);
    m_fpsRing[m_fpsRingIndex] = m_gpuFramesPerSecond;
    m_fpsRingIndex = (m_fpsRingIndex + 1) % kRingSize;
}

double RenderDevice::GetFramesPerSecond()
{
    return MeanOf(m_fpsRing);
}

double RenderDevice::GetAverageFramesPerSecond()
{
    return MeanOf(m_fpsRing);
}

double RenderDevice::GetFrameTime()
{
    return 1.0 / std::max(MeanOf(m_fpsRing), 0.00001);
}

// ---- statistics overlay ---------------------------------------------------------------------

uint64_t RenderDevice::GetProcessWorkingSet()
{
    // Resident pages of the process (the second field of statm).
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    if (read != 2)
        return 0;
    const long page = sysconf(_SC_PAGESIZE);
    return resident * static_cast<uint64_t>(page > 0 ? page : 4096);
}

bool RenderDevice::ComputeStatisticsLayout(StatisticsLayout& layout) const
{
    const double w = m_viewport.Width;
    const double h = m_viewport.Height;
    // An empty viewport has no aspect to lay the text out in.
    if (!(w > 0.0) || !(h > 0.0))
        return false;
    const double a = w * 1.3 / h;
    const double b = h * 1.3 / w;
    const double f = std::min(a, b);
    layout.x = -0.95f;
    layout.y = 0.9f;
    layout.size = static_cast<float>(0.03 * w / 48.0 / f);
    layout.step = static_cast<float>(0.03 / f);
    return true;
}

std::vector<std::string> RenderDevice::BuildStatisticsLines(const char* const* extraLines, int32_t count) const
{
    std::vector<std::string> lines;
    const double fps = MeanOf(m_fpsRing);
    const double milliseconds = 1000.0 / std::max(fps, 0.00001);
    lines.push_back(Core::FormatString("GPU Frames per second: %.1f   ( %.1f milliseconds )", fps, milliseconds));
    lines.push_back(Core::FormatString("Main Memory used: %d mb", static_cast<int>(GetProcessWorkingSet() >> 20)));
    const uint64_t cacheKB = m_renderTargetCache ? m_renderTargetCache->GetMemorySizeKB() : 0;
    lines.push_back(Core::FormatString("VRAM used: %d mb", static_cast<int>(cacheKB >> 10)));
    lines.push_back(Core::FormatString("Viewport resolution: %d x %d", m_settings.width, m_settings.height));
    if (Core::ArtnetManager::GetInstance()) {
        const auto& age = GetRenderDeviceServices().artnetSecondsSinceReceive;
        lines.push_back(Core::FormatString("Artnet active, last received %.2f seconds ago", age ? age() : 0.0));
    } else {
        lines.push_back("Artnet disabled");
    }
    auto captureLines = [&lines](const char* name, const OrvaneVideo::CaptureCounters& c) {
        lines.push_back(Core::FormatString("%s: Captured: %d frames; App: %d frames; Sent to GPU: %d frames", name,
                                           static_cast<int>(c.captured), static_cast<int>(c.takenByApp),
                                           static_cast<int>(c.sentToGpu)));
        lines.push_back(Core::FormatString("%s: Captured but dropped: %d frames; App got old frame: %d frames", name,
                                           static_cast<int>(c.captured - c.sentToGpu),
                                           static_cast<int>(c.takenByApp - c.sentToGpu)));
    };
    if (m_directShowHandler) {
        OrvaneVideo::CaptureCounters counters;
        if (m_directShowHandler->GetCaptureCount() > 0)
            counters = m_directShowHandler->GetCaptureCounters(0);
        captureLines("DirectShow", counters);
    }
    if (m_mediaFoundationHandler && m_mediaFoundationHandler->GetCaptureCount() > 0)
        captureLines("MediaFoundation", m_mediaFoundationHandler->GetCaptureCounters(0));
    for (int32_t i = 0; extraLines && i < count; ++i)
        lines.push_back(extraLines[i] ? extraLines[i] : "");
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& line) { return line.empty(); }),
                lines.end());
    return lines;
}

void RenderDevice::DrawStatistics(const char* const* extraLines, int32_t count)
{
    StatisticsLayout layout;
    if (!m_statisticsText || !ComputeStatisticsLayout(layout))
        return;
    const Core::Colour colour(0.8f, 0.8f, 0.8f, 1.0f);
    float y = layout.y;
    for (const std::string& line : BuildStatisticsLines(extraLines, count)) {
        m_statisticsText->AddText(line.c_str(), Core::Vector2(layout.x, y), layout.size, colour);
        y -= layout.step;
    }
    m_statisticsText->Render();
}

// ---- memory ---------------------------------------------------------------------------------

uint64_t RenderDevice::GetVideoMemoryUsed()
{
    uint64_t bytes = 0;
    for (const Core::RenderDeviceListener* listener : m_listeners)
        bytes += listener->GetMemorySize();
    uint64_t kilobytes = bytes / 1024;
    if (m_renderTargetCache)
        kilobytes += m_renderTargetCache->GetMemorySizeKB();
    return kilobytes;
}

uint64_t RenderDevice::GetRecentVideoMemoryUsed(uint32_t maxAge)
{
    uint64_t bytes = 0;
    for (const Core::RenderDeviceListener* listener : m_listeners)
        bytes += listener->GetMemorySize();
    uint64_t kilobytes = bytes / 1024;
    if (m_renderTargetCache)
        kilobytes += m_renderTargetCache->GetKeptMemorySizeKB(static_cast<int32_t>(std::min<uint32_t>(maxAge, INT32_MAX)));
    return kilobytes;
}

// ---- GPU profiler ---------------------------------------------------------------------------

bool RenderDevice::GetGPUTimings(Core::ProfilerCapture* timings)
{
    if (!m_gpuTimer || !m_gpuTimer->IsEnabled() || !timings)
        return false;
    m_gpuTimer->CopyCapture(*timings);
    return true;
}

void RenderDevice::SetGPUTimerEnabled(int32_t enabled)
{
    if (m_gpuTimer)
        m_gpuTimer->SetEnabled(enabled != 0);
}

bool RenderDevice::IsGPUTimerEnabled()
{
    return m_gpuTimer && m_gpuTimer->IsEnabled();
}

} // namespace Orvane::D3D11
