#include "Core/Renderer/EditorObjectRenderer.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Orvane::Scenegraph {
namespace {

struct Call {
    std::string what;
    RenderContext* context;
    Core::Matrix4 world;
    Core::Colour colour;
    float inner = 0.0f;
    float outer = 0.0f;
};

class RecordingRenderer : public EditorObjectRenderer {
public:
    void DrawBoxLines(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) override
    {
        calls.push_back({"box", context, world, colour});
    }
    void DrawCircle(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) override
    {
        calls.push_back({"circle", context, world, colour});
    }
    void DrawGridPlane(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) override
    {
        calls.push_back({"plane", context, world, colour});
    }
    void DrawFalloffOutline(RenderContext* context, const Core::Colour& colour, const Core::Matrix4& world,
                            float inner, float outer) override
    {
        calls.push_back({"outline", context, world, colour, inner, outer});
    }
    std::vector<Call> calls;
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

TEST(FalloffGizmoTest, TheBaseDrawsNothing)
{
    auto* renderer = new EditorObjectRenderer();
    renderer->DrawFalloffShape(kContext, kColour, Core::Matrix4::Identity(), 2, 10, Core::Vector3(1, 1, 1), 1);
    renderer->DrawFalloffShape(kContext, kColour, Core::Matrix4::Identity(), 2, 10, Core::Vector3(1, 1, 1), 6);
    renderer->DrawCircle(kContext, Core::Matrix4::Identity(), kColour);
    renderer->Release();
}

} // namespace
} // namespace Orvane::Scenegraph
