#include "d3d11/GenerateDrawCall.h"

#include "Core/System/Log.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/StructuredBuffer.h"
#include "platform/gpu/Context.h"

#include <cstring>
#include <string>

namespace Orvane::D3D11 {

namespace {

constexpr uint32_t kUnlimited = 0x4000000;
constexpr uint32_t kMaxMultipliedCount = 0x100000;

// All arithmetic is unsigned 32-bit and wraps. Zero elements per group makes no groups
// rather than dividing by zero.
const char kDrawCallEffectSource[] = R"(
RWBuffer<uint> DispatchBuffer : RWDISPATCHBUFFER;
RWStructuredBuffer<uint> DataCountBuffer : RWDATACOUNTBUFFER;
StructuredBuffer<uint> CountBuffer : COUNTBUFFER;
StructuredBuffer<uint> CountBuffer2 : COUNTBUFFER2;
ByteAddressBuffer RawCountBuffer : RAWCOUNTBUFFER;
StructuredBuffer<uint> IndexCountBuffer : INDEXCOUNTBUFFER;
uint CountBufferElemIndex : COUNTBUFFERELEMINDEX;
uint ElementsPerGroup : ELEMENTSPERGROUP;
uint MaxElements : MAXELEMENTS;
uint NumIndices : NUMINDICES;
uint CountValue : COUNTVALUE;
uint IndexCountBufferElemIndex : INDEXCOUNTBUFFERELEMINDEX;
uint MaxGroupsPerDimension : MAXGROUPSPERDIMENSION;

uint Clamped(uint c) { return min(c, MaxElements); }
uint StructuredCount() { return CountBuffer[CountBufferElemIndex]; }
uint RawCount() { return RawCountBuffer.Load(CountBufferElemIndex); }

uint Groups(uint c)
{
    uint n = Clamped(c);
    if (ElementsPerGroup == 0)
        return 0;
    uint g = n / ElementsPerGroup;
    if (g * ElementsPerGroup < n)
        g += 1;
    return g;
}

// Group counts past the per-dimension limit fold into rows of L groups; the kernels derive
// a linear group index (y * L + x) and return at or past the real count.
void WriteDispatch(uint c)
{
    uint g = Groups(c);
    uint limit = max(MaxGroupsPerDimension, 1u);
    if (g <= limit) {
        DispatchBuffer[0] = g;
        DispatchBuffer[1] = 1;
    } else {
        DispatchBuffer[0] = limit;
        DispatchBuffer[1] = (g - 1) / limit + 1;
    }
    DispatchBuffer[2] = 1;
}

void WriteDraw(uint c)
{
    DispatchBuffer[0] = Clamped(c) * ElementsPerGroup;
    DispatchBuffer[1] = 1;
    DispatchBuffer[2] = 0;
    DispatchBuffer[3] = 0;
}

void WriteDrawIndexed(uint c)
{
    WriteDraw(c);
    DispatchBuffer[4] = 0;
}

void WriteInstanced(uint perInstance, uint c)
{
    DispatchBuffer[0] = perInstance;
    DispatchBuffer[1] = Clamped(c) * ElementsPerGroup;
    DispatchBuffer[2] = 0;
    DispatchBuffer[3] = 0;
}

void WriteIndexedInstanced(uint perInstance, uint c)
{
    WriteInstanced(perInstance, c);
    DispatchBuffer[4] = 0;
}

[numthreads(1, 1, 1)] void GenerateDispatchCS() { WriteDispatch(StructuredCount()); }
[numthreads(1, 1, 1)] void GenerateDispatch2CS() { WriteDispatch(StructuredCount() * CountBuffer2[0]); }
[numthreads(1, 1, 1)] void GenerateDispatch2LiteralCS() { WriteDispatch(StructuredCount() * CountValue); }
[numthreads(1, 1, 1)] void GenerateDispatchRawCS() { WriteDispatch(RawCount()); }
[numthreads(1, 1, 1)] void GenerateDrawCS() { WriteDraw(StructuredCount()); }
[numthreads(1, 1, 1)] void GenerateDraw2CS() { WriteDraw(StructuredCount() * CountBuffer2[0]); }
[numthreads(1, 1, 1)] void GenerateDrawRawCS() { WriteDraw(RawCount()); }
[numthreads(1, 1, 1)] void GenerateDrawIndexedCS() { WriteDrawIndexed(StructuredCount()); }
[numthreads(1, 1, 1)] void GenerateDrawIndexedRawCS() { WriteDrawIndexed(RawCount()); }
[numthreads(1, 1, 1)] void GenerateDrawInstancedCS() { WriteInstanced(NumIndices, StructuredCount()); }
[numthreads(1, 1, 1)] void GenerateDrawInstancedRawCS() { WriteInstanced(NumIndices, RawCount()); }
[numthreads(1, 1, 1)] void GenerateDrawInstancedIndexCountBufferCS()
{
    WriteInstanced(IndexCountBuffer[IndexCountBufferElemIndex], StructuredCount());
}
[numthreads(1, 1, 1)] void GenerateDrawIndexedInstancedCS() { WriteIndexedInstanced(NumIndices, StructuredCount()); }
[numthreads(1, 1, 1)] void GenerateDrawIndexedInstancedRawCS() { WriteIndexedInstanced(NumIndices, RawCount()); }
[numthreads(1, 1, 1)] void GenerateDrawIndexedInstancedIndexCountBufferCS()
{
    WriteIndexedInstanced(IndexCountBuffer[0], StructuredCount());
}
[numthreads(1, 1, 1)] void GenerateDrawIndexedInstancedRawIndexCountBufferCS()
{
    WriteIndexedInstanced(IndexCountBuffer[0], RawCount());
}
[numthreads(1, 1, 1)] void MultiplyCountCS() { DataCountBuffer[0] = Clamped(StructuredCount() * CountBuffer2[0]); }
[numthreads(1, 1, 1)] void MultiplyCountLiteralCS() { DataCountBuffer[0] = Clamped(StructuredCount() * CountValue); }
[numthreads(1, 1, 1)] void DummyDispatchCS()
{
    DataCountBuffer[0] = 1;
    DataCountBuffer[1] = 0;
    DataCountBuffer[2] = 0;
    DataCountBuffer[3] = 0;
}

technique11 GenerateDispatch { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDispatchCS())); } }
technique11 GenerateDispatch2 { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDispatch2CS())); } }
technique11 GenerateDispatch2Literal { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDispatch2LiteralCS())); } }
technique11 GenerateDispatchRaw { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDispatchRawCS())); } }
technique11 GenerateDraw { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDrawCS())); } }
technique11 GenerateDraw2 { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDraw2CS())); } }
technique11 GenerateDrawRaw { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDrawRawCS())); } }
technique11 GenerateDrawIndexed { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDrawIndexedCS())); } }
technique11 GenerateDrawIndexedRaw { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDrawIndexedRawCS())); } }
technique11 GenerateDrawInstanced { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDrawInstancedCS())); } }
technique11 GenerateDrawInstancedRaw { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDrawInstancedRawCS())); } }
technique11 GenerateDrawInstancedIndexCountBuffer { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDrawInstancedIndexCountBufferCS())); } }
technique11 GenerateDrawIndexedInstanced { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDrawIndexedInstancedCS())); } }
technique11 GenerateDrawIndexedInstancedRaw { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDrawIndexedInstancedRawCS())); } }
technique11 GenerateDrawIndexedInstancedIndexCountBuffer { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDrawIndexedInstancedIndexCountBufferCS())); } }
technique11 GenerateDrawIndexedInstancedRawIndexCountBuffer { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDrawIndexedInstancedRawIndexCountBufferCS())); } }
technique11 MultiplyCount { pass P0 { SetComputeShader(CompileShader(cs_5_0, MultiplyCountCS())); } }
technique11 MultiplyCountLiteral { pass P0 { SetComputeShader(CompileShader(cs_5_0, MultiplyCountLiteralCS())); } }
technique11 DummyDispatch { pass P0 { SetComputeShader(CompileShader(cs_5_0, DummyDispatchCS())); } }
)";

} // namespace

