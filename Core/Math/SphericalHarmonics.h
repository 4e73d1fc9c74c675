#pragma once
// Real spherical harmonics of order 2 (bands 0 to 2, nine coefficients, Condon-Shortley
// phase) for projecting directional samples and reconstructing irradiance.
//
// Basis order for a unit direction (x, y, z): 0.2820948, -0.48860252 y, 0.48860252 z,
// -0.48860252 x, 1.0925485 x y, -1.0925485 y z, 0.9461747 z^2 - 0.31539157,
// -1.0925485 x z, 0.54627424 (x^2 - y^2).

#include "Core/Math/Vector.h"

namespace Orvane::Core::SH {

// Basis values 0 to 3.
void EvalBand1(float x, float y, float z, float out[4]);
// All nine basis values.
void EvalBand2(float x, float y, float z, float out[9]);

// Four-channel accumulator: 36 floats, coefficient k and channel c at 4k + c.
// Adds value x basis(direction) x 2.956793 (4 pi / 4.25); the direction is not normalised.
void AddSample(float accumulator[36], const Vector3& direction, const Vector4& value);
// The same with the given weight.
void AddWeightedSample(float accumulator[36], const Vector3& direction, const Vector4& value, float weight);

// RGB irradiance from nine RGB coefficients (27 floats, coefficient-major) and the nine
// basis values of the normal, with the cosine-lobe factors 1, 2/3 and 1/4 per band.
Vector3 Irradiance(const float coefficients[27], const float basis[9]);

// sqrt((2l + 1) pi) x 2 (2l + 1).
float BandScale(int band);
// 0.75 up to band 2, 1.0625 for bands 3 and 4, 0.96875 from band 5.
float BandWindow(int band);

} // namespace Orvane::Core::SH
