#include "resource/SharedEntry.h"

namespace Orvane::OrvaneResource {

SharedEntry::~SharedEntry() = default;

} // namespace Orvane::OrvaneResource
