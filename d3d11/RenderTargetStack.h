#pragma once
// The stack of bound target sets: up to eight render targets, an optional depth-stencil, a
// viewport and the read-only-depth choice. A pass pushes its own targets, draws and pops
// back to whatever the enclosing pass had bound. The stack holds no references: whoever
// pushes keeps the targets alive until the matching pop.
#include "Core/System/DynamicArray.h"
#include "platform/gpu/PipelineTypes.h"

#include <cstdint>

namespace Orvane::D3D11 {

class DepthStencil;
class RenderTarget;

struct RenderTargetStackEntry {
    RenderTarget* renderTargets[8] = {};
    DepthStencil* depthStencil = nullptr;
    uint32_t count = 0;
    Gpu::Viewport viewport;
    bool readOnlyDepth = false;
};

class RenderTargetStack {
public:
    // Keeps at most 8 targets; the viewport covers the first target (or the depth-stencil
    // when slot 0 is empty). Binds the new top.
    bool Push(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil, bool readOnlyDepth);
    // False with "Error: render target stack underflow." on an empty stack.
    bool Pop();
    // Binds the top entry (nothing at all on an empty stack), its viewport and scissor.
    bool Apply();
    // Clears the top entry's targets to the colour and its depth-stencil to depth, stencil 0.
    bool Clear(const float colour[4], float depth);
    // Replaces the top entry's viewport and sets it; nothing on an empty stack.
    void SetViewport(const Gpu::Viewport& viewport);
    Gpu::Viewport GetViewport();
    RenderTarget* GetRenderTarget(uint32_t slot);

    uint32_t GetDepth() const { return m_depth; }

private:
    RenderTargetStackEntry* Top() { return m_depth ? m_entries.At(m_depth - 1) : nullptr; }
    static void Underflow();

    // Storage never shrinks: m_depth counts the entries in use.
    Core::DynamicArray<RenderTargetStackEntry> m_entries;
    uint32_t m_depth = 0;
};

} // namespace Orvane::D3D11
