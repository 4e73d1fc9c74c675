#pragma once
// Fitting GGX with linearly transformed cosines: for a roughness and an incidence angle the
// 3 x 3 matrix M that turns a clamped cosine lobe into the closest match of the GGX
// reflectance lobe (height-correlated Smith masking, no Fresnel), and the lobe's integral.
//
// Table layout (64 x 64 texels, x roughness 0..1, y incidence 0..1.57 rad): the inverse of M,
// divided by its (0, 0) element, as (m22, m20, m11, m02) in the transform table, and the
// lobe's integral (then 0) in the magnitude table.
#include <cstdint>
#include <vector>

namespace Orvane::LTCFit {

constexpr uint32_t kTableSize = 64;

struct Cell {
    float m_transform[4]; // normalised inverse: m22, m20, m11, m02
    float m_magnitude;    // the integral of the cosine-weighted BRDF
};

// The roughness and incidence angle (radians) of texel (x, y).
void CellParameters(uint32_t x, uint32_t y, float& alpha, float& theta);

// The integral over the hemisphere of GGX x cos for the view at theta.
double IntegrateBRDF(double alpha, double theta);

// Fits one texel. `start` (three parameters of a previous fit, or null) seeds the search.
Cell FitCell(uint32_t x, uint32_t y, const double* start = nullptr, double* fitted = nullptr);

// Fits the whole table, texel (x, y) at y * kTableSize + x.
std::vector<Cell> FitTable();

// The two DDS images (DX10 header, one mip level) of a fitted table.
std::vector<uint8_t> TransformTableDDS(const std::vector<Cell>& table);
std::vector<uint8_t> MagnitudeTableDDS(const std::vector<Cell>& table);

} // namespace Orvane::LTCFit
