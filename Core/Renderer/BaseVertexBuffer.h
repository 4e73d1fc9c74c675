#pragma once
// Device-independent base of the vertex buffers: reference-counted, optionally holding a CPU
// copy of the contents (an array made with new[]) that the device layer uploads on request.
#include "Core/System/RefCounter.h"

#include <cstdint>

namespace Orvane::Core {

class BaseVertexBuffer : public RefCounter {
public:
    BaseVertexBuffer() = default;
    // Frees the CPU data.
    ~BaseVertexBuffer() override;
    BaseVertexBuffer(const BaseVertexBuffer&) = delete;
    BaseVertexBuffer& operator=(const BaseVertexBuffer&) = delete;

    // Size of the device buffer in bytes.
    virtual uint32_t GetByteSize() const = 0;

    // Holds the new array (or none). With deleteOld the array held so far is freed; without
    // it, it is left to its other owner.
    void SetData(uint8_t* data, bool deleteOld);
    uint8_t* GetData() const { return m_data; }

private:
    uint8_t* m_data = nullptr;
};

} // namespace Orvane::Core
