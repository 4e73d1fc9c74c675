#pragma once
// The renderer of a volumetric field. For now it draws nothing; the field rendering comes
// with the fields and fluids family.

#include "scenegraph/Node.h"

namespace Orvane::Fwd {

class FieldRenderNode : public Scenegraph::Node {
public:
    FieldRenderNode();
    ~FieldRenderNode() override;
};

} // namespace Orvane::Fwd
