// The renderer's spline: the point buffer after each rebuild (its growth, its records and the
// cached bounds), the two drawcalls it records and when it records none, and the curve as the
// effect draws it, compared with the engine spline's own evaluation.
#include "FwdGpuTest.h"

#include "Core/Math/BoundingBox.h"
#include "Core/Math/Matrix.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/ImagePlaneNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderElement.h"
#include "fwd/RenderManager.h"
#include "fwd/SplineNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace SplineNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;
using Core::Vector3;

constexpr uint32_t kSize = 64;

// x and y pass through, z / 10 becomes the depth.
Core::Matrix4 FlatProjection() { return Core::Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 1); }

const Fwd::EffectDrawcallParameter* FindParameter(const Fwd::EffectDrawcall& drawcall, const char* name)
{
    for (uint32_t i = 0; i < drawcall.m_parameters.GetCount(); ++i)
        if (drawcall.m_parameters.At(i)->m_name == name)
            return drawcall.m_parameters.At(i);
    return nullptr;
}

int32_t IntParameter(const Fwd::EffectDrawcall& drawcall, const char* name)
{
    const Fwd::EffectDrawcallParameter* parameter = FindParameter(drawcall, name);
    EXPECT_NE(parameter, nullptr) << name;
    return parameter ? parameter->m_int : -1;
}

std::vector<float> Float4Parameter(const Fwd::EffectDrawcall& drawcall, const char* name)
{
    const Fwd::EffectDrawcallParameter* parameter = FindParameter(drawcall, name);
    EXPECT_NE(parameter, nullptr) << name;
    return parameter ? std::vector<float>(parameter->m_values, parameter->m_values + 4) : std::vector<float>();
}

class SplineNodeTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_spline = std::make_unique<Fwd::SplineNode>();
        m_manager = new Fwd::RenderManager();
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        m_manager->Release();
        m_spline.reset();
        m_sources.clear();
        FwdGpuTest::TearDown();
    }

    // Connects a transform node at the position as the spline's next point.
    void AddSource(const Vector3& position)
    {
        m_sources.push_back(std::make_unique<Scenegraph::Node>());
        Scenegraph::Node& node = *m_sources.back();
        node.GetTransformEnvelope(Scenegraph::Node::kPositionX)->m_value = position.x;
        node.GetTransformEnvelope(Scenegraph::Node::kPositionY)->m_value = position.y;
        node.GetTransformEnvelope(Scenegraph::Node::kPositionZ)->m_value = position.z;
        for (uint32_t i = Scenegraph::Node::kScaleX; i <= Scenegraph::Node::kScaleZ; ++i)
            node.GetTransformEnvelope(i)->m_value = 1.0f;
        m_spline->GetSplineNodesInput().Connect(&node);
    }
    // Points along x, as many as asked, then a rebuild.
    void RebuildWithPoints(uint32_t count)
    {
        m_spline->GetSplineNodesInput().DisconnectAll();
        m_sources.clear();
        for (uint32_t i = 0; i < count; ++i)
            AddSource(Vector3(static_cast<float>(i), 0.0f, 0.0f));
        m_spline->Rebuild();
    }

    // A fresh frame of a 64 x 64 view looking along +z; the spline submits.
    void Submit()
    {
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_view = Core::Matrix4();
        m_context.m_projection = FlatProjection();
        m_context.UpdateViewProjectionMatrices();
        m_spline->Submit(m_context, *m_manager);
    }

    std::unique_ptr<Fwd::SplineNode> m_spline;
    std::vector<std::unique_ptr<Scenegraph::Node>> m_sources;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
};

