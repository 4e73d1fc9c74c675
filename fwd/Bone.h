#pragma once
// The renderer's bone: the engine bone, drawn in editor views as shaded cylinders towards
// its child bones. The drawing grows here.

#include "scenegraph/Bone.h"

namespace Orvane::Fwd {

class Bone : public Scenegraph::Bone {
public:
    Bone();
    ~Bone() override;
};

} // namespace Orvane::Fwd
