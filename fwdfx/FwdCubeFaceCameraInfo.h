#pragma once
// Property information shared by the fisheye and cylindrical camera node types: the user
// ranges of the clip distances and the resource class of "Shader"; and the effect of a
// linked shader resource.

namespace Orvane::FXBase {
class Resource;
class PropertyInfoRequest;
} // namespace Orvane::FXBase

namespace Orvane::Fwd {
class BaseShader;
}

namespace Orvane::FwdFX::CubeFaceCameraInfo {

// True when the request was answered.
bool Answer(FXBase::PropertyInfoRequest& request, const char* shaderResourceClassId);

// The compiled effect of a shader resource of that class, else null.
Fwd::BaseShader* ShaderEffect(FXBase::Resource* resource, const char* shaderResourceClassId);

} // namespace Orvane::FwdFX::CubeFaceCameraInfo
