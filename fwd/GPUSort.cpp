#include "fwd/GPUSort.h"

#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "platform/gpu/Context.h"

#include <vector>

namespace Orvane::Fwd {

namespace {

SharedBuiltInEffect<BaseShader> g_sortEffect("GPUSortShader");

constexpr uint32_t kGroupSize = 64;
// What the reduction buffers are cleared to; every entry is overwritten by its pass.
constexpr uint32_t kUnwrittenMarker = 0xD15EA5ED;

uint32_t GroupCount(uint32_t count) { return (count + kGroupSize - 1) / kGroupSize; }

// Opens a GPU timer section for the scope (nothing while profiling is off).
class TimerScope {
public:
    explicit TimerScope(const char* name) : m_timer(D3D11::GetGPUTimer())
    {
        if (m_timer)
            m_timer->Begin(name, nullptr);
    }
    ~TimerScope()
    {
        if (m_timer)
            m_timer->End();
    }
    TimerScope(const TimerScope&) = delete;
    TimerScope& operator=(const TimerScope&) = delete;

private:
    D3D11::GPUTimer* m_timer;
};

// A borrowed buffer of 32-bit values cleared to `value` on the device context.
D3D11::StructuredBuffer* LockCleared(D3D11::RenderTargetCache& cache, Gpu::Context& gpu, uint32_t count,
                                     uint32_t value)
{
    D3D11::StructuredBuffer* buffer = cache.LockStructuredBuffer(count, 4, false, false);
    if (buffer && buffer->GetUAV()) {
        const uint32_t values[4] = {value, value, value, value};
        gpu.ClearUnorderedAccessViewUint(buffer->GetUAV(), values);
    }
    return buffer;
}

} // namespace

GPUSort::GPUSort() { m_effect = g_sortEffect.Acquire(); }

GPUSort::~GPUSort() { g_sortEffect.Release(m_effect); }

BaseShader* GPUSort::GetSharedEffect() { return g_sortEffect.Get(); }

D3D11::StructuredBuffer* GPUSort::Sort(RenderContext& context, D3D11::StructuredBuffer* keyValues)
{
    if (!m_effect || !keyValues || keyValues->GetElementCount() == 0)
        return nullptr;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    Gpu::Context* gpu = device ? device->GetDeviceContext() : nullptr;
    if (!cache || !gpu)
        return nullptr;
    BaseShader& effect = *m_effect;
    const uint32_t count = keyValues->GetElementCount();
    const uint32_t groups = GroupCount(count);
    const auto run = [&](const char* name, uint32_t groupCount) {
        D3D11::ShaderTechnique* technique = effect.GetTechniqueByName(name);
        if (!technique || !effect.SelectTechnique(technique))
            return false;
        effect.DispatchCompute(context, groupCount, 1, 1);
        return true;
    };
    const auto has = [&](const char* name) { return effect.GetTechniqueByName(name) != nullptr; };

    TimerScope sortScope("GPUSort");
    effect.SetBySemantic("KEYVALUEBUFFER", keyValues);
    effect.SetBySemantic("NUMSORTELEMENTS", count);
    effect.SetBySemantic("CELLBITSHIFT", m_cellBitShift);
    // The counting and the scatter leave out keys past the table.
    effect.SetBySemantic("NUMCELLS", m_numCells);

    D3D11::StructuredBuffer* cells = LockCleared(*cache, *gpu, m_numCells, 0);
    if (!cells)
        return nullptr;
    effect.SetBySemantic("RWCELLCOUNTBUFFER", cells->GetUAV());
    run("GenerateCellCounts", groups);

    // Reduction levels, level 0 being the cell counts.
    std::vector<D3D11::StructuredBuffer*> levels{cells};
    std::vector<uint32_t> sizes{m_numCells};
    if (has("CountElements") && has("GenerateCellAddresses") && has("GenerateCellAddresses0")) {
        while (sizes.back() >= 2 * kGroupSize) {
            const uint32_t size = sizes.back();
            D3D11::StructuredBuffer* next = LockCleared(*cache, *gpu, size / kGroupSize, kUnwrittenMarker);
            if (!next) {
                for (D3D11::StructuredBuffer* level : levels)
                    cache->UnlockStructuredBuffer(level);
                return nullptr;
            }
            effect.SetBySemantic("NUMCELLS", size);
            effect.SetBySemantic("CELLCOUNTBUFFER", levels.back());
            effect.SetBySemantic("RWCELLCOUNTBUFFER", next->GetUAV());
            run("CountElements", GroupCount(size));
            levels.push_back(next);
            sizes.push_back(size / kGroupSize);
        }
        {
            TimerScope scanScope("GPUSortGenerateCellAddresses");
            size_t level = levels.size() - 1;
            effect.SetBySemantic("NUMCELLS", sizes[level]);
            effect.SetBySemantic("RWCELLCOUNTBUFFER", levels[level]->GetUAV());
            run("GenerateCellAddresses0", 1);
            while (level > 0) {
                --level;
                effect.SetBySemantic("NUMCELLS", sizes[level]);
                effect.SetBySemantic("CELLCOUNTBUFFER", levels[level + 1]);
                effect.SetBySemantic("RWCELLCOUNTBUFFER", levels[level]->GetUAV());
                run("GenerateCellAddresses", GroupCount(sizes[level]));
                cache->UnlockStructuredBuffer(levels[level + 1]);
                levels.pop_back();
            }
        }
    }
    D3D11::StructuredBuffer* counters = LockCleared(*cache, *gpu, m_numCells, 0);
    D3D11::StructuredBuffer* result = cache->LockStructuredBuffer(count, keyValues->GetStride(), false, false);
    if (!counters || !result) {
        for (D3D11::StructuredBuffer* buffer : {cells, counters, result})
            if (buffer)
                cache->UnlockStructuredBuffer(buffer);
        return nullptr;
    }
    effect.SetBySemantic("NUMCELLS", m_numCells);
    effect.SetBySemantic("CELLOFFSETBUFFER", cells);
    effect.SetBySemantic("RWCELLCOUNTBUFFER", counters->GetUAV());
    effect.SetBySemantic("RWKEYVALUEBUFFER", result->GetUAV());
    run("GenerateCellIndices", groups);
    cache->UnlockStructuredBuffer(cells);
    cache->UnlockStructuredBuffer(counters);
    return result;
}

} // namespace Orvane::Fwd
