// The renderer's bone: its shared objects, what it draws towards its child bones or alone,
// the box orientation, and the flat-shaded solid of the box effect read back from a target.
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/Bone.h"
#include "fwd/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace BoneTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;
using Core::Vector3;

constexpr uint32_t kSize = 64;

void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

Core::Matrix4 Translation(float x, float y, float z)
{
    Core::Matrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

// One draw of the bone's effect: the technique, the geometry's vertex count and the world
// matrix it was drawn with.
struct Draw {
    std::string technique;
    uint32_t vertices;
    Core::Matrix4 world;
};

class DrawRecorder : public Fwd::ShaderTestHook {
public:
    explicit DrawRecorder(Fwd::RenderContext& context) : m_context(context) { Fwd::BaseShader::SetTestHook(this); }
    ~DrawRecorder() override { Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            m_technique = std::string(event.m_key);
        if (event.m_kind == Fwd::ShaderEvent::kDraw)
            m_draws.push_back({m_technique, event.m_values[0], m_context.m_world});
    }
    Fwd::RenderContext& m_context;
    std::string m_technique;
    std::vector<Draw> m_draws;
};

class BoneTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_target = new D3D11::RenderTarget();
        ASSERT_TRUE(m_target->Create(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        m_context.Reset();
        m_context.m_view = Core::Matrix4();
        m_context.m_projection = Core::Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 1);
        m_context.UpdateViewProjectionMatrices();
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_target->Release();
        FwdGpuTest::TearDown();
    }

    void Begin()
    {
        const float black[4] = {0, 0, 0, 0};
        m_device->GetDeviceContext()->ClearRenderTargetView(m_target->GetView(), black);
        D3D11::RenderTarget* targets[1] = {m_target};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        Gpu::Viewport viewport;
        viewport.Width = kSize;
        viewport.Height = kSize;
        m_device->GetDeviceContext()->RSSetViewports(1, &viewport);
    }
    std::vector<uint8_t> End()
    {
        m_device->PopRenderTargets();
        std::vector<uint8_t> pixels = ReadBack(m_target->GetTexture()->GetTexture2D());
        m_device->GetDeviceContext()->ClearState();
        return pixels;
    }
    // Draws the bone's helpers and answers what was drawn.
    std::vector<Draw> DrawHelpers(Fwd::Bone& bone)
    {
        DrawRecorder recorder(m_context);
        Begin();
        bone.DrawHelpers(m_context);
        End();
        return recorder.m_draws;
    }

    D3D11::RenderTarget* m_target = nullptr;
    Fwd::RenderContext m_context;
};

TEST_F(BoneTest, BonesShareOneEffectAndThreeShapes)
{
    EXPECT_EQ(Fwd::Bone::GetSharedObjectCount(), 0u);
    {
        Fwd::Bone first;
        ASSERT_NE(first.m_boneShader, nullptr);
        EXPECT_NE(first.m_boneShader->GetTechniqueByName("SolidShaded"), nullptr);
        EXPECT_NE(first.m_boneShader->GetTechniqueByName("ColorNormal"), nullptr);
        Fwd::Bone second;
        EXPECT_EQ(second.m_boneShader, first.m_boneShader);
        EXPECT_EQ(second.m_boneCylinder, first.m_boneCylinder);
        EXPECT_EQ(Fwd::Bone::GetSharedObjectCount(), 4u);
        // The capped shaft runs along z from radius 1 to 0.1, the other along y.
        EXPECT_NEAR(first.m_boneCylinderCapped->m_boundsMin[2], -1.0f, 1e-5f);
        EXPECT_NEAR(first.m_boneCylinderCapped->m_boundsMax[2], 1.0f, 1e-5f);
        EXPECT_NEAR(first.m_boneCylinder->m_boundsMin[1], -1.0f, 1e-5f);
        EXPECT_NEAR(first.m_boneCylinder->m_boundsMin[0], -1.0f, 1e-5f);
    }
    EXPECT_EQ(Fwd::Bone::GetSharedObjectCount(), 0u);
}

