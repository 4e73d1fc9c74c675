#pragma once
// The uber-shader importer ("UberShader"): makes an FwdFX::UberShaderResource from the
// ".fx" file named by "Filename".

#include "FXBase/Resource/LoadUberShader.h"

namespace Orvane::FwdFX {

class LoadUberShader : public FXBase::LoadUberShader {
public:
    static constexpr const char* kClassId = "F339B566-4411-4b70-A704-08895CA8A877";

    LoadUberShader() = default;

    FXBase::UberShaderResource* CreateUberShaderResource() override;

protected:
    ~LoadUberShader() override = default;
};

} // namespace Orvane::FwdFX