Shader* GenerateDrawCall::s_sharedShader = nullptr;
uint32_t GenerateDrawCall::s_maxGroupsPerDimension = GenerateDrawCall::kMaxGroupsPerDimension;

void GenerateDrawCall::SetMaxGroupsPerDimension(uint32_t limit)
{
    s_maxGroupsPerDimension = limit ? (limit < kMaxGroupsPerDimension ? limit : kMaxGroupsPerDimension)
                                    : kMaxGroupsPerDimension;
}

void GenerateDrawCall::FoldGroups(uint32_t groups, uint32_t out[3])
{
    const uint32_t limit = s_maxGroupsPerDimension;
    out[0] = groups <= limit ? groups : limit;
    out[1] = groups <= limit ? 1 : (groups - 1) / limit + 1;
    out[2] = 1;
}

GenerateDrawCall::GenerateDrawCall()
{
    RenderDevice::Register(this);
    if (s_sharedShader) {
        s_sharedShader->AddRef();
    } else {
        s_sharedShader = new Shader();
        if (s_sharedShader->Preprocess("GenerateDrawCallShader", kDrawCallEffectSource, sizeof(kDrawCallEffectSource) - 1, nullptr,
                                       nullptr)) {
            const std::string& text = s_sharedShader->GetPreprocessed();
            s_sharedShader->CompileAndCreate("GenerateDrawCallShader", text.c_str(), text.size(), 0);
        }
    }
    m_shader = s_sharedShader;
}

