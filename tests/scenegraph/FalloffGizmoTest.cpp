#include "scenegraph/EditorObjectRenderer.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace Orvane::Scenegraph {
namespace FalloffGizmoTests {

struct Call {
    std::string what;
    RenderContext* context = nullptr;
    Core::Matrix4 world;
    Core::Colour colour;
    float inner = 0.0f;
    float outer = 0.0f;
    std::vector<float> positions; // line lists
    std::vector<float> colours;
};

Call MakeCall(const std::string& what, RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour,
              float inner = 0.0f, float outer = 0.0f)
{
    Call call;
    call.what = what;
    call.context = context;
    call.world = world;
    call.colour = colour;
    call.inner = inner;
    call.outer = outer;
    return call;
}

class RecordingRenderer : public EditorObjectRenderer {
public:
    void DrawBoxLines(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) override
    {
        calls.push_back(MakeCall("box", context, world, colour));
    }
    void DrawCircle(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) override
    {
        calls.push_back(MakeCall("circle", context, world, colour));
    }
    void DrawGridPlane(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) override
    {
        calls.push_back(MakeCall("plane", context, world, colour));
    }
    void DrawFalloffOutline(RenderContext* context, const Core::Colour& colour, const Core::Matrix4& world,
                            float inner, float outer) override
    {
        if (!recordOutline) {
            EditorObjectRenderer::DrawFalloffOutline(context, colour, world, inner, outer);
            return;
        }
        calls.push_back(MakeCall("outline", context, world, colour, inner, outer));
    }
    void DrawCone(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) override
    {
        calls.push_back(MakeCall("cone", context, world, colour));
    }
    void DrawBox(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) override
    {
        calls.push_back(MakeCall("solidbox", context, world, colour));
    }
    void DrawLines(RenderContext* context, const Core::Matrix4& world, const float* positions, const float* colours,
                   uint32_t count) override
    {
        Call call = MakeCall("lines", context, world, Core::Colour());
        call.positions.assign(positions, positions + count * 6);
        call.colours.assign(colours, colours + count * 8);
        calls.push_back(call);
    }
    std::vector<Call> calls;
    bool recordOutline = true;
};

RenderContext* const kContext = reinterpret_cast<RenderContext*>(0x1234);
const Core::Colour kColour(0.8f, 0.8f, 1.0f, 0.7f);

// The reach of a box gizmo along each row of its matrix (the length of that row's x, y, z).
void ExpectDiagonal(const Core::Matrix4& m, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(m.m[0][0], x);
    EXPECT_FLOAT_EQ(m.m[1][1], y);
    EXPECT_FLOAT_EQ(m.m[2][2], z);
}

TEST(FalloffGizmoTest, InfiniteDrawsNothing)
{
    auto* renderer = new RecordingRenderer();
    renderer->DrawFalloffShape(kContext, kColour, Core::Matrix4::Identity(), 2, 10, Core::Vector3(1, 1, 1), 0);
    EXPECT_TRUE(renderer->calls.empty());
    renderer->Release();
}

TEST(FalloffGizmoTest, BoxDrawsOuterThenInnerBox)
{
    auto* renderer = new RecordingRenderer();
    renderer->DrawFalloffShape(kContext, kColour, Core::Matrix4::Identity(), 2, 10, Core::Vector3(1, 0.5f, 0), 1);
    ASSERT_EQ(renderer->calls.size(), 2u);
    EXPECT_EQ(renderer->calls[0].what, "box");
    EXPECT_EQ(renderer->calls[0].context, kContext);
    EXPECT_EQ(renderer->calls[0].colour.a, 0.7f);
    ExpectDiagonal(renderer->calls[0].world, 10, 6, 2);
    EXPECT_EQ(renderer->calls[1].what, "box");
    ExpectDiagonal(renderer->calls[1].world, 2, 2, 2);

    // Inner 0 collapses the inner box onto the position.
    renderer->calls.clear();
    renderer->DrawFalloffBoxes(kContext, kColour, Core::Matrix4::Identity(), 0, 4, Core::Vector3(1, 1, 1));
    ASSERT_EQ(renderer->calls.size(), 2u);
    ExpectDiagonal(renderer->calls[0].world, 4, 4, 4);
    ExpectDiagonal(renderer->calls[1].world, 0, 0, 0);
    renderer->Release();
}

TEST(FalloffGizmoTest, TranslationIsNeverScaledAndRowsScaleWhole)
{
    Core::Matrix4 world = Core::Matrix4::Scaling(2, 3, 4);
    world.m[0][1] = 0.5f; // a sheared row scales as a whole
    world.SetTranslation(5, 6, 7);
    auto* renderer = new RecordingRenderer();
    renderer->DrawFalloffShape(kContext, kColour, world, 1, 3, Core::Vector3(1, 1, 1), 1);
    ASSERT_EQ(renderer->calls.size(), 2u);
    for (const Call& call : renderer->calls) {
        EXPECT_EQ(call.world.m[3][0], 5.0f);
        EXPECT_EQ(call.world.m[3][1], 6.0f);
        EXPECT_EQ(call.world.m[3][2], 7.0f);
        EXPECT_EQ(call.world.m[3][3], 1.0f);
    }
    ExpectDiagonal(renderer->calls[0].world, 6, 9, 12);
    EXPECT_FLOAT_EQ(renderer->calls[0].world.m[0][1], 1.5f);
    ExpectDiagonal(renderer->calls[1].world, 2, 3, 4);
    renderer->Release();
}

TEST(FalloffGizmoTest, LinearDrawsOnePlaneWithRowsZeroAndTwoExchanged)
{
    Core::Matrix4 world(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    auto* renderer = new RecordingRenderer();
    renderer->DrawFalloffShape(kContext, kColour, world, 2, 10, Core::Vector3(3, 3, 3), 5);
    ASSERT_EQ(renderer->calls.size(), 1u);
    EXPECT_EQ(renderer->calls[0].what, "plane");
    const Core::Matrix4 expected(9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4, 13, 14, 15, 16);
    EXPECT_TRUE(renderer->calls[0].world == expected);
    renderer->Release();
}

TEST(FalloffGizmoTest, EveryOtherShapeDrawsTheOutline)
{
    for (int32_t shape : {2, 3, 4, 6, 7, 8, 9, -1, 12}) {
        SCOPED_TRACE(shape);
        auto* renderer = new RecordingRenderer();
        renderer->DrawFalloffShape(kContext, kColour, Core::Matrix4::Identity(), 2, 10, Core::Vector3(1, 1, 1), shape);
        ASSERT_EQ(renderer->calls.size(), 1u);
        EXPECT_EQ(renderer->calls[0].what, "outline");
        EXPECT_EQ(renderer->calls[0].inner, 2.0f);
        EXPECT_EQ(renderer->calls[0].outer, 10.0f);
        renderer->Release();
    }
}

// Only the pure slots filled in: every other slot keeps the base behaviour.
class PureOnlyRenderer : public EditorObjectRenderer {
public:
    void DrawCone(RenderContext*, const Core::Matrix4&, const Core::Colour&) override {}
    void DrawBox(RenderContext*, const Core::Matrix4&, const Core::Colour&) override {}
    void DrawLines(RenderContext*, const Core::Matrix4&, const float*, const float*, uint32_t) override {}
};

TEST(FalloffGizmoTest, TheBaseDrawsNothing)
{
    auto* renderer = new PureOnlyRenderer();
    renderer->DrawFalloffShape(kContext, kColour, Core::Matrix4::Identity(), 2, 10, Core::Vector3(1, 1, 1), 1);
    renderer->DrawCircle(kContext, Core::Matrix4::Identity(), kColour);
    EXPECT_FALSE(renderer->HitTestGizmoModel(kContext, 0, 0, Core::Matrix4::Identity(), 3));
    renderer->Release();
}

TEST(FalloffGizmoTest, OutlineDrawsFourCirclesAndOneMoreForAnInnerRadius)
{
    RenderContext context;
    context.m_view = Core::Matrix4::RotationY(0.7f);
    context.m_view.SetTranslation(1, 2, 3);
    Core::Matrix4 world = Core::Matrix4::Scaling(2, 2, 2);
    world.SetTranslation(5, 6, 7);
    auto* renderer = new RecordingRenderer();
    renderer->recordOutline = false;

    renderer->DrawFalloffShape(&context, kColour, world, 0, 3, Core::Vector3(1, 1, 1), 6);
    ASSERT_EQ(renderer->calls.size(), 4u);
    for (const Call& call : renderer->calls)
        EXPECT_EQ(call.what, "circle");
    // The first faces the camera at the falloff's position, radius 3 x the axis length 2.
    const Core::Matrix4& facing = renderer->calls[0].world;
    EXPECT_FLOAT_EQ(facing.m[3][0], 5.0f);
    EXPECT_FLOAT_EQ(facing.m[3][2], 7.0f);
    const float length = std::sqrt(facing.m[0][0] * facing.m[0][0] + facing.m[0][1] * facing.m[0][1] +
                                   facing.m[0][2] * facing.m[0][2]);
    EXPECT_NEAR(length, 6.0f, 1e-4f);
    EXPECT_FLOAT_EQ(renderer->calls[0].colour.a, 0.7f);
    for (int i = 1; i < 4; ++i)
        EXPECT_FLOAT_EQ(renderer->calls[i].colour.a, 0.35f);

    renderer->calls.clear();
    renderer->DrawFalloffShape(&context, kColour, world, 1, 3, Core::Vector3(1, 1, 1), 6);
    ASSERT_EQ(renderer->calls.size(), 5u);
    EXPECT_FLOAT_EQ(renderer->calls[4].colour.a, 0.7f);

    // An outer radius inside the inner one still draws, just past the inner radius.
    renderer->calls.clear();
    renderer->DrawFalloffOutline(&context, kColour, Core::Matrix4::Identity(), 2, 1);
    ASSERT_EQ(renderer->calls.size(), 5u);
    EXPECT_NEAR(renderer->calls[1].world.Determinant3x3(), 2.001f * 2.001f * 2.001f, 1e-3f);
    renderer->Release();
}

struct GridCase {
    int32_t halfExtent;
    int32_t subdivisions;
    int32_t step;
    std::vector<size_t> lineCounts; // per DrawLines call, in order
};

TEST(FalloffGizmoTest, GridDrawsBothDirectionsInBatchesThenAxesThenTwoCircles)
{
    const std::vector<GridCase> cases = {
        {20, 4, 1, {161, 161, 2, 1024, 1024}},
        {20, 1, 1, {41, 41, 2, 1024, 1024}},
        {20, 0, 1, {41, 41, 2, 1024, 1024}},  // no subdivisions count as one
        {20, -3, 1, {41, 41, 2, 1024, 1024}},
        {20, 4, 3, {56, 56, 2, 1024, 1024}},  // k = -20, -17 ... 19 never reaches 20
        {200, 4, 1, {1024, 577, 1024, 577, 2, 1024, 1024}},
        {20, 4, 0, {}},                       // a step that never advances draws nothing
        {20, 4, -1, {}},
    };
    RenderContext context;
    for (const GridCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.halfExtent << " " << c.subdivisions << " " << c.step);
        auto* renderer = new RecordingRenderer();
        renderer->DrawGrid(&context, 1, c.halfExtent, c.subdivisions, c.step);
        std::vector<size_t> counts;
        for (const Call& call : renderer->calls) {
            EXPECT_EQ(call.what, "lines");
            EXPECT_TRUE(call.world == Core::Matrix4::Identity());
            counts.push_back(call.positions.size() / 6);
        }
        EXPECT_EQ(counts, c.lineCounts);
        renderer->Release();
    }
    auto* renderer = new RecordingRenderer();
    renderer->DrawGrid(nullptr, 1, 20, 4, 1);
    EXPECT_TRUE(renderer->calls.empty());
    renderer->Release();
}

TEST(FalloffGizmoTest, GridLinesAlphasAxesAndRangeCircles)
{
    RenderContext context;
    context.m_eyePosition = Core::Vector3(3, 4, 5);
    context.m_cameraFar = 100.0f;
    auto* renderer = new RecordingRenderer();
    renderer->DrawGrid(&context, 1, 20, 4, 1); // the plane across Y: lines along Z, then along X
    ASSERT_EQ(renderer->calls.size(), 5u);

    const Call& alongZ = renderer->calls[0];
    const float alphas[4] = {0.5f, 0.245f, 0.35f, 0.245f};
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        const float* from = &alongZ.positions[j * 6];
        EXPECT_FLOAT_EQ(from[0], -20.0f + j * 0.25f);
        EXPECT_FLOAT_EQ(from[1], 0.0f);
        EXPECT_FLOAT_EQ(from[2], -20.0f);
        EXPECT_FLOAT_EQ(from[5], 20.0f);
        EXPECT_FLOAT_EQ(alongZ.colours[j * 8 + 0], 0.5f);
        EXPECT_FLOAT_EQ(alongZ.colours[j * 8 + 3], alphas[j]);
        EXPECT_FLOAT_EQ(alongZ.colours[j * 8 + 7], alphas[j]);
        EXPECT_FLOAT_EQ(renderer->calls[1].colours[j * 8 + 3], alphas[j]);
    }
    // The last line sits on the far edge, alone.
    EXPECT_FLOAT_EQ(alongZ.positions[160 * 6], 20.0f);
    const Call& alongX = renderer->calls[1];
    EXPECT_FLOAT_EQ(alongX.positions[0], -20.0f);
    EXPECT_FLOAT_EQ(alongX.positions[2], -20.0f);
    EXPECT_FLOAT_EQ(alongX.positions[3], 20.0f);