TEST(BoneBox, TheUpVectorTurnsToZForChildrenMostlyAboveOrBelow)
{
    const struct {
        Vector3 child;
        Vector3 up;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},  // length 0: v = 0
        {{0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},  // straight above
        {{0.0f, -3.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, // straight below
        {{3.0f, 4.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},  // v = 0.8 exactly
        {{2.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.child.x << ", " << c.child.y << ", " << c.child.z);
        EXPECT_EQ(Fwd::Bone::BoxUpVector(Vector3(), c.child), c.up);
    }
    // The box frame sits at the bone with its z axis towards the child, also straight above.
    for (const Vector3& child : {Vector3(1.0f, 2.0f, 7.0f), Vector3(1.0f, 6.0f, 3.0f)}) {
        const Vector3 p(1.0f, 2.0f, 3.0f);
        const Core::Matrix4 frame = Fwd::Bone::BoxFrame(p, child);
        ExpectNear(Core::TransformPoint(Vector3(), frame), p);
        ExpectNear(Core::TransformPoint(Vector3(0.0f, 0.0f, 4.0f), frame), child);
    }
}

TEST_F(BoneTest, WithoutEnabledChildBonesTheBoneIsDrawnAloneAtItsRestLength)
{
    Fwd::Bone bone;
    bone.m_restLength = 2.0f;
    bone.m_world = Translation(1.0f, 0.0f, 0.0f);
    Scenegraph::Node plain;
    Fwd::Bone disabled;
    disabled.m_enabled = 0;
    disabled.m_world = Translation(5.0f, 0.0f, 0.0f);
    bone.AddChild(&plain);
    bone.AddChild(&disabled);

    const std::vector<Draw> draws = DrawHelpers(bone);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].technique, "SolidShaded");
    EXPECT_EQ(draws[1].technique, "SolidShaded");
    EXPECT_EQ(draws[2].technique, "ColorNormal");
    // The shaft runs from the bone up its y axis for the rest length.
    ExpectNear(Core::TransformPoint(Vector3(0.0f, -1.0f, 0.0f), draws[0].world), Vector3(1.0f, 0.0f, 0.0f));
    ExpectNear(Core::TransformPoint(Vector3(0.0f, 1.0f, 0.0f), draws[0].world), Vector3(1.0f, 2.0f, 0.0f));
    ExpectNear(Core::TransformPoint(Vector3(1.0f, 0.0f, 0.0f), draws[0].world), Vector3(1.01f, 1.0f, 0.0f));
    // The capped shaft and the box share one matrix: z -1 .. 1 becomes 0 .. 0.01.
    EXPECT_EQ(draws[1].world, draws[2].world);
    ExpectNear(Core::TransformPoint(Vector3(0.0f, 1.0f, 1.0f), draws[1].world), Vector3(1.0f, 2.0f, 0.01f));
    // The world matrix is left at the last one drawn with.
    EXPECT_EQ(m_context.m_world, draws[2].world);
    bone.RemoveChild(&plain);
    bone.RemoveChild(&disabled);
}

TEST_F(BoneTest, EachEnabledChildBoneGetsAShaftAndABoxReachingIt)
{
    Fwd::Bone bone;
    bone.m_world = Translation(1.0f, 0.0f, 0.0f);
    Fwd::Bone above;
    Fwd::Bone same;
    above.m_world = Translation(1.0f, 3.0f, 0.0f);
    same.m_world = Translation(1.0f, 0.0f, 0.0f);
    bone.AddChild(&above);
    bone.AddChild(&same);

    const std::vector<Draw> draws = DrawHelpers(bone);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].technique, "SolidShaded");
    EXPECT_EQ(draws[1].technique, "ColorNormal");
    EXPECT_EQ(draws[2].technique, "SolidShaded");
    EXPECT_EQ(draws[3].technique, "ColorNormal");
    // Towards the bone above: a shaft of length 3 along y and a box from the bone to it.
    ExpectNear(Core::TransformPoint(Vector3(0.0f, 1.0f, 0.0f), draws[0].world), Vector3(1.0f, 3.0f, 0.0f));
    ExpectNear(Core::TransformPoint(Vector3(0.0f, 0.0f, -1.0f), draws[1].world), Vector3(1.0f, 0.0f, 0.0f));
    ExpectNear(Core::TransformPoint(Vector3(0.0f, 0.0f, 1.0f), draws[1].world), Vector3(1.0f, 3.0f, 0.0f));
    // Towards the bone in the same place: a shaft of no length.
    ExpectNear(Core::TransformPoint(Vector3(0.0f, 1.0f, 0.0f), draws[2].world), Vector3(1.0f, 0.0f, 0.0f));
    bone.RemoveChild(&above);
    bone.RemoveChild(&same);
}

// The solid technique shades each face by how far it turns from the eye, in the box colour.
TEST_F(BoneTest, TheSolidTechniqueShadesFacesFlatInTheBoxColour)
{
    Fwd::Bone bone;
    Fwd::BaseShader& effect = *bone.m_boneShader;
    effect.GetParameterBySemantic("BOXCOLOUR")->SetFloat4(1.0f, 0.5f, 0.25f, 1.0f);
    effect.SelectTechnique(effect.GetTechniqueByName("SolidShaded"));
    // The four-sided shaft along y, turned an eighth about y: one face looks at the eye and
    // one away, both tilted only by the taper, the other two are seen edge on. A face lies
    // r cos 45 from the axis, r running from 1 to 0.1 over a height of 2: slope 0.45 cos 45.
    m_context.m_world = Core::Matrix4::Scaling(0.6f, 0.6f, 0.6f) * Core::Matrix4::RotationY(0.78539816f) *
                        Translation(0.0f, 0.0f, 5.0f);
    m_context.UpdateWorldMatrices();
    Begin();
    bone.m_boneCylinder->Draw(m_context, effect);
    const std::vector<uint8_t> pixels = End();
    const auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * kSize + x) * 4]; };

    // Both faces give 0.4 + 0.6 x |n.z| with |n.z| = 1 / sqrt(1 + slope^2), the same all over.
    const float slope = 0.45f * 0.70710678f;
    const float shade = 0.4f + 0.6f / std::sqrt(1.0f + slope * slope);
    for (const int x : {24, 32, 40}) {
        SCOPED_TRACE(x);
        const uint8_t* p = at(x, 44);
        EXPECT_NEAR(p[0], 255.0f * shade, 3.0f);
        EXPECT_NEAR(p[1], 127.5f * shade, 3.0f);
        EXPECT_NEAR(p[2], 63.75f * shade, 3.0f);
        EXPECT_EQ(p[3], 255);
    }
    // Beyond the shaft nothing is drawn.
    EXPECT_EQ(at(2, 2)[3], 0);
    EXPECT_EQ(at(60, 60)[3], 0);
}

} // namespace BoneTests
