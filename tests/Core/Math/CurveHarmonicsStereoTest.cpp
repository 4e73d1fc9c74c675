#include "Core/Math/Curve.h"
#include "Core/Math/SphericalHarmonics.h"
#include "Core/Math/StereoCalculator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orvane::Core;

// ----------------------------------------------------------------- curves

TEST(SimpleCurveTest, EvaluateSmoothsBetweenPoints)
{
    SimpleCurve curve;
    EXPECT_STREQ(curve.m_name, "");
    curve.m_points[0] = Vector2(0, 0);
    curve.m_points[1] = Vector2(1, 1);
    curve.m_count = 2;
    struct Case {
        float x;
        float y;
    };
    const Case cases[] = {{0.5f, 0.5f}, {0.25f, 0.103515625f}, {0.75f, 0.896484375f}, {2.0f, 1.0f},
                          {-1.0f, 0.0f}, {0.0f, 0.0f},          {1.0f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(curve.Evaluate(c.x), c.y) << c.x;

    // Three points: each span is smoothed on its own.
    curve.m_points[2] = Vector2(3, -1);
    curve.m_count = 3;
    EXPECT_EQ(curve.Evaluate(2.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(5.0f), -1.0f);
}

TEST(SimpleCurveTest, OnePointAndConstant)
{
    SimpleCurve curve;
    curve.m_points[0] = Vector2(0.5f, 0.7f);
    curve.m_points[1] = Vector2(0.9f, 3.0f); // not in use
    curve.m_count = 1;
    for (float x : {-10.0f, 0.5f, 0.6f, 10.0f})
        EXPECT_EQ(curve.Evaluate(x), 0.7f);

    curve.SetConstant(0.3f);
    EXPECT_EQ(curve.m_count, 1u);
    for (const Vector2& p : curve.m_points)
        EXPECT_EQ(p, Vector2(1.0f, 0.3f));
    for (float x : {-1.0f, 0.0f, 1.0f, 2.0f})
        EXPECT_EQ(curve.Evaluate(x), 0.3f);
}

TEST(GlyphContourTest, SegmentsShareTheirEndPointOnce)
{
    GlyphContour contour;
    contour.m_p0 = Vector2(0, 0);
    contour.m_p1 = Vector2(1, 2);
    contour.m_p2 = Vector2(2, 0);
    contour.AddQuadraticSegment();
    ASSERT_EQ(contour.m_points.GetCount(), 11u);
    EXPECT_EQ(*contour.m_points.At(0), Vector2(0, 0));
    EXPECT_EQ(*contour.m_points.At(5), Vector2(1, 1)); // the Bezier's apex at t = 0.5
    EXPECT_EQ(*contour.m_points.At(10), Vector2(2, 0));
    EXPECT_EQ(contour.m_points.GetCapacity(), 16u);

    contour.m_p0 = Vector2(2, 0);
    contour.m_p1 = Vector2(2, 1);
    contour.m_p2 = Vector2(3, 1);
    contour.m_p3 = Vector2(3, 0);
    contour.AddCubicSegment();
    ASSERT_EQ(contour.m_points.GetCount(), 21u);
    EXPECT_EQ(*contour.m_points.At(10), Vector2(2, 0));
    EXPECT_EQ(*contour.m_points.At(15), Vector2(2.5f, 0.75f));
    EXPECT_EQ(*contour.m_points.At(20), Vector2(3, 0));
    EXPECT_EQ(contour.m_points.GetCapacity(), 32u);

    // A degenerate segment adds its point once.
    GlyphContour dot;
    dot.AddQuadraticSegment();
    EXPECT_EQ(dot.m_points.GetCount(), 1u);
}

// ----------------------------------------------------------------- spherical harmonics

TEST(SphericalHarmonicsTest, Basis)
{
    float b[9];
    SH::EvalBand2(0, 0, 1, b);
    const float expected[9] = {0.2820948f, 0, 0.48860252f, 0, 0, 0, 0.9461747f - 0.31539157f, 0, 0};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(b[k], expected[k]) << k;
    EXPECT_NEAR(b[6], 0.63078313f, 1e-7f);

    SH::EvalBand2(1, 0, 0, b);
    EXPECT_EQ(b[3], -0.48860252f);
    EXPECT_EQ(b[8], 0.54627424f);
    float b1[4];
    SH::EvalBand1(0.6f, 0.8f, 0, b1);
    EXPECT_EQ(b1[1], -0.48860252f * 0.8f);
    EXPECT_EQ(b1[3], -0.48860252f * 0.6f);
}

TEST(SphericalHarmonicsTest, AccumulateAndIrradiance)
{
    float acc[36] = {};
    SH::AddSample(acc, Vector3(0, 0, 1), Vector4(1, 2, 3, 4));
    EXPECT_EQ(acc[0], 0.2820948f * 1.0f * 2.956793f);
    EXPECT_EQ(acc[3], 0.2820948f * 4.0f * 2.956793f);
    EXPECT_EQ(acc[4 * 2 + 1], 0.48860252f * 2.0f * 2.956793f);
    EXPECT_EQ(acc[4 * 1 + 0], 0.0f);
    SH::AddWeightedSample(acc, Vector3(0, 0, 1), Vector4(1, 0, 0, 0), 0.5f);
    EXPECT_EQ(acc[0], 0.2820948f * 1.0f * 2.956793f + 0.2820948f * 1.0f * 0.5f);

    // Band 0 alone gives 0.2820948 c for any normal.
    float coefficients[27] = {};
    coefficients[0] = 2.0f;
    coefficients[1] = 3.0f;
    coefficients[2] = 4.0f;
    const float normals[][3] = {{0, 0, 1}, {1, 0, 0}, {0.6f, -0.8f, 0}};
    for (const auto& n : normals) {
        float b[9];
        SH::EvalBand2(n[0], n[1], n[2], b);
        const Vector3 e = SH::Irradiance(coefficients, b);
        EXPECT_EQ(e.x, 0.2820948f * 2.0f);
        EXPECT_EQ(e.y, 0.2820948f * 3.0f);
        EXPECT_EQ(e.z, 0.2820948f * 4.0f);
    }
    // Band 1 carries the factor 2/3, band 2 the factor 1/4.
    float only[27] = {};
    only[3 * 2] = 1.0f;
    only[3 * 6] = 1.0f;
    float b[9];
    SH::EvalBand2(0, 0, 1, b);
    EXPECT_FLOAT_EQ(SH::Irradiance(only, b).x, 0.6666667f * 0.48860252f + 0.25f * b[6]);
}

TEST(SphericalHarmonicsTest, BandScaleAndWindow)
{
    EXPECT_FLOAT_EQ(SH::BandScale(0), std::sqrt(3.1415927f) * 2.0f);
    EXPECT_FLOAT_EQ(SH::BandScale(1), std::sqrt(3.0f * 3.1415927f) * 6.0f);
    const float windows[] = {0.75f, 0.75f, 0.75f, 1.0625f, 1.0625f, 0.96875f, 0.96875f};
    for (int l = 0; l < 7; ++l)
        EXPECT_EQ(SH::BandWindow(l), windows[l]) << l;
}

// ----------------------------------------------------------------- stereo calculator

TEST(StereoCalculatorTest, Defaults)
{
    const StereoCalculator s;
    EXPECT_EQ(s.m_eyeSeparation, 0.064f);
    EXPECT_FLOAT_EQ(s.m_screenWidth, 0.6096f * std::cos(0.7853982f));
    EXPECT_FLOAT_EQ(s.m_viewingDistance, 0.5f * s.m_screenWidth / std::tan(0.3926991f));
    EXPECT_EQ(s.m_interaxial, s.m_imageShift);
    EXPECT_EQ(s.m_convergence, s.m_viewingDistance);
    EXPECT_EQ(s.ParallaxAt(s.m_viewingDistance), 0.0f);
    EXPECT_EQ(s.m_nearDistance, 0.1f);
    EXPECT_EQ(s.m_farDistance, 10.0f);
}

TEST(StereoCalculatorTest, InfiniteDistancesAndParallaxes)
{
    StereoCalculator s;
    EXPECT_EQ(s.ParallaxAt(0.0f), 10000000.0f);
    EXPECT_EQ(s.ParallaxAt(-3.0f), 10000000.0f);
    // At or past h / w x 100 (less the margin) the distance is infinite.
    const float limit = s.m_imageShift / s.m_screenWidth * 100.0f;
    EXPECT_EQ(s.DistanceAt(limit), 10000000.0f);
    EXPECT_EQ(s.DistanceAt(limit * 2.0f), 10000000.0f);
    EXPECT_LT(s.DistanceAt(0.0f), 10000000.0f);
    EXPECT_FLOAT_EQ(s.DistanceAt(0.0f), s.m_convergence);

    s.m_imageShift = 0.0f;
    EXPECT_EQ(s.ConvergenceFromShift(), 0.0f);
    EXPECT_EQ(s.m_convergence, 10000000.0f);
}

TEST(StereoCalculatorTest, DistancesAndParallaxesInvertEachOther)
{
    StereoCalculator s;
    s.SetScreen(0.6f, 55.0f);
    EXPECT_FLOAT_EQ(s.m_screenWidth, std::cos(0.6f) * 55.0f / 39.37008f);
    EXPECT_EQ(s.m_screenDiagonal, 55.0f);
    s.m_interaxial = 0.065f;
    s.m_convergence = 3.0f;
    s.ShiftFromConvergence();
    EXPECT_FLOAT_EQ(s.ConvergenceFromShift(), 3.0f);
    for (float z : {1.0f, 2.5f, 7.0f}) {
        const float p = s.ParallaxAt(z);
        EXPECT_NEAR(s.DistanceAt(p), z, 1e-4f * z);
    }
    EXPECT_LT(s.ParallaxAt(1.0f), 0.0f); // in front of the screen
    EXPECT_GT(s.ParallaxAt(7.0f), 0.0f);
}

TEST(StereoCalculatorTest, SolversMeetTheBudget)
{
    StereoCalculator s;
    s.m_nearParallax = -1.0f;
    s.m_farParallax = 2.0f;
    s.m_nearDistance = 1.0f;
    s.m_farDistance = 20.0f;
    const float r = s.SolveFromBudget();
    EXPECT_FLOAT_EQ(r, (20.0f - s.m_viewingDistance) * s.m_interaxial / 20.0f);
    EXPECT_NEAR(s.ParallaxAt(1.0f), -1.0f, 1e-4f);
    EXPECT_NEAR(s.ParallaxAt(20.0f), 2.0f, 1e-4f);

    // Keeping t and the range, SolveNearDistance finds the same near distance again.
    s.m_nearDistance = 3.0f;
    s.m_farDistance = 22.0f;
    s.SolveNearDistance();
    EXPECT_NEAR(s.m_nearDistance, 1.0f, 1e-4f);
    EXPECT_NEAR(s.m_farDistance, 20.0f, 1e-4f);
    EXPECT_NEAR(s.ParallaxAt(s.m_nearDistance), -1.0f, 1e-3f);
    EXPECT_NEAR(s.ParallaxAt(s.m_farDistance), 2.0f, 1e-3f);
}

TEST(StereoCalculatorTest, FitToDepthRange)
{
    StereoCalculator s;
    s.m_nearParallax = -1.0f;
    s.m_farParallax = 2.0f;

    // Mode 2: zero parallax at the nearest depth; the budget fields are restored.
    s.FitToDepthRange(2.0f, 50.0f, 0.0f, 2, false, false);
    EXPECT_NEAR(s.m_convergence, 2.0f, 1e-4f);
    EXPECT_NEAR(s.ParallaxAt(50.0f), 2.0f, 1e-3f);
    EXPECT_EQ(s.m_nearParallax, -1.0f);
    EXPECT_EQ(s.m_farParallax, 2.0f);
    EXPECT_EQ(s.m_nearDistance, 0.1f);
    EXPECT_EQ(s.m_farDistance, 10.0f);

    // Mode 0 with a fixed convergence keeps the far parallax; the near one follows
    // (11.11 x (1/5 - 1/4) = -0.56, within its budget).
    s.FitToDepthRange(4.0f, 50.0f, 5.0f, 0, false, false);
    EXPECT_NEAR(s.m_convergence, 5.0f, 1e-4f);
    EXPECT_NEAR(s.ParallaxAt(50.0f), 2.0f, 1e-3f);
    EXPECT_NEAR(s.ParallaxAt(4.0f), -0.5556f, 1e-3f);
    // Mode 1 keeps the near parallax instead.
    s.FitToDepthRange(4.0f, 50.0f, 5.0f, 1, false, false);
    EXPECT_NEAR(s.ParallaxAt(4.0f), -1.0f, 1e-3f);
    EXPECT_NEAR(s.m_convergence, 5.0f, 1e-4f);
    // At 2 m the near parallax would be -3.33: it is shifted back to -1, keeping the
    // range of 5.33.
    s.FitToDepthRange(2.0f, 50.0f, 5.0f, 0, false, false);
    EXPECT_NEAR(s.ParallaxAt(2.0f), -1.0f, 1e-3f);
    EXPECT_NEAR(s.ParallaxAt(50.0f) - s.ParallaxAt(2.0f), 2.0f + 10.0f / 3.0f, 1e-3f);

    // Clamped to the eye separation: the far parallax shrinks to 6.4 cm.
    s.m_farParallax = 100.0f;
    s.FitToDepthRange(2.0f, 50.0f, 0.0f, 2, true, false);
    EXPECT_NEAR(s.ParallaxAt(50.0f) / 100.0f * s.m_screenWidth, 0.064f, 1e-4f);
    EXPECT_EQ(s.m_farParallax, 100.0f);
}
