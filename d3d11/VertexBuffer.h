#pragma once
// The GPU half of a vertex array: static with initial data, or dynamic and written through
// locks; uploads the CPU copy its base holds on request.
#include "Core/Renderer/BaseVertexBuffer.h"
#include "Core/Renderer/RenderDeviceListener.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Orvane::Gpu {
class Buffer;
class View;
} // namespace Orvane::Gpu

namespace Orvane::D3D11 {

class VertexBuffer : public Core::RenderDeviceListener, public Core::BaseVertexBuffer {
public:
    VertexBuffer();
    ~VertexBuffer() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    uint64_t GetMemorySize() const override { return GetByteSize(); }
    uint32_t GetByteSize() const override { return m_desc.ByteWidth; }

    bool Create(uint32_t size, bool dynamic, const void* data);
    void* Lock();
    void Unlock();
    // Sends the base's CPU copy for the buffer's whole byte width.
    bool UploadData();

    Gpu::Buffer* GetBuffer() const { return m_vertexBuffer; }
    const Gpu::BufferDesc& GetDesc() const { return m_desc; }

private:
    Gpu::Buffer* m_vertexBuffer = nullptr;
    Gpu::View* m_view = nullptr;
    Gpu::BufferDesc m_desc{0, 0, 0, 0, 0, 0};
};

} // namespace Orvane::D3D11
