#pragma once
// The document's list of export jobs. Reference counted; the player never fills it, so
// for now it holds nothing but its count of items.

#include "Core/System/RefCounter.h"

#include <cstdint>

namespace Orvane::FXBase {

class RenderQueue : public Core::RefCounter {
public:
    RenderQueue() = default;

    uint32_t GetNumItems() const { return 0; }

protected:
    ~RenderQueue() override = default;
};

} // namespace Orvane::FXBase
