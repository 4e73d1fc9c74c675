#include "resource/SubMaterial.h"

namespace Orvane::OrvaneResource {

SubMaterial::SubMaterial() = default;

SubMaterial::~SubMaterial() = default;

} // namespace Orvane::OrvaneResource