TEST_F(SplineNodeTest, ThePointBufferGrowsByPowersOfTwoAndStaysForFewerPoints)
{
    ASSERT_NE(m_spline->GetShader(), nullptr);
    struct Step {
        uint32_t points;
        uint32_t elements; // 0: no buffer
        bool sameBuffer;   // the buffer of the step before stays
    };
    const Step steps[] = {{1, 0, true}, {4, 4, false}, {5, 8, false}, {8, 8, true}, {1, 8, true}, {3, 8, true}};
    const D3D11::StructuredBuffer* previous = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.points);
        RebuildWithPoints(step.points);
        const D3D11::StructuredBuffer* buffer = m_spline->GetPointBuffer();
        if (step.elements == 0) {
            EXPECT_EQ(buffer, nullptr);
            continue;
        }
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetElementCount(), step.elements);
        EXPECT_EQ(buffer->GetStride(), 88u);
        EXPECT_EQ(buffer == previous, step.sameBuffer);
        previous = buffer;
    }
}

TEST_F(SplineNodeTest, TheBufferHoldsEachPointWithItsSegment)
{
    AddSource(Vector3(0.0f, 0.0f, 0.0f));
    AddSource(Vector3(2.0f, 4.0f, -1.0f));
    AddSource(Vector3(5.0f, 4.0f, -1.0f));
    ASSERT_TRUE(m_spline->Rebuild());
    ASSERT_NE(m_spline->GetPointBuffer(), nullptr);
    const std::vector<uint8_t> bytes = ReadBuffer(*m_spline->GetPointBuffer());
    ASSERT_EQ(bytes.size(), 4u * 88u);
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Fwd::SplinePointRecord record;
        std::memcpy(&record, bytes.data() + i * 88, 88);
        const Scenegraph::SplineNode::SplinePoint& point = m_spline->GetPoint(i);
        const float expected[22] = {point.m_position.x,     point.m_position.y,     point.m_position.z,
                                    point.m_nextPosition.x, point.m_nextPosition.y, point.m_nextPosition.z,
                                    point.m_tangentIn.x,    point.m_tangentIn.y,    point.m_tangentIn.z,
                                    point.m_tangentOut.x,   point.m_tangentOut.y,   point.m_tangentOut.z,
                                    point.m_up.x,           point.m_up.y,           point.m_up.z,
                                    point.m_scale.x,        point.m_scale.y,        point.m_scale.z,
                                    point.m_paramStart,     point.m_paramEnd,       point.m_arcStart,
                                    point.m_arcEnd};
        const auto* got = reinterpret_cast<const float*>(&record);
        for (int k = 0; k < 22; ++k)
            EXPECT_EQ(got[k], expected[k]) << "float " << k;
    }
    // The second segment runs from (2, 4, -1) to (5, 4, -1).
    Fwd::SplinePointRecord second;
    std::memcpy(&second, bytes.data() + 88, 88);
    EXPECT_FLOAT_EQ(second.m_position[0], 2.0f);
    EXPECT_FLOAT_EQ(second.m_nextPosition[0], 5.0f);
    EXPECT_GT(second.m_nextLengthTime, second.m_lengthTime);
}

TEST_F(SplineNodeTest, CachedBoundsAreThePointsGrownByOne)
{
    AddSource(Vector3(0.0f, 0.0f, 0.0f));
    AddSource(Vector3(2.0f, 4.0f, -1.0f));
    ASSERT_TRUE(m_spline->Rebuild());
    Core::BoundingBox bounds;
    m_spline->GetCachedBounds(bounds);
    EXPECT_EQ(bounds.min, Vector3(-1.0f, -1.0f, -2.0f));
    EXPECT_EQ(bounds.max, Vector3(3.0f, 5.0f, 1.0f));
    // One point changes nothing.
    RebuildWithPoints(1);
    m_spline->GetCachedBounds(bounds);
    EXPECT_EQ(bounds.max, Vector3(3.0f, 5.0f, 1.0f));
}

