#include "fwdfx/LoadUberShader.h"

#include "fwdfx/UberShaderResource.h"

namespace Orvane::FwdFX {

FXBase::UberShaderResource* LoadUberShader::CreateUberShaderResource() { return new UberShaderResource(this); }

} // namespace Orvane::FwdFX
