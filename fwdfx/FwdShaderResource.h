#pragma once
// Shaders as project resources, as the nodes read them: an uber-shader resource (the
// object shaders that replace an object's built-in uber-shader) and an effect resource
// (plain effects: deformers, generators). Each holds a reference to its loaded shader; the
// importers that load them grow with them.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::Fwd {
class BaseShader;
class Shader;
} // namespace Orvane::Fwd

namespace Orvane::FwdFX {

class FwdShaderResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "E7D95F1F-F293-4266-B369-EC3C5865317C";

    explicit FwdShaderResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    std::string GetTypeName() const override { return "Shader"; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindShader; }
    bool IsLoaded() const override { return m_shader != nullptr; }

    // Holds a reference to the shader (null for none).
    void SetShader(Fwd::Shader* shader);
    Fwd::Shader* GetShader() const { return m_shader; }

protected:
    ~FwdShaderResource() override;

private:
    Fwd::Shader* m_shader = nullptr;
};

class FwdEffectResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "758CADC4-212C-43dc-BC58-25A46F00C252";

    explicit FwdEffectResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    std::string GetTypeName() const override { return "Effect"; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindShader; }
    bool IsLoaded() const override { return m_effect != nullptr; }

    // Holds a reference to the effect (null for none).
    void SetEffect(Fwd::BaseShader* effect);
    Fwd::BaseShader* GetEffect() const { return m_effect; }

protected:
    ~FwdEffectResource() override;

private:
    Fwd::BaseShader* m_effect = nullptr;
};

} // namespace Orvane::FwdFX
