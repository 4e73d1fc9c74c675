#include "Core/Math/FFT.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Orvane::Core;

namespace {

void ExpectComplex(const std::vector<Complex>& actual, const std::vector<Complex>& expected, float tolerance = 1e-6f)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].re, expected[i].re, tolerance) << "element " << i;
        EXPECT_NEAR(actual[i].im, expected[i].im, tolerance) << "element " << i;
    }
}

// A fixed, irregular test signal.
std::vector<float> Signal(int n, float phase)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = std::sin(0.37f * i + phase) + 0.25f * std::cos(1.3f * i * i);
    return v;
}

} // namespace

// ----------------------------------------------------------------- FFT over split arrays

TEST(FFTTest, ForwardOfAConstantIsItsValueAtZero)
{
    for (int m : {0, 1, 3, 11}) {
        const int n = 1 << m;
        std::vector<float> re(n, 2.5f), im(n, 0.0f);
        EXPECT_EQ(FFT(1, m, re.data(), im.data()), 1);
        EXPECT_NEAR(re[0], 2.5f, 1e-5f) << "m " << m;
        for (int k = 1; k < n; ++k) {
            EXPECT_NEAR(re[k], 0.0f, 1e-5f) << "m " << m << " k " << k;
            EXPECT_NEAR(im[k], 0.0f, 1e-5f) << "m " << m << " k " << k;
        }
        // The inverse restores the constant everywhere.
        FFT(-1, m, re.data(), im.data());
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(re[k], 2.5f, 1e-5f);
    }
}

TEST(FFTTest, ForwardMatchesTheDefinition)
{
    // x = (0, 1, 0, 0): forward X[k] = (1/4) e^(-2 pi i k / 4) = (1, -i, -1, i) / 4.
    std::vector<float> re = {0, 1, 0, 0}, im = {0, 0, 0, 0};
    FFT(1, 2, re.data(), im.data());
    const float expectedRe[] = {0.25f, 0.0f, -0.25f, 0.0f};
    const float expectedIm[] = {0.0f, -0.25f, 0.0f, 0.25f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(re[k], expectedRe[k], 1e-7f) << k;
        EXPECT_NEAR(im[k], expectedIm[k], 1e-7f) << k;
    }
}

TEST(FFTTest, RoundTripsAndDirectionZeroIsTheInverse)
{
    const int m = 6, n = 64;
    const std::vector<float> re0 = Signal(n, 0.0f), im0 = Signal(n, 1.0f);

    for (int first : {1, -1}) {
        std::vector<float> re = re0, im = im0;
        FFT(first, m, re.data(), im.data());
        FFT(-first, m, re.data(), im.data());
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(re[i], re0[i], 1e-5f) << "first " << first << " i " << i;
            EXPECT_NEAR(im[i], im0[i], 1e-5f) << "first " << first << " i " << i;
        }
    }

    std::vector<float> reA = re0, imA = im0, reB = re0, imB = im0;
    FFT(-1, m, reA.data(), imA.data());
    FFT(0, m, reB.data(), imB.data());
    EXPECT_EQ(reA, reB);
    EXPECT_EQ(imA, imB);

    // One point: divided by 1.
    float r = 3.0f, i = -1.0f;
    FFT(1, 0, &r, &i);
    EXPECT_EQ(r, 3.0f);
    EXPECT_EQ(i, -1.0f);
}

// ----------------------------------------------------------------- complex transforms

TEST(FFTTest, FFT1DImpulses)
{
    std::vector<Complex> x = {{1, 0}, {0, 0}, {0, 0}, {0, 0}};
    FFT1D(x.data(), 2, -1, 1);
    ExpectComplex(x, {{1, 0}, {1, 0}, {1, 0}, {1, 0}});

    x = {{0, 0}, {1, 0}, {0, 0}, {0, 0}};
    FFT1D(x.data(), 2, -1, 1);
    ExpectComplex(x, {{1, 0}, {0, -1}, {-1, 0}, {0, 1}});

    x = {{0, 0}, {1, 0}, {0, 0}, {0, 0}};
    FFT1D(x.data(), 2, 1, 1);
    ExpectComplex(x, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}});

    // Unscaled: -1 then 1 gives n times the input.
    std::vector<Complex> y = {{1, 2}, {-3, 0.5f}, {0.25f, -1}, {4, 4}, {0, 1}, {2, 2}, {-1, -1}, {0.5f, 0}};
    const std::vector<Complex> y0 = y;
    FFT1D(y.data(), 3, -1, 1);
    FFT1D(y.data(), 3, 1, 1);
    for (Complex& c : y)
        c = Complex(c.re / 8.0f, c.im / 8.0f);
    ExpectComplex(y, y0, 1e-5f);
}

