#include "d3d11/ShaderTechnique.h"

#include "Core/System/Log.h"

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\ShaderTechnique";
}

bool ShaderTechnique::Create(Fx::Technique* technique)
{
    if (m_technique) {
        ORV_FAIL(kModule) << "ShaderTechnique.Create: already created";
        return false;
    }
    m_technique = technique;
    m_desc = Fx::TechniqueDesc();
    if (technique)
        technique->GetDesc(&m_desc);
    for (uint32_t i = 0; technique && i < m_desc.Passes; ++i) {
        ShaderPassRecord record;
        record.pass = technique->GetPassByIndex(i);
        Fx::PassDesc passDesc;
        if (record.pass)
            record.pass->GetDesc(&passDesc);
        record.inputSignature = passDesc.pIAInputSignature;
        record.inputSignatureSize = static_cast<uint32_t>(passDesc.IAInputSignatureSize);
        m_passes.PushBack(record);
    }
    return true;
}

} // namespace Orvane::D3D11
