#include "Core/System/BaseShader.h"

namespace Orvane::Core {

BaseShader::~BaseShader() = default;

} // namespace Orvane::Core
