#include "Core/System/BaseUberShader.h"

namespace Orvane::Core {

BaseUberShader::~BaseUberShader() = default;

} // namespace Orvane::Core
