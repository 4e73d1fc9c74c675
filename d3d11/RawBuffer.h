#pragma once
// A byte-address buffer of 32-bit words read and written by byte offset through raw views:
// small counts (counters copied out of structured buffers, indirect-draw counts) as well as
// large raw data.
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/RefCounter.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Orvane::Gpu {
class Buffer;
class ShaderResourceView;
class UnorderedAccessView;
} // namespace Orvane::Gpu

namespace Orvane::D3D11 {

class StructuredBuffer;

class RawBuffer : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    RawBuffer();
    ~RawBuffer() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    uint64_t GetMemorySize() const override { return m_size; }

    // A size that is not a multiple of 4 is raised to the next one (with a warning).
    bool Create(uint32_t size, bool unorderedAccess, bool dynamic);
    void ClearUAV();
    void* Lock();
    void Unlock();
    // Read-mapped staging copy of the contents; the caller unlocks GetDebugBuffer().
    uint32_t* LockDebugBuffer();

    Gpu::Buffer* GetBuffer() const { return m_buffer; }
    Gpu::UnorderedAccessView* GetUAV() const { return m_unorderedAccessView; }
    Gpu::ShaderResourceView* GetShaderView() const { return m_shaderView; }
    const Gpu::BufferDesc& GetDesc() const { return m_desc; }
    uint32_t GetSize() const { return m_size; }
    StructuredBuffer* GetDebugBuffer() const { return m_debugCopy; }

private:
    Gpu::Buffer* m_buffer = nullptr;
    Gpu::UnorderedAccessView* m_unorderedAccessView = nullptr;
    Gpu::ShaderResourceView* m_shaderView = nullptr;
    Gpu::BufferDesc m_desc{0, 0, 0, 0, 0, 0};
    uint32_t m_size = 0;
    StructuredBuffer* m_debugCopy = nullptr;
};

} // namespace Orvane::D3D11
