#pragma once
// The render layers that draw calls recorded now must also reach, each with its bounds,
// clip plane and mode. The first 4 entries live in the list; further ones go to an owned
// heap array made with room for 4 on the fifth entry and doubled whenever it is full, so an
// ordinary frame allocates nothing. Emptying keeps the heap array.

#include "Core/Renderer/InlineList.h"

#include <cstdint>

namespace Orvane::Fwd {

class RenderLayer;

struct RenderLayerTarget {
    // Flag bits.
    static constexpr uint32_t kBoundsSet = 1;
    static constexpr uint32_t kClipPlaneA = 2;
    static constexpr uint32_t kClipPlaneB = 4;

    RenderLayer* m_layer = nullptr;
    float m_boundsMin[3] = {0.0f, 0.0f, 0.0f};
    float m_boundsMax[3] = {0.0f, 0.0f, 0.0f};
    float m_clipPlane[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // normal x, y, z and distance term
    uint32_t m_flags = 0;
    int32_t m_mode = 0;
};

class RenderLayerTargetList : public Core::InlineList<RenderLayerTarget, 4> {
public:
    // Appends a copy of the entry.
    void Add(const RenderLayerTarget& entry) { PushBack(entry); }
};

} // namespace Orvane::Fwd
