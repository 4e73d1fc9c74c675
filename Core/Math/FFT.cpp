#include "Core/Math/FFT.h"

#include "Core/System/Log.h"

#include <cmath>
#include <memory>
#include <utility>

namespace Orvane::Core {

Complex Complex::UnitRoot(uint32_t p, uint32_t n)
{
    if (p > n)
        ORV_LOG_AT(2, "math\\Complex", __LINE__, "0<=p && p<=n");
    const float twoPi = static_cast<float>(2.0 * 3.14159265358979323846);
    const float a = twoPi * static_cast<float>(p) / static_cast<float>(n);
    return {std::cos(a), std::sin(a)};
}

int FFT(int direction, int m, float* real, float* imaginary)
{
    // Sizes beyond what an int index can address are not transforms of anything.
    if (m < 0 || m > 30)
        return 1;
    const int n = 1 << m;

    // Bit-reversal reordering.
    int j = 0;
    for (int i = 0; i < n - 1; ++i) {
        if (i < j) {
            std::swap(real[i], real[j]);
            std::swap(imaginary[i], imaginary[j]);
        }
        int k = n / 2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }

    // Butterflies, the twiddle factor advanced by the half-angle recurrence.
    float c1 = -1.0f;
    float c2 = 0.0f;
    int l2 = 1;
    for (int l = 0; l < m; ++l) {
        const int l1 = l2;
        l2 <<= 1;
        float u1 = 1.0f;
        float u2 = 0.0f;
        for (int jj = 0; jj < l1; ++jj) {
            for (int i = jj; i < n; i += l2) {
                const int i1 = i + l1;
                const float t1 = u1 * real[i1] - u2 * imaginary[i1];
                const float t2 = u1 * imaginary[i1] + u2 * real[i1];
                real[i1] = real[i] - t1;
                imaginary[i1] = imaginary[i] - t2;
                real[i] += t1;
                imaginary[i] += t2;
            }
            const float z = u1 * c1 - u2 * c2;
            u2 = u1 * c2 + u2 * c1;
            u1 = z;
        }
        c2 = std::sqrt((1.0f - c1) / 2.0f);
        if (direction == 1)
            c2 = -c2;
        c1 = std::sqrt((1.0f + c1) / 2.0f);
    }

    // The forward transform is scaled by 1/n.
    if (direction == 1) {
        const float fn = static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            real[i] /= fn;
            imaginary[i] /= fn;
        }
    }
    return 1;
}

uint32_t ReverseBits(uint32_t value, uint32_t bits)
{
    uint32_t r = 0;
    for (uint32_t i = 0; i < bits; ++i) {
        r = r * 2 + (value & 1u);
        value >>= 1;
    }
    return r;
}

void BitReversePermute(Complex* x, uint32_t m, uint32_t stride)
{
    if (m == 0 || m > 31)
        return;
    const uint32_t n = 1u << m;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t r = ReverseBits(i, m);
        if (i < r)
            std::swap(x[i * stride], x[r * stride]);
    }
}

void FFT1D(Complex* x, uint32_t m, int32_t direction, uint32_t stride)
{
    if (m > 31)
        return;
    BitReversePermute(x, m, stride);
    if (m == 0)
        return;
    const uint32_t n = 1u << m;
    const uint32_t mask = n - 1;
    // The twiddle index is direction x j x step in wrapping 32-bit arithmetic, reduced
    // to its low m bits (so -j step becomes n - j step).
    const uint32_t dir = static_cast<uint32_t>(direction);
    for (uint32_t span = 2; span <= n; span *= 2) {
        const uint32_t half = span / 2;
        const uint32_t step = n / span;
        for (uint32_t g = 0; g < n; g += span) {
            for (uint32_t j = 0; j < half; ++j) {
                const uint32_t k = (dir * (j * step)) & mask;
                const Complex w = Complex::UnitRoot(k, n);
                const uint32_t e = (g + j) * stride;
                const uint32_t o = (g + half + j) * stride;
                const Complex t = w * x[o];
                x[o] = x[e] - t;
                x[e] = x[e] + t;
            }
        }
    }
}

void FFT2D(Complex* x, uint32_t mRows, uint32_t mCols, int32_t direction)
{
    const uint32_t rows = 1u << mRows;
    const uint32_t cols = 1u << mCols;
    for (uint32_t r = 0; r < rows; ++r)
        FFT1D(x + r * cols, mCols, direction, 1);
    for (uint32_t c = 0; c < cols; ++c)
        FFT1D(x + c, mRows, direction, cols);
}

int DFT(int32_t direction, int32_t n, float* real, float* imaginary)
{
    if (n <= 0)
        return 1;
    std::unique_ptr<float[]> sumsRe(new float[n]);
    std::unique_ptr<float[]> sumsIm(new float[n]);
    const float fn = static_cast<float>(n);
    const float factor = static_cast<float>(direction) * -2.0f * 3.1415927f;
    for (int32_t k = 0; k < n; ++k) {
        const float b = static_cast<float>(k) * factor / fn;
        float sumRe = 0.0f;
        float sumIm = 0.0f;
        for (int32_t j = 0; j < n; ++j) {
            const float a = static_cast<float>(j) * b;
            const float c = std::cos(a);
            const float s = std::sin(a);
            sumRe += c * real[j] - s * imaginary[j];
            sumIm += s * real[j] + c * imaginary[j];
        }
        sumsRe[k] = sumRe;
        sumsIm[k] = sumIm;
    }
    for (int32_t k = 0; k < n; ++k) {
        if (direction == 1) {
            real[k] = sumsRe[k] / fn;
            imaginary[k] = sumsIm[k] / fn;
        } else {
            real[k] = sumsRe[k];
            imaginary[k] = sumsIm[k];
        }
    }
    return 1;
}

} // namespace Orvane::Core