GenerateDrawCall::~GenerateDrawCall()
{
    RenderDevice::Unregister(this);
    if (m_shader && m_shader->Release() == 0 && s_sharedShader == m_shader)
        s_sharedShader = nullptr;
    m_shader = nullptr;
}

void GenerateDrawCall::SetUInt(const char* semantic, uint32_t value)
{
    if (ShaderParam* param = m_shader->GetParameterBySemantic(semantic))
        param->SetUInt(value);
}

void GenerateDrawCall::SetStructured(const char* semantic, StructuredBuffer* buffer)
{
    if (ShaderParam* param = m_shader->GetParameterBySemantic(semantic))
        param->SetStructuredBuffer(buffer);
}

void GenerateDrawCall::SetRaw(const char* semantic, RawBuffer* buffer)
{
    if (ShaderParam* param = m_shader->GetParameterBySemantic(semantic))
        param->SetRawBuffer(buffer);
}

void GenerateDrawCall::SetTarget(DrawIndirectArgumentBuffer* target)
{
    ShaderParam* param = m_shader->GetParameterBySemantic("RWDISPATCHBUFFER");
    if (!param)
        return;
    Gpu::UnorderedAccessView* view = nullptr;
    if (target) {
        if (target->GetBuffer())
            view = target->GetUAV();
        else if (target->GetMirror())
            view = target->GetMirror()->GetUAV();
    }
    param->SetUnorderedAccessView(view);
}

void GenerateDrawCall::Run(const char* technique)
{
    SetUInt("MAXGROUPSPERDIMENSION", s_maxGroupsPerDimension);
    ShaderTechnique* selected = m_shader->GetTechniqueByName(technique);
    if (!selected || !m_shader->SelectTechnique(selected))
        return;
    Gpu::Context* context = RenderDevice::CurrentContext();
    const uint32_t passes = m_shader->GetNumPasses();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        if (m_shader->ApplyPass(pass) && context)
            context->Dispatch(1, 1, 1);
        m_shader->EndPass();
    }
    m_shader->End();
}

