#pragma once
// The fluid solver affector of a field. For now it carries only its mode value; the
// solver comes with the fields and fluids family.

#include "scenegraph/Node.h"

#include <cstdint>

namespace Orvane::Fwd {

class FieldFluidAffectorNode : public Scenegraph::Node {
public:
    FieldFluidAffectorNode();
    ~FieldFluidAffectorNode() override;

    int32_t m_mode = 0;
};

} // namespace Orvane::Fwd
