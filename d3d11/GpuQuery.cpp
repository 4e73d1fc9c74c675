#include "d3d11/GpuQuery.h"

#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Query.h"

#include <chrono>
#include <cstring>

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "Query";
constexpr auto kGetDataTimeout = std::chrono::seconds(1);
} // namespace

Query::Query()
{
    RenderDevice::Register(this);
}

Query::~Query()
{
    RenderDevice::Unregister(this);
    Gpu::SafeRelease(m_query);
}

bool Query::OnLostDevice()
{
    Gpu::SafeRelease(m_query);
    m_pending = false;
    return true;
}

bool Query::OnResetDevice()
{
    return Create(m_kind);
}

bool Query::Create(uint32_t kind)
{
    m_kind = kind;
    m_pending = false;
    Gpu::SafeRelease(m_query);
    Gpu::Device* device = RenderDevice::CurrentDevice();
    Gpu::QueryDesc desc;
    desc.Query = kind;
    desc.MiscFlags = 0;
    if (!device || device->CreateQuery(&desc, &m_query) != Gpu::S_OK || !m_query) {
        m_query = nullptr;
        ORV_LOG(1, kModule) << "unable to create query";
        return false;
    }
    return true;
}

bool Query::Begin()
{
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!m_query || !context) {
        ORV_LOG(1, kModule) << "invalid query";
        return false;
    }
    context->Begin(m_query);
    return true;
}

bool Query::End()
{
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!m_query || !context) {
        ORV_LOG(1, kModule) << "invalid query";
        return false;
    }
    context->End(m_query);
    m_pending = true;
    return true;
}

bool Query::GetData()
{
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!m_query || !context) {
        ORV_LOG(1, kModule) << "invalid query";
        return false;
    }
    if (!m_pending)
        return false;
    const uint32_t size = m_kind == Gpu::QUERY_TIMESTAMP_DISJOINT ? 16u : 8u;
    uint8_t data[16] = {};
    const auto deadline = std::chrono::steady_clock::now() + kGetDataTimeout;
    for (;;) {
        const Gpu::Result result = context->GetData(m_query, data, size, 0);
        if (result == Gpu::S_OK)
            break;
        // Anything but "not ready" is an error (a removed device never answers).
        if (result != Gpu::S_FALSE) {
            ORV_LOG(1, kModule) << "query data unavailable (error " << result << ")";
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ORV_LOG(1, kModule) << "query data not ready after one second";
            return false;
        }
    }
    std::memcpy(m_result, data, size);
    m_pending = false;
    return true;
}

uint64_t Query::GetResultUInt64() const
{
    uint64_t value = 0;
    std::memcpy(&value, m_result, sizeof(value));
    return value;
}

TimeStampQuery::~TimeStampQuery()
{
    if (m_timeStamp)
        m_timeStamp->Release();
    if (m_disjoint)
        m_disjoint->Release();
}

bool TimeStampQuery::Create()
{
    if (!m_timeStamp)
        m_timeStamp = new Query();
    if (!m_disjoint)
        m_disjoint = new Query();
    m_timeStamp->Create(Gpu::QUERY_TIMESTAMP);
    m_disjoint->Create(Gpu::QUERY_TIMESTAMP_DISJOINT);
    return true;
}

void TimeStampQuery::Take()
{
    if (!m_timeStamp || !m_disjoint)
        return;
    m_disjoint->Begin();
    m_timeStamp->End();
    m_disjoint->End();
}

bool TimeStampQuery::Resolve()
{
    if (!m_timeStamp || !m_disjoint)
        return false;
    m_timeStamp->GetData();
    m_disjoint->GetData();
    m_ticks = m_timeStamp->GetResultUInt64();
    m_frequency = m_disjoint->GetResultUInt64();
    return true;
}

double TimeStampQuery::SecondsBetween(uint64_t startTicks, uint64_t endTicks, uint64_t frequency)
{
    const uint64_t difference = endTicks - startTicks;
    return static_cast<double>(difference) / static_cast<double>(frequency);
}

double TimeStampQuery::SecondsBetween(const TimeStampQuery& start, const TimeStampQuery& end)
{
    return SecondsBetween(start.m_ticks, end.m_ticks, start.m_frequency);
}

} // namespace Orvane::D3D11
