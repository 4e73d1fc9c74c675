#pragma once
// One technique of an effect shader with its passes and each pass's input signature.
#include "Core/System/DynamicArray.h"
#include "d3d11/SemanticBinding.h"
#include "platform/fx/Effect.h"

#include <cstdint>

namespace Orvane::D3D11 {

class Shader;

struct ShaderPassRecord {
    Fx::Pass* pass = nullptr;
    const void* inputSignature = nullptr;
    uint32_t inputSignatureSize = 0;
};

class ShaderTechnique {
public:
    explicit ShaderTechnique(Shader* shader) : m_shader(shader) {}
    virtual ~ShaderTechnique() = default;
    ShaderTechnique(const ShaderTechnique&) = delete;
    ShaderTechnique& operator=(const ShaderTechnique&) = delete;

    bool Create(Fx::Technique* technique);

    Shader* GetShader() const { return m_shader; }
    Fx::Technique* GetTechnique() const { return m_technique; }
    const Fx::TechniqueDesc& GetDesc() const { return m_desc; }
    const char* GetName() const { return m_desc.Name; }
    uint32_t GetNumPasses() const { return m_desc.Passes; }
    // Read directly by callers: pass i's input signature for Shader::GetInputLayout.
    Core::DynamicArray<ShaderPassRecord> m_passes;
    // The technique's standard-semantic bindings, filled by the renderer's shader.
    SemanticBindingList m_semanticBindings;

private:
    Shader* m_shader;
    Fx::Technique* m_technique = nullptr;
    Fx::TechniqueDesc m_desc;
};

} // namespace Orvane::D3D11
