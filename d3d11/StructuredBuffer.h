#pragma once
// A GPU array of fixed-size elements read through a shader view and written through an
// unordered-access view. Four kinds: plain (default or dynamic), append, counter (each
// with a hidden counter in its unordered-access view) and staging (CPU copy target, no
// views). Also the counter utilities of indirect drawing, CPU locks and a debug read-back.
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

class RawBuffer;

class StructuredBuffer : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    StructuredBuffer();
    ~StructuredBuffer() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    // Element count x stride.
    uint64_t GetMemorySize() const override;

    // count x stride is taken in 64 bits: a size no buffer description can hold is refused
    // as a failed creation. A dynamic buffer given data starts with that data.
    bool Create(uint32_t count, uint32_t stride, bool dynamic, bool unorderedAccess, const void* data);
    // Counter kind when counter is set, append kind otherwise.
    bool CreateAppendCounterBuffer(uint32_t count, uint32_t stride, bool counter);
    bool CreateStaging(uint32_t count, uint32_t stride);

    // Writes the hidden counter into the target's first four bytes (through a raw buffer
    // the target keeps for it).
    void CopyCounterTo(StructuredBuffer* target);
    void CopyCounterToRawBuffer(RawBuffer* raw);
    void ResetCounter();
    void ClearUAV(uint32_t value);

    // Without wait a busy buffer answers null at once and silently.
    void* Lock(bool wait);
    void* LockRead(bool wait);
    void Unlock();
    // Writes a whole buffer's worth of bytes.
    void UploadData(const void* data);
    // Copies the contents into a staging copy (made once) and read-maps it; the caller
    // unlocks the copy (GetDebugBuffer).
    void* LockDebugBuffer();

    Gpu::Buffer* GetBuffer() const { return m_buffer; }
    Gpu::UnorderedAccessView* GetUAV() const { return m_unorderedAccessView; }
    Gpu::ShaderResourceView* GetShaderView() const { return m_shaderView; }
    const Gpu::BufferDesc& GetDesc() const { return m_desc; }
    uint32_t GetElementCount() const { return m_count; }
    uint32_t GetStride() const { return m_stride; }
    bool IsAppend() const { return m_append; }
    bool IsCounter() const { return m_counter; }
    StructuredBuffer* GetDebugBuffer() const { return m_debugCopy; }
    RawBuffer* GetCounterCopy() const { return m_counterCopy; }

private:
    bool Exists() const { return m_buffer || m_unorderedAccessView || m_shaderView; }

    Gpu::Buffer* m_buffer = nullptr;
    Gpu::UnorderedAccessView* m_unorderedAccessView = nullptr;
    Gpu::ShaderResourceView* m_shaderView = nullptr;
    Gpu::BufferDesc m_desc{0, 0, 0, 0, 0, 0};
    uint32_t m_count = 0;
    uint32_t m_stride = 0;
    bool m_append = false;
    bool m_counter = false;
    StructuredBuffer* m_debugCopy = nullptr;
    RawBuffer* m_counterCopy = nullptr;
};

} // namespace Orvane::D3D11