TEST(FFTTest, FFT1DWithStrideLeavesOtherElementsAlone)
{
    std::vector<Complex> x(8);
    for (int i = 0; i < 8; ++i)
        x[i] = (i % 2) ? Complex(100.0f + i, -static_cast<float>(i)) : Complex(0, 0);
    x[2] = Complex(1, 0); // element 1 of the strided view
    FFT1D(x.data(), 2, -1, 2);
    const std::vector<Complex> strided = {x[0], x[2], x[4], x[6]};
    ExpectComplex(strided, {{1, 0}, {0, -1}, {-1, 0}, {0, 1}});
    for (int i = 1; i < 8; i += 2) {
        EXPECT_EQ(x[i].re, 100.0f + i);
        EXPECT_EQ(x[i].im, -static_cast<float>(i));
    }
}

TEST(FFTTest, FFT2DTransformsRowsThenColumns)
{
    // 2 rows of 4: an impulse at (0, 1) gives e^(-2 pi i c / 4) in both rows.
    std::vector<Complex> grid(8);
    grid[1] = Complex(1, 0);
    FFT2D(grid.data(), 1, 2, -1);
    ExpectComplex(grid, {{1, 0}, {0, -1}, {-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}, {0, 1}});

    // A single row is transformed alone; a single column likewise.
    std::vector<Complex> row = {{0, 0}, {1, 0}, {0, 0}, {0, 0}};
    FFT2D(row.data(), 0, 2, 1);
    ExpectComplex(row, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    std::vector<Complex> column = {{0, 0}, {1, 0}, {0, 0}, {0, 0}};
    FFT2D(column.data(), 2, 0, 1);
    ExpectComplex(column, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
}

TEST(FFTTest, DFT)
{
    for (int n : {3, 6}) {
        std::vector<float> re(n, 1.5f), im(n, 0.0f);
        EXPECT_EQ(DFT(1, n, re.data(), im.data()), 1);
        EXPECT_NEAR(re[0], 1.5f, 1e-6f);
        for (int k = 1; k < n; ++k) {
            EXPECT_NEAR(re[k], 0.0f, 1e-6f) << "n " << n << " k " << k;
            EXPECT_NEAR(im[k], 0.0f, 1e-6f) << "n " << n << " k " << k;
        }
    }

    // Same convention as FFT: forward with 1/n, and back.
    const int n = 8;
    const std::vector<float> re0 = Signal(n, 0.5f), im0 = Signal(n, 2.0f);
    std::vector<float> reD = re0, imD = im0, reF = re0, imF = im0;
    DFT(1, n, reD.data(), imD.data());
    FFT(1, 3, reF.data(), imF.data());
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(reD[k], reF[k], 1e-5f);
        EXPECT_NEAR(imD[k], imF[k], 1e-5f);
    }
    DFT(-1, n, reD.data(), imD.data());
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(reD[k], re0[k], 1e-5f);
        EXPECT_NEAR(imD[k], im0[k], 1e-5f);
    }

    // Direction 0: the plain sum in every output.
    std::vector<float> re = {1, 2, 3}, im = {0, 0, 1};
    DFT(0, 3, re.data(), im.data());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(re[k], 6.0f);
        EXPECT_EQ(im[k], 1.0f);
    }
    EXPECT_EQ(DFT(1, 0, nullptr, nullptr), 1);
}

TEST(FFTTest, UnitRootAndReverseBits)
{
    Orvane::Test::LogCapture capture;
    const Complex one = Complex::UnitRoot(0, 8);
    EXPECT_EQ(one.re, 1.0f);
    EXPECT_EQ(one.im, 0.0f);
    const Complex quarter = Complex::UnitRoot(2, 8);
    EXPECT_NEAR(quarter.re, 0.0f, 1e-7f);
    EXPECT_NEAR(quarter.im, 1.0f, 1e-7f);
    EXPECT_TRUE(capture.Records().empty());

    const Complex beyond = Complex::UnitRoot(9, 8);
    EXPECT_NEAR(beyond.re, std::cos(2.0f * 3.14159265f * 9.0f / 8.0f), 1e-6f);
    EXPECT_NEAR(beyond.im, std::sin(2.0f * 3.14159265f * 9.0f / 8.0f), 1e-6f);
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].file, "math\\Complex");
    EXPECT_EQ(records[0].expression, "0<=p && p<=n");
    EXPECT_EQ(records[0].text, "");

    EXPECT_EQ(ReverseBits(1, 3), 4u);
    EXPECT_EQ(ReverseBits(6, 3), 3u);
    EXPECT_EQ(ReverseBits(0xFFFFFFFFu, 0), 0u);
    EXPECT_EQ(ReverseBits(0x80000000u, 32), 1u);
}
