#pragma once
// One element of a vertex layout as callers describe it: the seven input-element fields in
// their usual order, then one word the input-layout code ignores (the draw context keeps
// its vertex stride there).
#include <cstdint>

namespace Orvane::D3D11 {

struct VertexElement {
    const char* SemanticName = nullptr;
    uint32_t SemanticIndex = 0;
    uint32_t Format = 0;
    uint32_t InputSlot = 0;
    uint32_t AlignedByteOffset = 0;
    uint32_t InputSlotClass = 0;
    uint32_t InstanceDataStepRate = 0;
    uint64_t UserData = 0;
};

// The form some callers keep their elements in: a word of their own, then the element.
struct WrappedVertexElement {
    uint64_t Tag = 0;
    VertexElement Element;
};

} // namespace Orvane::D3D11
