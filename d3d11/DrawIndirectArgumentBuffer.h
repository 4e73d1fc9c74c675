#pragma once
// The arguments of one kind of GPU-driven call (instanced draw, indexed instanced draw or
// compute dispatch) in a buffer that compute effects write and the device consumes
// directly. Counts computed on the GPU become call arguments without a read-back.
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/RefCounter.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Orvane::Gpu {
class Buffer;
class UnorderedAccessView;
} // namespace Orvane::Gpu

namespace Orvane::D3D11 {

class GenerateDrawCall;
class RawBuffer;
class StructuredBuffer;

class DrawIndirectArgumentBuffer : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    enum Kind : uint32_t {
        kDrawInstanced = 0,
        kDrawIndexedInstanced = 1,
        kDispatch = 2,
        kNone = 0xFFFFFFFFu,
    };

    DrawIndirectArgumentBuffer();
    ~DrawIndirectArgumentBuffer() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // Words of a kind's arguments (0 for an unknown kind).
    static uint32_t WordCount(uint32_t kind);

    // Creates the buffer for one kind, filled with the given words (a whole buffer's worth)
    // or with the kind's defaults. Unknown kinds are refused.
    bool Create(uint32_t kind, const uint32_t* arguments);
    // A 16384-byte dispatch argument buffer (4096 words); select a set with the argument offset.
    bool CreateForDispatch();
    // Copies the source's hidden counter into the first word, or the mirror over the whole
    // buffer when no source is given.
    bool UpdateCountBuffer(StructuredBuffer* source);
    bool DrawInstances();
    bool DrawIndexedInstances();
    bool DrawIndexedInstancesFromStart();
    bool Dispatch();

    Gpu::Buffer* GetBuffer() const { return m_buffer; }
    Gpu::UnorderedAccessView* GetUAV() const { return m_unorderedAccessView; }
    StructuredBuffer* GetMirror() const { return m_mirror; }
    RawBuffer* GetCountBuffer() const { return m_countBuffer; }
    GenerateDrawCall* GetGenerator() const { return m_generator; }
    const Gpu::BufferDesc& GetDesc() const { return m_desc; }
    uint32_t GetKind() const { return m_kind; }

    // Byte offset of the arguments used by the draw and dispatch calls.
    uint32_t m_argumentOffset = 0;

private:
    bool CreateArgumentBuffer(uint32_t bytes, uint32_t viewWords, const void* data);

    Gpu::Buffer* m_buffer = nullptr;
    Gpu::UnorderedAccessView* m_unorderedAccessView = nullptr;
    StructuredBuffer* m_mirror = nullptr;
    Core::RefCounter* m_spare = nullptr;
    RawBuffer* m_countBuffer = nullptr;
    Gpu::BufferDesc m_desc;
    uint32_t m_kind = kNone;
    GenerateDrawCall* m_generator = nullptr;
};

} // namespace Orvane::D3D11
