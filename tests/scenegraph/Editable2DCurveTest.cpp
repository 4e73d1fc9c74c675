// The editable 2D curve: points, their envelopes, and the two pickers.
#include "scenegraph/Editable2DCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Orvane::Scenegraph {
namespace {

Editable2DCurve::Point* Add(Editable2DCurve& curve, float x, float y, float tx = 0.0f, float ty = 0.0f)
{
    Editable2DCurve::Point* point = curve.AddPoint();
    point->GetEnvelope(Editable2DCurve::Point::kX).m_value = x;
    point->GetEnvelope(Editable2DCurve::Point::kY).m_value = y;
    point->GetEnvelope(Editable2DCurve::Point::kTangentX).m_value = tx;
    point->GetEnvelope(Editable2DCurve::Point::kTangentY).m_value = ty;
    return point;
}

TEST(Editable2DCurve, PointsAndTheirEnvelopes)
{
    Editable2DCurve curve;
    EXPECT_EQ(curve.m_selectedPoint, -1);
    Editable2DCurve::Point* point = Add(curve, 0.0f, 0.0f);
    EXPECT_EQ(curve.m_changed, 1u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(point->GetEnvelope(i).m_flags & Core::Envelope::kFlagExposed, 0u);
    point->SetNames("Point 0 X", "Point 0 Y", "Point 0 Tx", "Point 0 Ty");
    EXPECT_STREQ(point->GetEnvelope(Editable2DCurve::Point::kTangentY).m_name, "Point 0 Ty");
    Add(curve, 1.0f, 0.0f);

    Envelope* buffer[16];
    EnvelopeList list(buffer, 16);
    EXPECT_EQ(curve.GetEnvelopes(list), 8u);
    EXPECT_EQ(list.At(1), &point->GetEnvelope(Editable2DCurve::Point::kY));
    EXPECT_EQ(list.At(4), &curve.GetPoint(1)->GetEnvelope(Editable2DCurve::Point::kX));

    curve.m_changed = 0;
    curve.Clear();
    EXPECT_EQ(curve.GetNumPoints(), 0u);
    EXPECT_EQ(curve.m_changed, 1u);
}

TEST(Editable2DCurve, FindNearestPoint)
{
    Editable2DCurve curve;
    EXPECT_EQ(curve.FindNearestPoint(0.0f, 0.0f), -1);
    Add(curve, 0.0f, 0.0f);
    Add(curve, 0.02f, 0.0f);
    Add(curve, 0.5f, 0.5f);
    EXPECT_EQ(curve.FindNearestPoint(0.01f, 0.0f), 0); // equally near: the first wins
    EXPECT_EQ(curve.FindNearestPoint(0.018f, 0.0f), 1);
    EXPECT_EQ(curve.FindNearestPoint(0.5f, 0.52f), 2);
    EXPECT_EQ(curve.FindNearestPoint(0.2f, 0.2f), -1); // nothing within 0.025
    EXPECT_EQ(curve.FindNearestPoint(0.5f, 0.53f), -1);
}

TEST(Editable2DCurve, FindNearestSegment)
{
    Editable2DCurve curve;
    float distance = 0.0f;
    EXPECT_EQ(curve.FindNearestSegment(0.0f, 0.0f, distance), -1);
    EXPECT_EQ(distance, 3.4028235e38f);

    // Three points, three segments: the third closes the contour from the last point.
    Add(curve, 0.0f, 0.0f);
    Add(curve, 1.0f, 0.0f);
    Add(curve, 1.0f, 1.0f);
    EXPECT_EQ(curve.FindNearestSegment(0.5f, -0.1f, distance), 0);
    EXPECT_NEAR(distance, 0.1f, 1e-5f);
    EXPECT_EQ(curve.FindNearestSegment(1.1f, 0.5f, distance), 1);
    EXPECT_EQ(curve.FindNearestSegment(0.4f, 0.5f, distance), 2);
    EXPECT_NEAR(distance, std::sqrt(0.005f), 1e-5f);
}

TEST(Editable2DCurve, ZeroLengthSegmentMeasuresToItsPlace)
{
    Editable2DCurve curve;
    Add(curve, 0.5f, 0.5f);
    Add(curve, 0.5f, 0.5f);
    float distance = 0.0f;
    EXPECT_EQ(curve.FindNearestSegment(0.5f, 0.8f, distance), 0);
    EXPECT_TRUE(std::isfinite(distance));
    EXPECT_NEAR(distance, 0.3f, 1e-6f);
}

} // namespace
} // namespace Orvane::Scenegraph
