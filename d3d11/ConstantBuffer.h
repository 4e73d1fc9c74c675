#pragma once
// CPU-written shader constants, rewritten whole (lock, write, unlock) each time they are used.
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/RefCounter.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Orvane::Gpu {
class Buffer;
}

namespace Orvane::D3D11 {

class ConstantBuffer : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    ConstantBuffer();
    ~ConstantBuffer() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // The byte size is the size with its low four bits cleared, plus 16.
    bool Create(int32_t size);
    void* Lock();
    void Unlock();

    Gpu::Buffer* GetBuffer() const { return m_buffer; }
    const Gpu::BufferDesc& GetDesc() const { return m_desc; }
    int32_t GetSize() const { return m_size; }

private:
    Gpu::Buffer* m_buffer = nullptr;
    Gpu::BufferDesc m_desc{0, 0, 0, 0, 0, 0};
    int32_t m_size = 0;
};

} // namespace Orvane::D3D11