    const Call& axes = renderer->calls[2];
    EXPECT_EQ(axes.positions, (std::vector<float>{0, 0, -20, 0, 0, 20, -20, 0, 0, 20, 0, 0}));
    EXPECT_FLOAT_EQ(axes.colours[2], 1.0f);
    EXPECT_FLOAT_EQ(axes.colours[0], 0.3f);

    // Range circles of radius 90 around the camera: x = sin, z = cos in the XZ plane; y, z in YZ.
    const Call& xz = renderer->calls[3];
    EXPECT_EQ(xz.positions.size(), 1024u * 6);
    EXPECT_FLOAT_EQ(xz.positions[0], 3.0f);
    EXPECT_FLOAT_EQ(xz.positions[1], 0.0f);
    EXPECT_FLOAT_EQ(xz.positions[2], 95.0f);
    EXPECT_NEAR(xz.positions[256 * 6 + 0], 93.0f, 1e-3f);
    EXPECT_NEAR(xz.positions[256 * 6 + 2], 5.0f, 1e-3f);
    // Closed: the last line ends where the first began.
    EXPECT_NEAR(xz.positions[1023 * 6 + 3], 3.0f, 1e-3f);
    EXPECT_NEAR(xz.positions[1023 * 6 + 5], 95.0f, 1e-3f);
    EXPECT_FLOAT_EQ(xz.colours[2], 0.8f);
    const Call& yz = renderer->calls[4];
    EXPECT_FLOAT_EQ(yz.positions[0], 0.0f);
    EXPECT_FLOAT_EQ(yz.positions[1], 4.0f);
    EXPECT_FLOAT_EQ(yz.positions[2], 95.0f);
    renderer->Release();
}

} // namespace FalloffGizmoTests
} // namespace Orvane::Scenegraph
