#pragma once
// A transform node whose box clips the scene. The clipping grows here; its type id is that
// of the transform node.

#include "scenegraph/Node.h"

namespace Orvane::Fwd {

class ClipBoxNode : public Scenegraph::Node {
public:
    ClipBoxNode();
    ~ClipBoxNode() override;
};

} // namespace Orvane::Fwd
