#include "fwd/FontResource.h"

namespace Orvane::Fwd {

FontResource::~FontResource() = default;

} // namespace Orvane::Fwd
