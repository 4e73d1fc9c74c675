#pragma once
// The render manager handed down the per-frame traversal. The renderer's manager derives
// from it and schedules render jobs, passes and draw calls; the scenes that render through
// it share it by reference count.

#include "Core/System/RefCounter.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class BaseRenderManager : public Core::RefCounter {
public:
    BaseRenderManager();
    ~BaseRenderManager() override;

    BaseRenderManager(const BaseRenderManager&) = delete;
    BaseRenderManager& operator=(const BaseRenderManager&) = delete;

    // When set, Traverse and Update also process nodes that are not active at the
    // context's global time.
    uint8_t m_renderInactiveNodes = 0;
};

} // namespace Orvane::Scenegraph
