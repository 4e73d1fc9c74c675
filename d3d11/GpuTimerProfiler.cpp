#include "d3d11/GpuTimerProfiler.h"

#include "Core/System/Log.h"
#include "d3d11/GpuQuery.h"

#include <algorithm>

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "GPUTimer";
constexpr uint32_t kFrameSlots = 8;
} // namespace

GPUTimer* GPUTimer::m_instance = nullptr;

GPUTimer::GPUTimer()
    : m_clock(false)
{
    ORV_ASSERT_AT(kModule, __LINE__, m_instance == 0);
    m_instance = this;
}

GPUTimer::~GPUTimer()
{
    for (Section* section : m_sections)
        delete section;
    for (TimeStampQuery* timeStamp : m_timeStamps)
        timeStamp->Release();
    ORV_ASSERT_AT(kModule, __LINE__, m_instance == this);
    m_instance = nullptr;
}

TimeStampQuery* GPUTimer::AcquireTimeStamp()
{
    if (!m_freeTimeStamps.empty()) {
        TimeStampQuery* timeStamp = m_freeTimeStamps.back();
        m_freeTimeStamps.pop_back();
        return timeStamp;
    }
    auto* timeStamp = new TimeStampQuery();
    timeStamp->Create();
    m_timeStamps.push_back(timeStamp);
    return timeStamp;
}

void GPUTimer::ReleaseTimeStamp(TimeStampQuery* timeStamp)
{
    ORV_ASSERT_AT(kModule, __LINE__, timeStamp);
    if (timeStamp)
        m_freeTimeStamps.push_back(timeStamp);
}

void GPUTimer::BeginFrame()
{
    if (m_currentFrame)
        return;
    m_currentFrame = &m_frames[m_nextFrame];
    m_nextFrame = (m_nextFrame + 1) % kFrameSlots;
    m_currentFrame->sections.clear();
    m_currentFrame->frameNumber = m_frameCounter;
    if (m_enabled) {
        m_clock.Start();
        Begin("Frame Begin", nullptr);
    }
}

void GPUTimer::Begin(const char* name, void* userData)
{
    if (!m_enabled || !m_currentFrame)
        return;
    Section* section;
    if (!m_freeSections.empty()) {
        section = m_freeSections.back();
        m_freeSections.pop_back();
    } else {
        section = new Section();
        m_sections.push_back(section);
    }
    section->name = name ? name : "";
    section->userData = userData;
    section->start = AcquireTimeStamp();
    section->start->Take();
    section->end = nullptr;
    section->gpuSeconds = 0.0;
    section->parent = m_profilerStack.empty() ? nullptr : m_profilerStack.back();
    m_clock.Tick();
    section->cpuStart = m_clock.GetTime();
    m_profilerStack.push_back(section);
}

void GPUTimer::End()
{
    if (!m_enabled || !m_currentFrame)
        return;
    if (m_profilerStack.empty()) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_profilerStack.size()") << "Error : profiler stack underflow";
        return;
    }
    Section* section = m_profilerStack.back();
    m_clock.Tick();
    section->cpuEnd = m_clock.GetTime();
    section->end = AcquireTimeStamp();
    section->end->Take();
    m_currentFrame->sections.push_back(section);
    m_profilerStack.pop_back();
}

void GPUTimer::EndFrame()
{
    if (!m_currentFrame)
        return;
    if (m_enabled)
        End();
    m_capture.Clear();
    if (m_frameCounter >= kFrameSlots && m_enabled) {
        FrameSlot& slot = m_frames[(m_nextFrame + kFrameSlots - 1) % kFrameSlots];
        std::vector<Section*>& sections = slot.sections;
        if (!sections.empty())
            m_capture.m_frameNumber = slot.frameNumber;
        for (Section* section : sections) {
            if (!section->start)
                ORV_LOG_AT(2, kModule, __LINE__, "m_startTimeStamp");
            if (!section->end)
                ORV_LOG_AT(2, kModule, __LINE__, "m_endTimeStamp");
            if (section->start && section->end) {
                section->start->Resolve();
                section->end->Resolve();
                const double seconds = section->start->GetFrequency() == 0
                                           ? 0.0
                                           : TimeStampQuery::SecondsBetween(*section->start, *section->end);
                section->gpuSeconds = std::max(0.0, seconds);
            }
            if (section->start)
                ReleaseTimeStamp(section->start);
            if (section->end)
                ReleaseTimeStamp(section->end);
            section->start = nullptr;
            section->end = nullptr;
            m_capture.AddRecord(section->name.c_str(), section->gpuSeconds * 1000.0,
                                (section->cpuEnd - section->cpuStart) * 1000.0, section->userData);
        }
        for (size_t i = 0; i < sections.size(); ++i) {
            const Section* parent = sections[i]->parent;
            if (!parent)
                continue;
            const auto found = std::find(sections.begin(), sections.end(), parent);
            if (found != sections.end())
                m_capture.GetRecord(static_cast<uint32_t>(i)).parentIndex =
                    static_cast<int32_t>(found - sections.begin());
        }
        for (Section* section : sections)
            m_freeSections.push_back(section);
        sections.clear();
    }
    ++m_frameCounter;
    m_currentFrame = nullptr;
}

} // namespace Orvane::D3D11
