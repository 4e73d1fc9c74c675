#pragma once
// GPU queries: TIMESTAMP (a GL timestamp in nanoseconds) and TIMESTAMP_DISJOINT (frequency
// 1e9, never disjoint). Other kinds are refused at creation.
#include "platform/gpu/Object.h"
#include "platform/gpu/PipelineTypes.h"

namespace Orvane::Gpu {

class Query final : public DeviceChild {
public:
    void GetDesc(QueryDesc* desc) const;
    // Bytes GetData delivers: 8 for a timestamp, 16 for a disjoint query.
    uint32_t GetDataSize() const;

private:
    friend class Device;
    friend class Context;
    Query(Device* device, const QueryDesc& desc, uint32_t glQuery);
    ~Query() override;

    QueryDesc m_desc;
    uint32_t m_glQuery = 0; // timestamps only
    bool m_issued = false;  // End was called at least once
};

} // namespace Orvane::Gpu
