#include "fwd/IESLightFile.h"

#include "Core/System/Log.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/GpuTypes.h"

#include <algorithm>

namespace Orvane::Fwd {

IESLightFile::~IESLightFile()
{
    if (m_texture)
        m_texture->Release();
}

void IESLightFile::ComputeProfile(const std::vector<double>& angles, const std::vector<double>& row, float* profile)
{
    if (row.empty()) {
        std::fill(profile, profile + kProfileWidth, 0.0f);
        return;
    }
    // A row shorter than the angle list lends its last value to the angles it lacks.
    auto value = [&row](size_t index) { return row[std::min(index, row.size() - 1)]; };
    const size_t count = angles.size();
    size_t j = 0;
    float peak = 0.0f;
    for (uint32_t k = 0; k < kProfileWidth; ++k) {
        const double theta = static_cast<double>(k) * 180.0 / kProfileWidth;
        while (j < count && theta > angles[j])
            ++j;
        double sample;
        if (count == 0 || j == 0) {
            sample = value(0);
        } else if (j == count) {
            sample = value(count - 1);
        } else {
            const double t = (theta - angles[j - 1]) / (angles[j] - angles[j - 1]);
            sample = (1.0 - t) * value(j - 1) + t * value(j);
        }
        profile[k] = static_cast<float>(sample);
        peak = std::max(peak, profile[k]);
    }
    if (peak > 0.0f) {
        for (uint32_t k = 0; k < kProfileWidth; ++k)
            profile[k] /= peak;
    }
}

bool IESLightFile::OnLoaded()
{
    if (m_texture) {
        m_texture->Release();
        m_texture = nullptr;
    }
    if (m_candelaValues.empty() || m_candelaValues[0].empty())
        return true;
    float profile[kProfileWidth];
    ComputeProfile(m_verticalAngles, m_candelaValues[0], profile);

    Gpu::Texture2DDesc desc;
    desc.Width = kProfileWidth;
    desc.Height = 1;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = Gpu::FORMAT_R32_FLOAT;
    desc.SampleDesc = {1, 0};
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    m_texture = new D3D11::Texture();
    if (!m_texture->CreateFromDesc(desc, profile, kProfileWidth * sizeof(float), 0))
        ORV_WARNING("IESLightFile") << "unable to create the light profile texture";
    return true;
}

} // namespace Orvane::Fwd
