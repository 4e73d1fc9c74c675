#pragma once
// Helpers of the nodes that draw clones: the indirect draw arguments of a clone set whose
// count lives on the GPU. A holder keeps its argument buffer and generator and releases
// them with itself. Render thread only.

#include <cstdint>

namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class CloneHelpers {
public:
    // Clone sets draw at most this many instances.
    static constexpr uint32_t kMaxCloneInstances = 0x100000;

    CloneHelpers() = default;
    ~CloneHelpers();
    CloneHelpers(const CloneHelpers&) = delete;
    CloneHelpers& operator=(const CloneHelpers&) = delete;

    // Draw arguments for the clones counted in element 0 of the count buffer (at most
    // kMaxCloneInstances), written on the GPU; null without a count buffer or when the
    // argument buffer cannot be made. The buffer stays the holder's.
    D3D11::DrawIndirectArgumentBuffer* GetCloneDrawArguments(D3D11::StructuredBuffer* cloneCount);

private:
    D3D11::DrawIndirectArgumentBuffer* m_arguments = nullptr;
    D3D11::GenerateDrawCall* m_generator = nullptr;
};

} // namespace Orvane::Fwd
