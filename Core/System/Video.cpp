#include "Core/System/Video.h"

namespace Orvane::Core {

Video::~Video() = default;

} // namespace Orvane::Core
