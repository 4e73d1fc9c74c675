#pragma once
// The engine node that bakes lighting into lightmaps. Only its engine type id is here:
// walks over a layer's cameras stop at such a node.

#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

struct ObjectBakeLightingNode {
    // A prime of its own (no other engine type uses it) over the base node's id 1.
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ObjectBakeLightingNode");
    static constexpr uint64_t kTypeId = kPrime;
};

} // namespace Orvane::Fwd
