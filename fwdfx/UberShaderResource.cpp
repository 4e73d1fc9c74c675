#include "fwdfx/UberShaderResource.h"

#include "fwd/Shader.h"

namespace Orvane::FwdFX {

Core::BaseUberShader* UberShaderResource::CreateShaderWithCache(const char* text, uint32_t length,
                                                                Core::Stream* cache)
{
    return Fwd::Shader::ShaderFromCompiled(text, length, cache);
}

Core::BaseUberShader* UberShaderResource::CreateShader(const char* text, uint32_t length)
{
    return new Fwd::Shader(text, length);
}

// Only Fwd::Shader objects reach this resource: the two creators above and SetShader.
Fwd::Shader* UberShaderResource::GetShader() const { return static_cast<Fwd::Shader*>(m_shader); }

void UberShaderResource::SetShader(Fwd::Shader* shader) { FXBase::UberShaderResource::SetShader(shader); }

} // namespace Orvane::FwdFX
