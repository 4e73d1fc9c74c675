#include "fwdfx/FwdShaderResource.h"

#include "fwd/BaseShader.h"
#include "fwd/Shader.h"

namespace Orvane::FwdFX {

FwdShaderResource::~FwdShaderResource() { SetShader(nullptr); }

void FwdShaderResource::SetShader(Fwd::Shader* shader)
{
    if (shader)
        shader->AddRef();
    if (m_shader)
        m_shader->Release();
    m_shader = shader;
}

FwdEffectResource::~FwdEffectResource() { SetEffect(nullptr); }

void FwdEffectResource::SetEffect(Fwd::BaseShader* effect)
{
    if (effect)
        effect->AddRef();
    if (m_effect)
        m_effect->Release();
    m_effect = effect;
}

} // namespace Orvane::FwdFX