TEST_F(SplineNodeTest, ThreePointsDrawAStripOf1536VerticesAnd24UpVectors)
{
    RebuildWithPoints(3);
    Submit();
    ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 2u);
    const Fwd::EffectDrawcall& curve = *m_manager->GetEffectDrawcallAt(0);
    const Fwd::EffectDrawcall& up = *m_manager->GetEffectDrawcallAt(1);

    ASSERT_NE(m_spline->GetLineGeometry(), nullptr);
    EXPECT_EQ(curve.m_geometry, m_spline->GetLineGeometry());
    EXPECT_EQ(m_spline->GetLineGeometry()->m_topology, 3u);
    EXPECT_EQ(m_spline->GetLineGeometry()->m_vertexCount, 1536u);
    EXPECT_EQ(m_spline->GetLineGeometry()->m_primitiveCount, 1535u);
    EXPECT_EQ(IntParameter(curve, "NUMSPLINESEGMENTS"), 1535);
    EXPECT_EQ(IntParameter(curve, "NUMSPLINEPOINTS"), 3);
    EXPECT_STREQ(curve.m_techniqueName, "RenderSolid");
    EXPECT_EQ(curve.m_technique, m_spline->GetShader()->GetTechniqueByName("RenderSolid"));
    EXPECT_EQ(Float4Parameter(curve, "CONSTANTCOLOUR"), (std::vector<float>{1.0f, 0.7f, 1.0f, 1.0f}));

    ASSERT_NE(m_spline->GetUpVectorGeometry(), nullptr);
    EXPECT_EQ(up.m_geometry, m_spline->GetUpVectorGeometry());
    EXPECT_EQ(m_spline->GetUpVectorGeometry()->m_topology, Fwd::BaseGeometry::kTopologyLineList);
    EXPECT_EQ(m_spline->GetUpVectorGeometry()->m_vertexCount, 48u);
    EXPECT_EQ(m_spline->GetUpVectorGeometry()->m_primitiveCount, 24u);
    EXPECT_EQ(IntParameter(up, "NUMSPLINESEGMENTS"), 24);
    EXPECT_STREQ(up.m_techniqueName, "RenderUpVectors");
    EXPECT_EQ(Float4Parameter(up, "CONSTANTCOLOUR"), (std::vector<float>{1.0f, 0.7f, 1.0f, 0.4f}));

    for (const Fwd::EffectDrawcall* drawcall : {&curve, &up}) {
        EXPECT_EQ(drawcall->m_ownerNode, m_spline.get());
        EXPECT_EQ(drawcall->m_alphaMode, 2);
        EXPECT_EQ(drawcall->m_transparent, 1);
        EXPECT_EQ(drawcall->m_drawState.m_switches[Fwd::DrawStateSwitch::kFrustumCull], 0);
        EXPECT_EQ(IntParameter(*drawcall, "SPLINELOOPING"), 0);
        const Fwd::EffectDrawcallParameter* buffer = FindParameter(*drawcall, "SPLINEPOINTBUFFER");
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->m_object, m_spline->GetPointBuffer());
        // The geometry's bounds are the cached bounds: points 0 .. 2 along x, grown by 1.
        EXPECT_EQ(drawcall->m_localBoundsMin[0], -1.0f);
        EXPECT_EQ(drawcall->m_localBoundsMax[0], 3.0f);
    }
}

