#pragma once
// The two built-in tables of linearly transformed cosines that light area lights: 64 x 64
// texels, x the roughness (0..1), y the incidence angle (0..1.57 rad). The transform table
// (R32G32B32A32_FLOAT) holds the inverse transform divided by its (0, 0) element as
// (m22, m20, m11, m02); the magnitude table (R32G32_FLOAT) the lobe's integral and 0.
// Both are DDS images carried in the program.
#include <cstdint>

namespace Orvane::D3D11 {
class Texture;
}

namespace Orvane::Fwd {

// The embedded DDS images.
void GetLTCTransformTableImage(const uint8_t** data, uint32_t* size);
void GetLTCMagnitudeTableImage(const uint8_t** data, uint32_t* size);

// New textures of the tables (reference count 1), or null when they cannot be made.
D3D11::Texture* CreateLTCTransformTable();
D3D11::Texture* CreateLTCMagnitudeTable();

} // namespace Orvane::Fwd
