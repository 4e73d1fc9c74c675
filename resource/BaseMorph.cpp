#include "resource/BaseMorph.h"

namespace Orvane::OrvaneResource {

BaseMorph::~BaseMorph() = default;

} // namespace Orvane::OrvaneResource
