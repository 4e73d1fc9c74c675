#include "fwdfx/ShaderResource.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "fwd/BaseShader.h"

namespace Orvane::FwdFX {

ShaderResource::~ShaderResource() { SetShader(nullptr); }

bool ShaderResource::SetShader(Fwd::BaseShader* effect)
{
    if (effect)
        effect->AddRef();
    if (m_effect)
        m_effect->Release();
    m_effect = effect;
    return m_effect != nullptr;
}

std::string ShaderResource::GetName() const
{
    if (!m_effect) {
        ORV_FAIL("ShaderResource") << "invalid shader";
        return std::string();
    }
    return Core::GetPathWithoutDrive(m_effect->GetFileName());
}

void ShaderResource::ApplyToNode(FXBase::Node* node)
{
    SetupNodeProperty(node, "Shader", static_cast<int32_t>(GetId()));
}

} // namespace Orvane::FwdFX
