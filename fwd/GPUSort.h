#pragma once
// GPU counting sort of key/value elements (two 32-bit values, key first) by key range: the
// result holds the elements whose keys take part grouped by cell (key >> 4) in ascending
// cell order, their count V at the front; the order inside a cell is arbitrary and
// positions V..N-1 keep what the borrowed buffer held. The key 0xFFFFFFFF, and any key of
// 262,144 or more (past the 16,384 cells), takes no part. The effect "GPUSortShader" is
// shared by all sorts. Render thread only.
#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class BaseShader;
class RenderContext;

class GPUSort {
public:
    // Fixes 16,384 cells and shift 4 and takes a reference on the shared effect.
    GPUSort();
    // Gives back the effect reference; the last holder clears the shared effect.
    ~GPUSort();
    GPUSort(const GPUSort&) = delete;
    GPUSort& operator=(const GPUSort&) = delete;

    // Sorts the input's elements into a structured buffer of the same count and stride,
    // borrowed from the render-target cache: the caller unlocks it when done. Null without
    // an effect, an input or a cache, or when a buffer cannot be borrowed (all given back).
    D3D11::StructuredBuffer* Sort(RenderContext& context, D3D11::StructuredBuffer* keyValues);

    uint32_t GetNumCells() const { return m_numCells; }
    uint32_t GetCellBitShift() const { return m_cellBitShift; }

    // The process-wide effect (null when no sort holds it).
    static BaseShader* GetSharedEffect();

private:
    BaseShader* m_effect = nullptr;
    uint32_t m_numCells = 16384;
    uint32_t m_cellBitShift = 4;
};

} // namespace Orvane::Fwd