TEST_F(SplineNodeTest, AColourSourceSwitchesTheCurveToTheRampInWhite)
{
    RebuildWithPoints(2);
    m_spline->m_looping = 1;
    Fwd::ImagePlaneNode ramp;
    auto* texture = new D3D11::Texture();
    ramp.m_texture = texture;
    m_spline->GetColourSourceInput().Connect(&ramp);
    ASSERT_EQ(m_spline->GetColourSourceInput().GetConnectionCount(), 1u);
    Submit();
    ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 2u);
    const Fwd::EffectDrawcall& curve = *m_manager->GetEffectDrawcallAt(0);
    EXPECT_STREQ(curve.m_techniqueName, "RenderSolidRamp");
    EXPECT_EQ(Float4Parameter(curve, "CONSTANTCOLOUR"), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    const Fwd::EffectDrawcallParameter* rampParameter = FindParameter(curve, "COLOURRAMP");
    ASSERT_NE(rampParameter, nullptr);
    EXPECT_EQ(rampParameter->m_object, static_cast<Core::BaseTexture*>(texture));
    EXPECT_EQ(IntParameter(curve, "SPLINELOOPING"), 1);
    const Fwd::EffectDrawcall& up = *m_manager->GetEffectDrawcallAt(1);
    EXPECT_EQ(Float4Parameter(up, "CONSTANTCOLOUR"), (std::vector<float>{1.0f, 0.7f, 1.0f, 0.4f}));
    m_manager->BeginFrame();
    m_spline->GetColourSourceInput().DisconnectAll();
    ramp.m_texture = nullptr;
    texture->Release();

    // The inputs end with the colour source.
    Core::NodeInput* inputs[64];
    Scenegraph::InputList list(inputs, 64);
    const uint32_t count = m_spline->GetInputs(list);
    EXPECT_STREQ(list.At(0)->GetName(), "Spline Nodes");
    EXPECT_STREQ(list.At(count - 1)->GetName(), "Colour Source");
}

TEST_F(SplineNodeTest, NothingIsRecordedWhenTheSplineIsHiddenOrHasOnePoint)
{
    struct Case {
        const char* name;
        uint32_t points;
        uint8_t show;
        uint8_t enabled;
        int32_t suppressGizmo;
    };
    const Case cases[] = {{"shown", 3, 1, 1, 0},
                          {"one point", 1, 1, 1, 0},
                          {"Show Spline off", 3, 0, 1, 0},
                          {"disabled", 3, 1, 0, 0},
                          {"gizmos suppressed", 3, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RebuildWithPoints(c.points);
        m_spline->m_showSpline = c.show;
        m_spline->m_enabled = c.enabled;
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_suppressGizmo = c.suppressGizmo;
        const int32_t counter = m_context.m_drawCounter;
        m_spline->Submit(m_context, *m_manager);
        const bool draws = c.points > 1 && c.show && c.enabled && c.suppressGizmo == 0;
        EXPECT_EQ(m_manager->GetEffectDrawcallCount(), draws ? 2u : 0u);
        EXPECT_EQ(m_context.m_drawCounter, counter + (draws ? 1 : 0));
    }
}

// Whether some pixel within one of (x, y) passes the test.
template <typename Test>
bool PixelNear(const std::vector<uint8_t>& pixels, int x, int y, Test&& test)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= static_cast<int>(kSize) || py >= static_cast<int>(kSize))
                continue;
            if (test(&pixels[(static_cast<size_t>(py) * kSize + px) * 4]))
                return true;
        }
    return false;
}

// The pixel of a point of the view (x and y pass through).
void PixelOf(const Vector3& p, int& x, int& y)
{
    x = static_cast<int>((p.x + 1.0f) * 0.5f * kSize);
    y = static_cast<int>((1.0f - p.y) * 0.5f * kSize);
}

