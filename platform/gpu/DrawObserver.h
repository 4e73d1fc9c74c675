#pragma once
// A hook on the draw calls a context issues, for tests and diagnostics: while an observer is
// installed it hears of every non-indexed draw that reached GL, with its vertex count,
// topology and the buffer bound at input slot 0. Main thread only; without an observer a
// draw costs one pointer test.
#include <cstdint>

namespace Orvane::Gpu {

class Buffer;
class Context;

struct DrawRecord {
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
    uint32_t startVertex = 0;
    uint32_t topology = 0;
    Buffer* vertexBuffer = nullptr; // at input slot 0 (no reference held), null when unbound
    uint32_t vertexStride = 0;
};

using DrawObserver = void (*)(const DrawRecord& record, void* user);

// Installs the observer (null removes it); one observer at a time.
void SetDrawObserver(DrawObserver observer, void* user);

// Called by the context after it issued a draw.
void NotifyDraw(Context& context, uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex);

} // namespace Orvane::Gpu
