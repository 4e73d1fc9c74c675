#pragma once
// The volumetric field root engine node. For now it carries only its grid resolution and
// its mode value; the field simulation comes with the fields and fluids family.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class FieldNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::FieldNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    FieldNode();
    ~FieldNode() override;

    uint64_t GetTypeId() const override;

    // Cells along x, y and z.
    int32_t m_resolution[3] = {128, 128, 1};
    int32_t m_mode = 0;
};

} // namespace Orvane::Fwd
