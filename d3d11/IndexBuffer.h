#pragma once
// The GPU half of an index array of 32-bit indices: immutable with initial data, dynamic
// and written through locks, or raw and shader-writable so compute effects can build it.
#include "Core/Renderer/BaseIndexBuffer.h"
#include "Core/Renderer/RenderDeviceListener.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Orvane::Gpu {
class Buffer;
class ShaderResourceView;
class UnorderedAccessView;
} // namespace Orvane::Gpu

namespace Orvane::D3D11 {

class IndexBuffer : public Core::RenderDeviceListener, public Core::BaseIndexBuffer {
public:
    IndexBuffer();
    ~IndexBuffer() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    uint64_t GetMemorySize() const override { return GetByteSize(); }
    uint32_t GetByteSize() const override { return m_desc.ByteWidth; }

    // Neither dynamic nor given data (and not shader-writable): a zero-filled DEFAULT buffer.
    bool Create(uint32_t size, bool dynamic, const void* data, bool shaderWritable);
    void* Lock();
    void Unlock();
    bool UploadData();
    bool Bind();

    Gpu::Buffer* GetBuffer() const { return m_indexBuffer; }
    Gpu::UnorderedAccessView* GetUAV() const { return m_unorderedAccessView; }
    Gpu::ShaderResourceView* GetShaderView() const { return m_shaderView; }
    const Gpu::BufferDesc& GetDesc() const { return m_desc; }
    uint32_t GetIndexFormat() const { return m_indexFormat; }

private:
    Gpu::Buffer* m_indexBuffer = nullptr;
    Gpu::UnorderedAccessView* m_unorderedAccessView = nullptr;
    Gpu::ShaderResourceView* m_shaderView = nullptr;
    Gpu::BufferDesc m_desc{0, 0, 0, 0, 0, 0};
    uint32_t m_indexFormat = 0;
};

} // namespace Orvane::D3D11
