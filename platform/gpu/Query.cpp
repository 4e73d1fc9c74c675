// Timestamp queries over GL timestamp queries (nanoseconds), and disjoint queries that always
// answer a frequency of 1e9 ticks per second and never report a disjoint interval.
#include "platform/gpu/Query.h"

#include "Core/System/Log.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/ResourceImpl.h"
#include "platform/window/GLContext.h"

#include <cstring>

namespace Orvane::Gpu {

Query::Query(Device* device, const QueryDesc& desc, uint32_t glQuery)
    : DeviceChild(device), m_desc(desc), m_glQuery(glQuery)
{
}

Query::~Query()
{
    if (m_glQuery && Platform::GLContext::Exists())
        glDeleteQueries(1, &m_glQuery);
}

void Query::GetDesc(QueryDesc* desc) const
{
    if (desc)
        *desc = m_desc;
}

uint32_t Query::GetDataSize() const
{
    return m_desc.Query == QUERY_TIMESTAMP_DISJOINT ? static_cast<uint32_t>(sizeof(QueryDataTimestampDisjoint))
                                                    : static_cast<uint32_t>(sizeof(uint64_t));
}

Result Device::CreateQuery(const QueryDesc* desc, Query** query)
{
    constexpr const char* op = "CreateQuery";
    if (query)
        *query = nullptr;
    if (!CheckThread(op))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (!desc || (desc->Query != QUERY_TIMESTAMP && desc->Query != QUERY_TIMESTAMP_DISJOINT) || desc->MiscFlags != 0) {
        ORV_LOG(1, kGpuModule) << op << ": query kind " << (desc ? desc->Query : 0)
                               << " is not offered (timestamp and timestamp-disjoint queries only)";
        return E_INVALIDARG;
    }
    if (!query)
        return S_FALSE;
    GLuint name = 0;
    if (desc->Query == QUERY_TIMESTAMP)
        glCreateQueries(GL_TIMESTAMP, 1, &name);
    *query = new Query(this, *desc, name);
    return S_OK;
}

void Context::Begin(Query* query)
{
    // Timestamps have no beginning; a disjoint query's interval needs nothing from GL.
    if (!query)
        ORV_LOG(1, kGpuModule) << "Begin: no query";
}

void Context::End(Query* query)
{
    if (!query) {
        ORV_LOG(1, kGpuModule) << "End: no query";
        return;
    }
    if (!Usable("End"))
        return;
    if (query->m_glQuery)
        glQueryCounter(query->m_glQuery, GL_TIMESTAMP);
    query->m_issued = true;
}

Result Context::GetData(Query* query, void* data, uint32_t dataSize, uint32_t flags)
{
    constexpr const char* op = "GetData";
    if (!m_device)
        return E_FAIL;
    if (m_device->IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (!query || (data && dataSize != query->GetDataSize()) || (!data && dataSize != 0)) {
        ORV_LOG(1, kGpuModule) << op << ": " << dataSize << " bytes asked of a query that answers "
                               << (query ? query->GetDataSize() : 0);
        return E_INVALIDARG;
    }
    if (!Usable(op))
        return E_FAIL;
    if (!query->m_issued)
        return S_FALSE;
    if (query->m_desc.Query == QUERY_TIMESTAMP_DISJOINT) {
        if (data) {
            QueryDataTimestampDisjoint result;
            result.Frequency = 1000000000ull;
            result.Disjoint = 0;
            std::memcpy(data, &result, sizeof(result));
        }
        return S_OK;
    }
    GLuint available = GL_FALSE;
    glGetQueryObjectuiv(query->m_glQuery, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) {
        if (!(flags & ASYNC_GETDATA_DONOTFLUSH))
            glFlush();
        return S_FALSE;
    }
    if (data) {
        GLuint64 ticks = 0;
        glGetQueryObjectui64v(query->m_glQuery, GL_QUERY_RESULT, &ticks);
        const uint64_t value = ticks;
        std::memcpy(data, &value, sizeof(value));
    }
    return S_OK;
}

} // namespace Orvane::Gpu