class SplineCurvePixelTest : public SplineNodeTest {
protected:
    // An arch through three nodes at depth 5, submitted. Automatic tangents (from the
    // neighbouring points, 1.5 long) bend the segments within the view's plane.
    void SubmitArch()
    {
        m_spline->m_automaticTangents = 1;
        m_spline->GetSmoothnessEnvelope().m_value = 1.5f;
        AddSource(Vector3(-0.7f, -0.5f, 5.0f));
        AddSource(Vector3(0.0f, 0.6f, 5.0f));
        AddSource(Vector3(0.7f, -0.4f, 5.0f));
        ASSERT_TRUE(m_spline->Rebuild());
        Submit();
        ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 2u);
    }
    // Renders the curve's drawcall into a cleared 64 x 64 target.
    std::vector<uint8_t> RenderCurve()
    {
        auto* target = new D3D11::RenderTarget();
        EXPECT_TRUE(target->Create(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        const float clear[4] = {0, 0, 0, 0};
        m_device->GetDeviceContext()->ClearRenderTargetView(target->GetView(), clear);
        D3D11::RenderTarget* targets[1] = {target};
        EXPECT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        Gpu::Viewport viewport;
        viewport.Width = kSize;
        viewport.Height = kSize;
        m_device->GetDeviceContext()->RSSetViewports(1, &viewport);
        m_manager->GetEffectDrawcallAt(0)->Render(m_context, *m_manager, 4);
        m_device->PopRenderTargets();
        std::vector<uint8_t> pixels = ReadBack(target->GetTexture()->GetTexture2D());
        m_device->GetDeviceContext()->ClearState();
        target->Release();
        return pixels;
    }
    // The pixel where the engine spline puts parameter t.
    void PixelAt(float t, int& x, int& y) const
    {
        Vector3 position, direction, up;
        m_spline->EvaluateFrame(t, position, direction, up);
        PixelOf(position, x, y);
    }
};

// The curve as the effect draws it: every pixel the engine spline's evaluation puts on the
// curve is lit in pink, and pixels away from it stay clear.
TEST_F(SplineCurvePixelTest, TheDrawnCurveLiesWhereTheSplineEvaluatesIt)
{
    SubmitArch();
    const std::vector<uint8_t> pixels = RenderCurve();
    ASSERT_EQ(pixels.size(), kSize * kSize * 4u);
    const auto pink = [](const uint8_t* p) {
        return p[0] > 240 && p[1] > 160 && p[1] < 200 && p[2] > 240 && p[3] > 240;
    };
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 1.99f}) {
        SCOPED_TRACE(t);
        int x = 0, y = 0;
        PixelAt(t, x, y);

        EXPECT_TRUE(PixelNear(pixels, x, y, pink)) << x << ", " << y;
    }
    // Below the arch's middle and in the corners nothing is drawn.
    for (const Vector3& away : {Vector3(0.0f, -0.3f, 5.0f), Vector3(-0.9f, 0.9f, 5.0f), Vector3(0.9f, 0.9f, 5.0f)}) {
        int x = 0, y = 0;
        PixelOf(away, x, y);
        EXPECT_FALSE(PixelNear(pixels, x, y, [](const uint8_t* p) { return p[3] != 0; })) << x << ", " << y;
    }
}

// With a ramp from red to blue the curve starts red and ends blue: the ramp runs along the
// curve's length.
TEST_F(SplineCurvePixelTest, TheRampColoursTheCurveAlongItsLength)
{
    const uint8_t texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    auto* texture = new D3D11::Texture();
    ASSERT_TRUE(texture->Create(2, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels, 8, 0, false, 0));
    Fwd::ImagePlaneNode ramp;
    ramp.m_texture = texture;
    m_spline->GetColourSourceInput().Connect(&ramp);
    SubmitArch();
    const std::vector<uint8_t> pixels = RenderCurve();
    m_manager->BeginFrame();
    m_spline->GetColourSourceInput().DisconnectAll();
    ramp.m_texture = nullptr;
    texture->Release();
    ASSERT_EQ(pixels.size(), kSize * kSize * 4u);

    int x = 0, y = 0;
    PixelAt(0.0f, x, y);
    EXPECT_TRUE(PixelNear(pixels, x, y, [](const uint8_t* p) { return p[0] > 200 && p[2] < 60 && p[1] == 0; }));
    PixelAt(1.99f, x, y);
    EXPECT_TRUE(PixelNear(pixels, x, y, [](const uint8_t* p) { return p[2] > 200 && p[0] < 60 && p[1] == 0; }));
    // Halfway along the length both mix.
    PixelAt(1.0f, x, y);
    EXPECT_TRUE(PixelNear(pixels, x, y, [](const uint8_t* p) { return p[0] > 60 && p[2] > 60; }));
}

} // namespace SplineNodeTests