void GenerateDrawCall::GenerateDispatch(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer,
                                        uint32_t elementIndex, uint32_t elementsPerGroup, uint32_t maxElements)
{
    if (!m_shader)
        return;
    SetTarget(target);
    SetStructured("COUNTBUFFER", countBuffer);
    SetUInt("COUNTBUFFERELEMINDEX", elementIndex);
    SetUInt("ELEMENTSPERGROUP", elementsPerGroup);
    SetUInt("MAXELEMENTS", maxElements);
    Run("GenerateDispatch");
}

void GenerateDrawCall::GenerateDispatch2(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer,
                                         StructuredBuffer* countBuffer2, uint32_t elementIndex,
                                         uint32_t elementsPerGroup, uint32_t maxElements)
{
    if (!m_shader)
        return;
    SetTarget(target);
    SetStructured("COUNTBUFFER", countBuffer);
    SetStructured("COUNTBUFFER2", countBuffer2);
    SetUInt("COUNTBUFFERELEMINDEX", elementIndex);
    SetUInt("ELEMENTSPERGROUP", elementsPerGroup);
    SetUInt("MAXELEMENTS", maxElements);
    Run("GenerateDispatch2");
}

void GenerateDrawCall::GenerateDispatch2Literal(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer,
                                                uint32_t factor, int32_t /*unused*/, uint32_t elementsPerGroup,
                                                uint32_t maxElements)
{
    if (!m_shader)
        return;
    SetTarget(target);
    SetStructured("COUNTBUFFER", countBuffer);
    SetUInt("COUNTVALUE", factor);
    SetUInt("COUNTBUFFERELEMINDEX", 0);
    SetUInt("ELEMENTSPERGROUP", elementsPerGroup);
    SetUInt("MAXELEMENTS", maxElements);
    Run("GenerateDispatch2Literal");
}

void GenerateDrawCall::GenerateDispatchRaw(DrawIndirectArgumentBuffer* target, RawBuffer* countBuffer,
                                           uint32_t elementsPerGroup, uint32_t maxElements)
{
    if (!m_shader)
        return;
    SetTarget(target);
    SetRaw("RAWCOUNTBUFFER", countBuffer);
    SetUInt("COUNTBUFFERELEMINDEX", 0);
    SetUInt("ELEMENTSPERGROUP", elementsPerGroup);
    SetUInt("MAXELEMENTS", maxElements);
    Run("GenerateDispatchRaw");
}

void GenerateDrawCall::GenerateDraw(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer,
                                    uint32_t elementIndex, uint32_t elementsPerGroup, uint32_t maxElements)
{
    if (!m_shader)
        return;
    SetTarget(target);
    SetStructured("COUNTBUFFER", countBuffer);
    SetUInt("COUNTBUFFERELEMINDEX", elementIndex);
    SetUInt("ELEMENTSPERGROUP", elementsPerGroup);
    SetUInt("MAXELEMENTS", maxElements);
    Run("GenerateDraw");
}

void GenerateDrawCall::GenerateDraw2(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer,
                                     StructuredBuffer* countBuffer2, uint32_t elementIndex)
{
    if (!m_shader)
        return;
    SetTarget(target);
    SetStructured("COUNTBUFFER", countBuffer);
    SetStructured("COUNTBUFFER2", countBuffer2);
    SetUInt("COUNTBUFFERELEMINDEX", elementIndex);
    SetUInt("ELEMENTSPERGROUP", 1);
    SetUInt("MAXELEMENTS", kUnlimited);
    Run("GenerateDraw2");
}

void GenerateDrawCall::GenerateDrawRaw(DrawIndirectArgumentBuffer* target, RawBuffer* countBuffer,
                                       uint32_t elementsPerGroup)
{
    if (!m_shader)
        return;
    SetTarget(target);
    SetRaw("RAWCOUNTBUFFER", countBuffer);
    SetUInt("COUNTBUFFERELEMINDEX", 0);
    SetUInt("ELEMENTSPERGROUP", elementsPerGroup);
    SetUInt("MAXELEMENTS", kUnlimited);
    Run("GenerateDrawRaw");
}

