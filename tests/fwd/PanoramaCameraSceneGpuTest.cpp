// The 360-degree camera through a whole scene render: six coloured squares closing a cube
// around the camera are drawn into the face grid of the layer and come out of the resolve
// as a 360 image with each colour in its direction.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "Core/Math/Matrix.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/PanoramaCameraNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Scene.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/CubeFaceTransform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace PanoramaCameraSceneTests {

using namespace Orvane;

const char* const kSquareEffect = R"(
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
RasterizerState NoCull { CullMode = None; };
float4 SquareVS(float3 position : POSITION) : SV_Position { return mul(float4(position, 1.0), WorldViewProjection); }
float4 RedPS() : SV_Target { return float4(1, 0, 0, 1); }
float4 GreenPS() : SV_Target { return float4(0, 1, 0, 1); }
float4 BluePS() : SV_Target { return float4(0, 0, 1, 1); }
float4 YellowPS() : SV_Target { return float4(1, 1, 0, 1); }
float4 MagentaPS() : SV_Target { return float4(1, 0, 1, 1); }
float4 CyanPS() : SV_Target { return float4(0, 1, 1, 1); }
#define FILL(name, ps) technique11 name { pass P0 { SetRasterizerState(NoCull); SetVertexShader(CompileShader(vs_5_0, SquareVS())); SetPixelShader(CompileShader(ps_5_0, ps())); } }
FILL(Face0, RedPS)
FILL(Face1, GreenPS)
FILL(Face2, BluePS)
FILL(Face3, YellowPS)
FILL(Face4, MagentaPS)
FILL(Face5, CyanPS)
)";

// Colours of the squares looking along +X, -X, +Y, -Y, +Z, -Z (8-bit).
const uint8_t kColours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
const char* const kTechniques[6] = {"Face0", "Face1", "Face2", "Face3", "Face4", "Face5"};

// The square one unit from the camera across the direction of face k.
class FaceSquare : public Scenegraph::Node {
public:
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& manager) override
    {
        auto& fwdContext = static_cast<Fwd::RenderContext&>(context);
        Fwd::EffectDrawcall* drawcall =
            static_cast<Fwd::RenderManager&>(manager).AddEffectDrawcall(fwdContext, m_geometry, m_effect);
        drawcall->m_techniqueName = kTechniques[m_face];
        drawcall->m_ownerNode = this;
        Core::Matrix4 moved;
        moved.SetTranslation(0.0f, 0.0f, 1.0f);
        drawcall->m_objectState.m_transform.m_world = moved * Scenegraph::GetCubeFaceRotation(m_face);
    }
    Fwd::BaseGeometry* m_geometry = nullptr;
    Fwd::BaseShader* m_effect = nullptr;
    int32_t m_face = 0;
};

class PanoramaSceneGpuTest : public Test::FwdGpuTest {};

TEST_F(PanoramaSceneGpuTest, SquaresAroundTheCameraLandInTheirDirections)
{
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(effect->CreateFromSource("panoramasquares.fx", kSquareEffect, std::strlen(kSquareEffect), nullptr,
                                         nullptr, 0))
        << effect->GetErrorText();
    Fwd::BaseGeometry* quad = Fwd::CreateQuadGeometry(false, false, false);

    constexpr int32_t kWidth = 128;
    constexpr int32_t kHeight = 64;
    Fwd::PanoramaCameraNode camera;
    camera.m_faceSize = 32;
    camera.m_invertX = 1;
    camera.m_nearClipEnvelope.SetDefaultValue(0.1f);
    camera.m_farClipEnvelope.SetDefaultValue(10.0f);
    FaceSquare squares[6];
    for (int32_t k = 0; k < 6; ++k) {
        squares[k].m_geometry = quad;
        squares[k].m_effect = effect;
        squares[k].m_face = k;
    }

    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kWidth, kHeight, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    {
        Fwd::Scene scene;
        scene.GetRoot()->SetEndTime(1000.0);
        std::vector<Scenegraph::BaseNode*> nodes = {&camera};
        for (FaceSquare& s : squares)
            nodes.push_back(&s);
        for (Scenegraph::BaseNode* node : nodes) {
            node->SetEndTime(1000.0);
            scene.GetRoot()->AddChild(node);
        }
        scene.AddRegisteredNode(scene.GetRoot());
        scene.PrepareNodes();
        scene.m_clearColour = 1;
        scene.m_deferredRendering = 1;
        D3D11::RenderTarget* targets[1] = {target};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        Fwd::RenderContext context;
        context.m_outputRect = Fwd::PixelRect{0, 0, kWidth, kHeight};
        context.m_viewportRect = Fwd::PixelRect{0, 0, kWidth, kHeight};
        context.m_time = 1.0;
        Orvane::Test::LogCapture capture;
        scene.RenderView(context, false);
        EXPECT_EQ(context.m_cameraNode, &camera);
        scene.ReleaseFrame(context);
        m_device->PopRenderTargets();
        for (Scenegraph::BaseNode* node : nodes)
            scene.GetRoot()->RemoveChild(node);
    }
    m_device->GetDeviceContext()->ClearState();
    const std::vector<uint8_t> pixels = ReadBack(target->GetTexture()->GetTexture2D());
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight * 4u);
    struct Probe {
        int x, y, face;
    };
    // Mirrored 360 image: -X a quarter from the left, +X three quarters, -Z at both edges.
    const Probe probes[] = {{64, 32, 4}, {32, 32, 1}, {96, 32, 0}, {2, 32, 5}, {125, 32, 5},
                            {64, 1, 2},  {64, 62, 3}, {20, 2, 2},  {100, 61, 3}};
    for (const Probe& p : probes) {
        const uint8_t* c = &pixels[(static_cast<size_t>(p.y) * kWidth + p.x) * 4];
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(c[a], kColours[p.face][a], 8) << "pixel " << p.x << ", " << p.y << " channel " << a;
    }
    if (::testing::Test::HasFailure()) {
        // The picture as letters: R G B Y M C for the six colours, . for anything else.
        std::string map;
        for (int y = 2; y < kHeight; y += 4) {
            for (int x = 2; x < kWidth; x += 4) {
                const uint8_t* c = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
                char letter = '.';
                for (int k = 0; k < 6; ++k)
                    if (std::abs(c[0] - kColours[k][0]) < 40 && std::abs(c[1] - kColours[k][1]) < 40 &&
                        std::abs(c[2] - kColours[k][2]) < 40)
                        letter = "RGBYMC"[k];
                map += letter;
            }
            map += '\n';
        }
        ADD_FAILURE() << "picture:\n" << map;
    }
    target->Release();
    quad->Release();
    effect->Release();
}

} // namespace PanoramaCameraSceneTests
