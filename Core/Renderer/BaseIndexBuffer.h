#pragma once
// Device-independent base of the index buffers: reference-counted, optionally holding a CPU
// copy of the contents (an array made with new[]) that the device layer uploads on request.
#include "Core/System/RefCounter.h"

#include <cstdint>

namespace Orvane::Core {

class BaseIndexBuffer : public RefCounter {
public:
    BaseIndexBuffer() = default;
    // Frees the CPU data.
    ~BaseIndexBuffer() override;
    BaseIndexBuffer(const BaseIndexBuffer&) = delete;
    BaseIndexBuffer& operator=(const BaseIndexBuffer&) = delete;

    // Size of the device buffer in bytes.
    virtual uint32_t GetByteSize() const = 0;

    // Frees the array held so far, then holds the new one (or none).
    void SetData(uint8_t* data);
    uint8_t* GetData() const { return m_data; }

private:
    uint8_t* m_data = nullptr;
};

} // namespace Orvane::Core