void GenerateDrawCall::GenerateDrawIndexed(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer,
                                           uint32_t elementIndex, uint32_t elementsPerGroup, uint32_t maxElements)
{
    if (!m_shader)
        return;
    SetTarget(target);
    SetStructured("COUNTBUFFER", countBuffer);
    SetUInt("COUNTBUFFERELEMINDEX", elementIndex);
    SetUInt("ELEMENTSPERGROUP", elementsPerGroup);
    SetUInt("MAXELEMENTS", maxElements);
    Run("GenerateDrawIndexed");
}

void GenerateDrawCall::GenerateDrawIndexedRaw(DrawIndirectArgumentBuffer* target, RawBuffer* countBuffer)
{
    if (!m_shader)
        return;
    SetTarget(target);
    SetRaw("RAWCOUNTBUFFER", countBuffer);
    SetUInt("COUNTBUFFERELEMINDEX", 0);
    SetUInt("ELEMENTSPERGROUP", 6);
    SetUInt("MAXELEMENTS", kUnlimited);
    Run("GenerateDrawIndexedRaw");
}

void GenerateDrawCall::GenerateDrawInstanced(DrawIndirectArgumentBuffer* target, StructuredBuffer* countBuffer,
                                             uint32_t verticesPerInstance)
{
    if (!m_shader)
        return;
    SetTarget(target);
    SetStructured("COUNTBUFFER", countBuffer);
    SetUInt("COUNTBUFFERELEMINDEX", 0);
    SetUInt("ELEMENTSPERGROUP", 1);
    SetUInt("MAXELEMENTS", kUnlimited);
    SetUInt("NUMINDICES", verticesPerInstance);
    Run("GenerateDrawInstanced");
}

void GenerateDrawCall::GenerateDrawIndexedInstanced(DrawIndirectArgumentBuffer* target,
                                                    StructuredBuffer* countBuffer, uint32_t indicesPerInstance)
{
    if (!m_shader)
        return;
    SetTarget(target);
    SetStructured("COUNTBUFFER", countBuffer);
    SetUInt("COUNTBUFFERELEMINDEX", 0);
    SetUInt("ELEMENTSPERGROUP", 1);
    SetUInt("MAXELEMENTS", kUnlimited);
    SetUInt("NUMINDICES", indicesPerInstance);
    Run("GenerateDrawIndexedInstanced");
}

void GenerateDrawCall::GenerateDrawInstancedIndexCountBuffer(DrawIndirectArgumentBuffer* target,
                                                             StructuredBuffer* countBuffer,
                                                             StructuredBuffer* indexCountBuffer,
                                                             uint32_t maxElements, uint32_t indexCountElementIndex)
{
    if (!m_shader)
        return;
    SetTarget(target);
    SetStructured("COUNTBUFFER", countBuffer);
    SetStructured("INDEXCOUNTBUFFER", indexCountBuffer);
    SetUInt("COUNTBUFFERELEMINDEX", 0);
    SetUInt("ELEMENTSPERGROUP", 1);
    SetUInt("MAXELEMENTS", maxElements);
    SetUInt("INDEXCOUNTBUFFERELEMINDEX", indexCountElementIndex);
    Run("GenerateDrawInstancedIndexCountBuffer");
}

void GenerateDrawCall::GenerateDrawIndexedInstancedIndexCountBuffer(DrawIndirectArgumentBuffer* target,
                                                                    StructuredBuffer* countBuffer,
                                                                    StructuredBuffer* indexCountBuffer)
{
    if (!m_shader)
        return;
    SetTarget(target);
    SetStructured("COUNTBUFFER", countBuffer);
    SetStructured("INDEXCOUNTBUFFER", indexCountBuffer);
    SetUInt("COUNTBUFFERELEMINDEX", 0);
    SetUInt("ELEMENTSPERGROUP", 1);
    SetUInt("MAXELEMENTS", kUnlimited);
    Run("GenerateDrawIndexedInstancedIndexCountBuffer");
}

