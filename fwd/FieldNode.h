#pragma once
// The volumetric field root engine node. For now it carries its grid resolution, its mode
// value and the two 2D targets image inputs read: its output and its velocity (R16G16
// float); the field simulation comes with the fields and fluids family.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
}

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
    // The 2D output and velocity targets of the simulation; null while it has none.
    D3D11::RenderTarget* m_outputTarget = nullptr;
    D3D11::RenderTarget* m_velocityTarget = nullptr;
};

} // namespace Orvane::Fwd
