#pragma once
// The common part of the frame's render elements (the drawcalls that nodes record while
// the hierarchy is traversed): the node that recorded it, the render layers it may reach,
// its sort depth and its insertion number. Elements are held by the render manager from
// their recording to the next BeginFrame.

#include "fwd/RenderLayerTargetList.h"

#include <cstdint>

namespace Orvane::Core {
class BaseNode;
}

namespace Orvane::Fwd {

class RenderElement {
public:
    virtual ~RenderElement() = default;

    // The object index recorded from the context (-1: the kind records none).
    virtual int32_t GetObjectIndex() const { return -1; }

    Core::BaseNode* m_ownerNode = nullptr;  // the context's current node at recording
    RenderLayerTargetList m_renderLayerTargets; // empty: every layer
    float m_sortDepth = 0.0f;
    uint32_t m_insertionNumber = 0;         // the manager's element counter at recording
};

} // namespace Orvane::Fwd