void GenerateDrawCall::MultiplyCount(StructuredBuffer* destination, StructuredBuffer* countBuffer,
                                     StructuredBuffer* countBuffer2)
{
    if (!m_shader)
        return;
    if (ShaderParam* param = m_shader->GetParameterBySemantic("RWDATACOUNTBUFFER"))
        param->SetUnorderedAccessView(destination ? destination->GetUAV() : nullptr);
    SetStructured("COUNTBUFFER", countBuffer);
    SetStructured("COUNTBUFFER2", countBuffer2);
    SetUInt("COUNTBUFFERELEMINDEX", 0);
    SetUInt("MAXELEMENTS", kMaxMultipliedCount);
    Run("MultiplyCount");
}

void GenerateDrawCall::MultiplyCountLiteral(StructuredBuffer* destination, StructuredBuffer* countBuffer,
                                            uint32_t factor, int32_t /*unused*/, uint32_t maxElements)
{
    if (!m_shader)
        return;
    if (ShaderParam* param = m_shader->GetParameterBySemantic("RWDATACOUNTBUFFER"))
        param->SetUnorderedAccessView(destination ? destination->GetUAV() : nullptr);
    SetStructured("COUNTBUFFER", countBuffer);
    SetUInt("COUNTVALUE", factor);
    SetUInt("COUNTBUFFERELEMINDEX", 0);
    SetUInt("MAXELEMENTS", maxElements);
    Run("MultiplyCountLiteral");
}

void GenerateDrawCall::DummyDispatch()
{
    if (!m_shader)
        return;
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache)
        return;
    StructuredBuffer* scratch = cache->LockStructuredBuffer(4, 4, false, false);
    if (!scratch)
        return;
    if (scratch->GetUAV()) {
        const uint32_t zeros[4] = {0, 0, 0, 0};
        if (Gpu::Context* context = RenderDevice::CurrentContext())
            context->ClearUnorderedAccessViewUint(scratch->GetUAV(), zeros);
    }
    if (ShaderParam* param = m_shader->GetParameterBySemantic("RWDATACOUNTBUFFER"))
        param->SetUnorderedAccessView(scratch->GetUAV());
    Run("DummyDispatch");
    cache->UnlockStructuredBuffer(scratch);
}

void GenerateDrawCall::GenerateDrawFromStructuredBuffer(DrawIndirectArgumentBuffer* target, StructuredBuffer* source)
{
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache)
        return;
    RawBuffer* raw = cache->LockRawBuffer(16);
    if (raw && source && source->GetUAV())
        if (Gpu::Context* context = RenderDevice::CurrentContext())
            context->CopyStructureCount(raw->GetBuffer(), 0, source->GetUAV());
    GenerateDrawRaw(target, raw, 6);
    if (raw)
        cache->UnlockRawBuffer(raw);
}

void GenerateDrawCall::GenerateDispatchFromStructuredBuffer(DrawIndirectArgumentBuffer* target,
                                                            StructuredBuffer* source, uint32_t elementsPerGroup,
                                                            uint32_t maxElements)
{
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache)
        return;
    RawBuffer* raw = cache->LockRawBuffer(16);
    if (raw && source && source->GetUAV())
        if (Gpu::Context* context = RenderDevice::CurrentContext())
            context->CopyStructureCount(raw->GetBuffer(), 0, source->GetUAV());
    GenerateDispatchRaw(target, raw, elementsPerGroup, maxElements);
    if (raw)
        cache->UnlockRawBuffer(raw);
}

} // namespace Orvane::D3D11
