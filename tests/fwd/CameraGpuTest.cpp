// Cameras through the renderer, checked through drawn pixels: the orthographic region
// camera's depth range spans 2000 units on each side of the camera whatever its clip
// distances; the multi camera draws its cameras' views side by side, each filtered by its
// own camera's object lists.
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/CameraNode.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/MultiCameraNode.h"
#include "fwd/RegionCameraNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Scene.h"
#include "fwd/StandardGeometry.h"
#include "fwd/UVCameraNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace CameraGpuTests {

using namespace Orvane;

const char* const kRegionQuadEffect = R"(
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
RasterizerState NoCull { CullMode = None; };
float4 QuadVS(float3 position : POSITION) : SV_Position { return mul(float4(position, 1.0), WorldViewProjection); }
float4 QuadPS() : SV_Target { return float4(1.0, 0.0, 0.0, 1.0); }
float4 GreenPS() : SV_Target { return float4(0.0, 1.0, 0.0, 1.0); }
technique11 Fill { pass P0 { SetRasterizerState(NoCull); SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, QuadPS())); } }
technique11 FillGreen { pass P0 { SetRasterizerState(NoCull); SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, GreenPS())); } }
)";

// A unit quad at a world depth.
class DepthQuad : public Scenegraph::Node {
public:
    DepthQuad() { SetEndTime(1000.0); }
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& manager) override
    {
        auto& fwdContext = static_cast<Fwd::RenderContext&>(context);
        Fwd::EffectDrawcall* drawcall =
            static_cast<Fwd::RenderManager&>(manager).AddEffectDrawcall(fwdContext, m_geometry, m_effect);
        drawcall->m_techniqueName = m_technique;
        drawcall->m_ownerNode = this;
        Core::Matrix4& world = drawcall->m_objectState.m_transform.m_world;
        world.m[0][0] = m_scale;
        world.m[1][1] = m_scale;
        world.SetTranslation(0.0f, 0.0f, m_z);
    }
    Fwd::BaseGeometry* m_geometry = nullptr;
    Fwd::BaseShader* m_effect = nullptr;
    const char* m_technique = "Fill";
    float m_z = 0.0f;
    float m_scale = 1.0f;
};

// Renders scenes of quads over a blue background through their cameras and reads them back.
class CameraGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_effect = new Fwd::BaseShader();
        ASSERT_TRUE(m_effect->CreateFromSource("regionquad.fx", kRegionQuadEffect, std::strlen(kRegionQuadEffect),
                                               nullptr, nullptr, 0))
            << m_effect->GetErrorText();
        m_quad = Fwd::CreateQuadGeometry(false, false, false);
    }
    void TearDown() override
    {
        if (m_quad)
            m_quad->Release();
        if (m_effect)
            m_effect->Release();
        FwdGpuTest::TearDown();
    }

    // A quad of this test's effect and geometry.
    void Use(DepthQuad& node, float z, float scale = 1.0f, const char* technique = "Fill")
    {
        node.m_geometry = m_quad;
        node.m_effect = m_effect;
        node.m_z = z;
        node.m_scale = scale;
        node.m_technique = technique;
    }

    // The nodes under the scene root, in order, rendered once into a width x height target
    // cleared to blue; answers the pixels (RGBA rows from the top) and the chosen camera.
    std::vector<uint8_t> Render(std::initializer_list<Scenegraph::BaseNode*> nodes, int32_t width, int32_t height,
                                Core::BaseNode** chosenCamera = nullptr)
    {
        auto* target = new D3D11::RenderTarget();
        EXPECT_TRUE(target->Create(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        {
            Fwd::Scene scene;
            scene.GetRoot()->SetEndTime(1000.0);
            for (Scenegraph::BaseNode* node : nodes) {
                node->SetEndTime(1000.0);
                scene.GetRoot()->AddChild(node);
            }
            scene.AddRegisteredNode(scene.GetRoot());
            scene.PrepareNodes();
            scene.m_clearColour = 1;
            const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            std::copy(blue, blue + 4, scene.m_backgroundColour);
            D3D11::RenderTarget* targets[1] = {target};
            EXPECT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
            Fwd::RenderContext context;
            context.m_outputRect = Fwd::PixelRect{0, 0, width, height};
            context.m_viewportRect = Fwd::PixelRect{0, 0, width, height};
            context.m_time = 1.0;
            Orvane::Test::LogCapture capture;
            scene.RenderView(context, false);
            if (chosenCamera)
                *chosenCamera = context.m_cameraNode;
            scene.ReleaseFrame(context);
            m_device->PopRenderTargets();
            // The nodes belong to the caller: they leave the scene before it goes.
            for (Scenegraph::BaseNode* node : nodes)
                scene.GetRoot()->RemoveChild(node);
        }
        m_device->GetDeviceContext()->ClearState();
        std::vector<uint8_t> pixels = ReadBack(target->GetTexture()->GetTexture2D());
        EXPECT_EQ(pixels.size(), static_cast<size_t>(width) * height * 4u);
        target->Release();
        return pixels;
    }

    Fwd::BaseShader* m_effect = nullptr;
    Fwd::BaseGeometry* m_quad = nullptr;
};

TEST_F(CameraGpuTest, OrthographicDepthDrawsAt1999AndClipsAt2001)
{
    // The camera sits at z = -10 (the default rectangle and distance): view depth = z + 10.
    const struct {
        float viewDepth;
        bool drawn;
    } cases[] = {{1999.0f, true}, {2001.0f, false}, {-5.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewDepth);
        Fwd::RegionCameraNode camera;
        camera.m_orthographic = true;
        camera.m_nearClipEnvelope.SetDefaultValue(50.0f);
        camera.m_farClipEnvelope.SetDefaultValue(60.0f);
        DepthQuad node;
        Use(node, c.viewDepth - 10.0f);
        const std::vector<uint8_t> pixels = Render({&camera, &node}, 32, 32);
        ASSERT_EQ(pixels.size(), 32u * 32u * 4u);
        const auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * 32 + x) * 4]; };
        // The quad covers the middle tenth of the 20 x 20 rectangle.
        EXPECT_EQ(at(16, 16)[0], c.drawn ? 255 : 0);
        EXPECT_EQ(at(16, 16)[2], c.drawn ? 0 : 255);
        EXPECT_EQ(at(4, 4)[2], 255);
    }
}

