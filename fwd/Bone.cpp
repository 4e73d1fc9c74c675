#include "fwd/Bone.h"

namespace Orvane::Fwd {

Bone::Bone() = default;

Bone::~Bone() = default;

} // namespace Orvane::Fwd
