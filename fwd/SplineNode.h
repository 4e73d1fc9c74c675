#pragma once
// The renderer's spline: the engine spline, drawn as a curve while "Show Spline" is set.
// The drawing grows here; its type id is the engine spline's.

#include "scenegraph/SplineNode.h"

#include <cstdint>

namespace Orvane::Fwd {

class SplineNode : public Scenegraph::SplineNode {
public:
    SplineNode();
    ~SplineNode() override;

    uint8_t m_showSpline = 1;
};

} // namespace Orvane::Fwd