TEST_F(CameraGpuTest, MultiCameraDrawsTwoCamerasSideBySideEachWithItsOwnObjects)
{
    // Two cameras at the origin looking along +Z, the multi camera winning by priority. The
    // first sees only the red quad, the second only the green one; both quads fill the view.
    Fwd::CameraNode left;
    Fwd::CameraNode right;
    Fwd::MultiCameraNode multi;
    multi.m_priority.SetDefaultValue(1.0f);
    multi.m_cameraNodes.Connect(&left);
    multi.m_cameraNodes.Connect(&right);
    multi.m_viewWidth = 32;
    multi.m_viewHeight = 32;
    DepthQuad red;
    DepthQuad green;
    Use(red, 0.6f, 100.0f);
    Use(green, 0.5f, 100.0f, "FillGreen");
    left.m_includedObjects.Connect(&red);
    right.m_includedObjects.Connect(&green);
    const std::vector<uint8_t> pixels = Render({&multi, &left, &right, &red, &green}, 64, 32);
    ASSERT_EQ(pixels.size(), 64u * 32u * 4u);
    const auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * 64 + x) * 4]; };
    for (int y : {4, 16, 28}) {
        SCOPED_TRACE(y);
        // The left view shows the red quad only, the right view the green one only.
        EXPECT_EQ(at(8, y)[0], 255);
        EXPECT_EQ(at(8, y)[1], 0);
        EXPECT_EQ(at(24, y)[0], 255);
        EXPECT_EQ(at(40, y)[0], 0);
        EXPECT_EQ(at(40, y)[1], 255);
        EXPECT_EQ(at(56, y)[1], 255);
        EXPECT_EQ(at(56, y)[2], 0);
    }
}

// A UV camera draws only the objects connected to its "Object Nodes" (all of them when none
// is): two full-view quads, the green one drawn last, leave green without a filter and red
// when only the red one is connected.
TEST_F(CameraGpuTest, UVCameraObjectNodesChooseWhatIsDrawn)
{
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered);
        Fwd::UVCameraNode camera;
        DepthQuad red;
        DepthQuad green;
        Use(red, 0.5f, 100.0f);
        Use(green, 0.5f, 100.0f, "FillGreen");
        if (filtered)
            camera.m_objectNodes.Connect(&red);
        Core::BaseNode* chosen = nullptr;
        const std::vector<uint8_t> pixels = Render({&camera, &red, &green}, 32, 32, &chosen);
        EXPECT_EQ(chosen, &camera);
        ASSERT_EQ(pixels.size(), 32u * 32u * 4u);
        const uint8_t* centre = &pixels[(16 * 32 + 16) * 4];
        EXPECT_EQ(centre[0], filtered ? 255 : 0);
        EXPECT_EQ(centre[1], filtered ? 0 : 255);
        EXPECT_EQ(centre[2], 0);
    }
}

} // namespace CameraGpuTests
