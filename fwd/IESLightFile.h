#pragma once
// The renderer's light profile: the intensity curve of the profile's first horizontal
// plane sampled at 1024 vertical angles (texel k at k x 180 / 1024 degrees), scaled to a
// peak of 1, in a 1024 x 1 R32_FLOAT texture that lights look up at angle / 180.

#include "resource/IESLightFile.h"

namespace Orvane::D3D11 {
class Texture;
}

namespace Orvane::Fwd {

class IESLightFile : public OrvaneResource::IESLightFile {
public:
    static constexpr uint32_t kProfileWidth = 1024;

    IESLightFile() = default;
    ~IESLightFile() override;

    // Builds the profile texture; none when the first plane has no values. Always true.
    bool OnLoaded() override;

    // Samples a plane's values over the vertical angles into 1024 values, scaled to a
    // peak of 1 when the peak is above 0.
    static void ComputeProfile(const std::vector<double>& angles, const std::vector<double>& row, float* profile);

    D3D11::Texture* GetTexture() const { return m_texture; }

private:
    D3D11::Texture* m_texture = nullptr;
};

} // namespace Orvane::Fwd
