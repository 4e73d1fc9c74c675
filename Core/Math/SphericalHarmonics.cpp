#include "Core/Math/SphericalHarmonics.h"

#include <cmath>

namespace Orvane::Core::SH {

void EvalBand1(float x, float y, float z, float out[4])
{
    out[0] = 0.2820948f;
    out[1] = -0.48860252f * y;
    out[2] = 0.48860252f * z;
    out[3] = -0.48860252f * x;
}

void EvalBand2(float x, float y, float z, float out[9])
{
    EvalBand1(x, y, z, out);
    out[4] = 1.0925485f * x * y;
    out[5] = -1.0925485f * y * z;
    out[6] = 0.9461747f * z * z - 0.31539157f;
    out[7] = -1.0925485f * x * z;
    out[8] = 0.54627424f * (x * x - y * y);
}

void AddSample(float accumulator[36], const Vector3& direction, const Vector4& value)
{
    AddWeightedSample(accumulator, direction, value, 2.956793f);
}

void AddWeightedSample(float accumulator[36], const Vector3& direction, const Vector4& value, float weight)
{
    float basis[9];
    EvalBand2(direction.x, direction.y, direction.z, basis);
    const float channels[4] = {value.x, value.y, value.z, value.w};
    for (int k = 0; k < 9; ++k)
        for (int c = 0; c < 4; ++c)
            accumulator[4 * k + c] += basis[k] * channels[c] * weight;
}

Vector3 Irradiance(const float coefficients[27], const float basis[9])
{
    static const float kBandFactor[9] = {1.0f, 0.6666667f, 0.6666667f, 0.6666667f, 0.25f,
                                         0.25f, 0.25f,      0.25f,      0.25f};
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 9; ++k)
        for (int c = 0; c < 3; ++c)
            rgb[c] += kBandFactor[k] * basis[k] * coefficients[3 * k + c];
    return {rgb[0], rgb[1], rgb[2]};
}

float BandScale(int band)
{
    const float n = static_cast<float>(2 * band + 1);
    return std::sqrt(n * 3.1415927f) * 2.0f * n;
}

float BandWindow(int band)
{
    if (band <= 2)
        return 0.75f;
    if (band <= 4)
        return 1.0625f;
    return 1.0625f - 0.09375f;
}

} // namespace Orvane::Core::SH
