#pragma once
// The engine's uber-shader resource ("Fwd Shader"): builds a Fwd::Shader from the source
// text, with the compiled variants of the ".shc" file beside the source when there is one.
// Object nodes draw with it in place of the built-in object uber-shader.

#include "FXBase/Resource/UberShaderResource.h"

namespace Orvane::Fwd {
class Shader;
}

namespace Orvane::FwdFX {

class UberShaderResource : public FXBase::UberShaderResource {
public:
    explicit UberShaderResource(FXBase::ResourceImporter* importer) : FXBase::UberShaderResource(importer) {}

    Core::BaseUberShader* CreateShaderWithCache(const char* text, uint32_t length, Core::Stream* cache) override;
    Core::BaseUberShader* CreateShader(const char* text, uint32_t length) override;

    // The shader this resource built or was given; null when none.
    Fwd::Shader* GetShader() const;
    void SetShader(Fwd::Shader* shader);

protected:
    ~UberShaderResource() override = default;
};

} // namespace Orvane::FwdFX
