#pragma once
// The render context's light list: each light active in the view appends its record once
// per frame, with the render layer it belongs to (null for the view itself). The list is
// emptied before every traversal and keeps its storage; it grows like every growable array.

#include "Core/System/DynamicArray.h"
#include "scenegraph/LightRecord.h"

namespace Orvane::Fwd {

class RenderLayer;

struct LightListEntry {
    LightListEntry() = default;
    LightListEntry(const LightListEntry& other) { *this = other; }
    // The record through ShadowView::Assign, then the owner layer.
    LightListEntry& operator=(const LightListEntry& other);

    Scenegraph::LightRecord m_record;
    RenderLayer* m_lightLayer = nullptr;
};

// Growth (Reserve) makes n entries, each record initialised with no owner layer, and copies
// the first min(count, n) entries with their owner layers.
using LightList = Core::DynamicArray<LightListEntry>;

} // namespace Orvane::Fwd
