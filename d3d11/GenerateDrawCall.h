#pragma once
// Turns element counts that live on the GPU into the arguments of indirect draws and
// dispatches, or into counts in structured buffers, without reading anything back. Each
// operation runs one single-thread compute technique of one effect shared by every
// generator of the process; the effect is compiled by the first generator and freed with
// the last.
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/RefCounter.h"

#include <cstdint>

namespace Orvane::D3D11 {

class DrawIndirectArgumentBuffer;
class RawBuffer;
class Shader;
class StructuredBuffer;

class GenerateDrawCall : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    GenerateDrawCall();
    ~GenerateDrawCall() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    void GenerateDispatch(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer, uint32_t elementIndex,
                          uint32_t elementsPerGroup, uint32_t maxElements);
    void GenerateDispatch2(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer,
                           StructuredBuffer* countBuffer2, uint32_t elementIndex, uint32_t elementsPerGroup,
                           uint32_t maxElements);
    void GenerateDispatch2Literal(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer, uint32_t factor,
                                  int32_t unused, uint32_t elementsPerGroup, uint32_t maxElements);
    void GenerateDispatchRaw(DrawIndirectArgumentBuffer* target, RawBuffer* countBuffer, uint32_t elementsPerGroup,
                             uint32_t maxElements);
    void GenerateDraw(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer, uint32_t elementIndex,
                      uint32_t elementsPerGroup, uint32_t maxElements);
    void GenerateDraw2(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer,
                       StructuredBuffer* countBuffer2, uint32_t elementIndex);
    void GenerateDrawRaw(DrawIndirectArgumentBuffer* target, RawBuffer* countBuffer, uint32_t elementsPerGroup);
    void GenerateDrawIndexed(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer, uint32_t elementIndex,
                             uint32_t elementsPerGroup, uint32_t maxElements);
    void GenerateDrawIndexedRaw(DrawIndirectArgumentBuffer* target, RawBuffer* countBuffer);
    void GenerateDrawInstanced(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer,
                               uint32_t verticesPerInstance);
    void GenerateDrawIndexedInstanced(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer,
                                      uint32_t indicesPerInstance);
    void GenerateDrawInstancedIndexCountBuffer(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer,
                                               StructuredBuffer* indexCountBuffer, uint32_t maxElements,
                                               uint32_t indexCountElementIndex);
    void GenerateDrawIndexedInstancedIndexCountBuffer(DrawIndirectArgumentBuffer* target,
                                                      StructuredBuffer* countBuffer,
                                                      StructuredBuffer* indexCountBuffer);
    void MultiplyCount(StructuredBuffer* destination, StructuredBuffer* countBuffer, StructuredBuffer* countBuffer2);
    void MultiplyCountLiteral(StructuredBuffer* destination, StructuredBuffer* countBuffer, uint32_t factor,
                              int32_t unused, uint32_t maxElements);
    // One thread writing 1, 0, 0, 0 into a pooled scratch buffer (run after indirect draws).
    void DummyDispatch();
    // Draw arguments of six vertices per element appended to the source.
    void GenerateDrawFromStructuredBuffer(DrawIndirectArgumentBuffer* target, StructuredBuffer* source);
    void GenerateDispatchFromStructuredBuffer(DrawIndirectArgumentBuffer* target, StructuredBuffer* source,
                                              uint32_t elementsPerGroup, uint32_t maxElements);

    // Direct3D 11 and GL alike take at most 65,535 groups per dimension. Dispatch arguments
    // of g groups are written as (g, 1, 1) up to the limit L, else as (L, ceil(g / L), 1);
    // kernels fed by them take y * L + x as their group index and return at or past the
    // real count. L is bound to the kernels under "MAXGROUPSPERDIMENSION".
    static constexpr uint32_t kMaxGroupsPerDimension = 65535;
    // Lowers L (tests exercise the folding with small dispatches); 0 restores the default.
    static void SetMaxGroupsPerDimension(uint32_t limit);
    static uint32_t GetMaxGroupsPerDimension() { return s_maxGroupsPerDimension; }
    // The folded (x, y, z) of a group count, as the generator writes it.
    static void FoldGroups(uint32_t groups, uint32_t out[3]);

    Shader* GetShader() const { return m_shader; }
    // The effect shared by every generator, or null when none exists.
    static Shader* GetSharedShader() { return s_sharedShader; }

private:
    void SetUInt(const char* semantic, uint32_t value);
    void SetStructured(const char* semantic, StructuredBuffer* buffer);
    void SetRaw(const char* semantic, RawBuffer* buffer);
    void SetTarget(DrawIndirectArgumentBuffer* target);
    void Run(const char* technique);

    Shader* m_shader = nullptr;
    static Shader* s_sharedShader;
    static uint32_t s_maxGroupsPerDimension;
};

} // namespace Orvane::D3D11
