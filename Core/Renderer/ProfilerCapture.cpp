#include "Core/Renderer/ProfilerCapture.h"

namespace Orvane::Core {

ProfilerCapture::~ProfilerCapture() = default;

ProfilerCapture& ProfilerCapture::operator=(const ProfilerCapture& other)
{
    if (this == &other)
        return *this;
    m_frameNumber = other.m_frameNumber;
    m_frameValue = other.m_frameValue;
    m_records.Clear();
    for (uint32_t i = 0; i < other.m_records.GetCount(); ++i)
        m_records.PushBack(*other.m_records.At(i));
    return *this;
}

int32_t ProfilerCapture::AddRecord(const char* name, double gpuMs, double cpuMs, void* userData)
{
    Record record;
    record.name = name ? name : "";
    record.userData = userData;
    record.gpuMs = gpuMs;
    record.cpuMs = cpuMs;
    return AppendRecord(record);
}

int32_t ProfilerCapture::AppendRecord(const Record& record)
{
    m_records.PushBack(record);
    return static_cast<int32_t>(m_records.GetCount() - 1);
}

uint32_t ProfilerCapture::GetTotalsForUserData(double& gpuMs, double& cpuMs, const void* userData) const
{
    gpuMs = 0.0;
    cpuMs = 0.0;
    uint32_t summed = 0;
    const uint32_t count = m_records.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const Record& record = *m_records.At(i);
        if (record.userData != userData)
            continue;
        const int32_t parent = record.parentIndex;
        if (parent >= 0 && static_cast<uint32_t>(parent) < count && m_records.At(parent)->userData == userData)
            continue;
        gpuMs += record.gpuMs;
        cpuMs += record.cpuMs;
        ++summed;
    }
    return summed;
}

} // namespace Orvane::Core
