#include "scenegraph/Bone.h"

namespace Orvane::Scenegraph {

Bone::Bone() = default;

Bone::~Bone() = default;

} // namespace Orvane::Scenegraph
