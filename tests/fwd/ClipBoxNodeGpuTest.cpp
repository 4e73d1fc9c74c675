// The clip box on the GPU: a cube updated below a box narrower than itself draws only the
// part inside the box, in the G-buffer pass and in the shadow pass, while the same cube
// outside any box is drawn whole; the box's gizmo draws its edges.
#include "../resource/LwoTestSupport.h"
#include "FwdGpuTest.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/ClipBoxNode.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/ObjectNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "resource/Object.h"
#include "resource/ObjectLoadOptions.h"
#include "scenegraph/Envelope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace ClipBoxNodeGpuTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Res = Orvane::OrvaneResource;
namespace Scenegraph = Orvane::Scenegraph;

constexpr uint32_t kSize = 64;

// A cube of half-size 0.4 between depths 0.1 and 0.9.
std::vector<uint8_t> CubeObject()
{
    Orvane::Test::LwoBuilder b;
    b.Tags({"Paint"});
    b.Layer(0, "cube").Points({-0.4f, -0.4f, 0.1f, 0.4f, -0.4f, 0.1f, 0.4f, 0.4f, 0.1f, -0.4f, 0.4f, 0.1f,
                               -0.4f, -0.4f, 0.9f, 0.4f, -0.4f, 0.9f, 0.4f, 0.4f, 0.9f, -0.4f, 0.4f, 0.9f});
    b.Faces({{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}});
    b.PolygonTags("SURF", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    b.Begin("SURF").S0("Paint").S0("");
    b.Sub("COLR").F4s({0.8f, 0.4f, 0.2f}).VX(0).EndSub();
    b.End();
    return b.Bytes();
}

class ClipBoxNodeGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_handler = Fwd::ObjectLoaderHandler::Acquire();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_node = std::make_unique<Fwd::ObjectNode>();
        m_node->m_flags |= Core::BaseNode::kFlagActive;
        m_node->SetEndTime(100.0);
        m_object = new Res::Object();
        const std::vector<uint8_t> bytes = CubeObject();
        // Converted with the default import options.
        const Res::ObjectLoadOptions options;
        m_handler->m_importSettings = &options;
        EXPECT_TRUE(m_object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), m_handler));
        m_handler->m_importSettings = nullptr;
        for (Res::Material& surface : m_object->GetSurfaces()) {
            surface.m_material.m_blendMode = 0;
            surface.m_material.m_emissiveness = 0.0f;
            surface.m_material.m_backfaceCullMode = 0;
            surface.m_effect = m_node->GetUberShader();
        }
        m_node->SetObject(m_object);
        m_node->SetLayerIndex(1);
        // Five times as wide as the box below: the cube spans |x| <= 0.4 in the world.
        m_node->GetTransformEnvelope(Scenegraph::Node::kScaleX)->SetDefaultValue(5.0f);
        m_box.m_world = Core::Matrix4::Scaling(0.2f, 1.0f, 1.0f);
    }
    void TearDown() override
    {
        m_box.RemoveAllChildren();
        m_device->GetDeviceContext()->ClearState();
        // The gizmo's shared drawer objects go with the device.
        m_box.m_boxDrawer.reset();
        m_node.reset();
        m_manager->BeginFrame();
        m_manager->Release();
        for (D3D11::RenderTarget* target : m_targets)
            target->Release();
        if (m_object)
            m_object->Release();
        m_handler->Release();
        m_device->ClearRenderTargetCache();
        FwdGpuTest::TearDown();
    }

    // One frame: the cube updated below the box, or below a plain transform node with the
    // box's world matrix, and its drawcalls recorded.
    void Record(bool clipped)
    {
        m_manager->BeginFrame();
        m_box.RemoveAllChildren();
        if (clipped) {
            m_box.AddChild(m_node.get());
            m_box.BeginFrame(nullptr, &m_context, m_manager);
            m_box.UpdateChildren(nullptr, &m_context, m_manager);
        } else {
            // The same world matrix without a box: the parent is a plain transform.
            m_plainParent.m_world = m_box.m_world;
            m_plainParent.RemoveAllChildren();
            m_plainParent.AddChild(m_node.get());
            m_plainParent.BeginFrame(nullptr, &m_context, m_manager);
            m_plainParent.UpdateChildren(nullptr, &m_context, m_manager);
            m_plainParent.RemoveAllChildren();
        }
        ASSERT_GT(m_manager->GetMeshDrawcallCount(), 0u);
        m_manager->PrepareDrawcalls(m_context);
    }

    // Renders the pass into fresh targets of the formats and gives the targets back.
    std::vector<D3D11::RenderTarget*> Render(int32_t passId, const std::vector<uint32_t>& formats)
    {
        std::vector<D3D11::RenderTarget*> targets;
        for (uint32_t format : formats) {
            auto* target = new D3D11::RenderTarget();
            EXPECT_TRUE(target->Create(kSize, kSize, format, 1));
            target->Clear(0);
            m_targets.push_back(target);
            targets.push_back(target);
        }
        EXPECT_TRUE(
            m_device->SetRenderTargets(targets.data(), static_cast<uint32_t>(targets.size()), nullptr, false));
        m_device->SetViewport(0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
        EXPECT_GT(m_manager->RenderDrawcallsForRenderPass(m_context, passId), 0u);
        m_device->SetRenderTargets(nullptr, 0, nullptr, false);
        return targets;
    }

    // Columns of the middle row holding a surface: in the G-buffer's normal target (half
    // floats) or, for the shadow pass, where a depth was written (the cube lies between
    // depths 0.1 and 0.9; the target is cleared to 0).
    std::vector<bool> GBufferRow(D3D11::RenderTarget* normals)
    {
        const std::vector<uint8_t> bytes = ReadBack(normals->GetTexture()->GetTexture2D());
        std::vector<bool> row(kSize, false);
        for (uint32_t x = 0; x < kSize; ++x) {
            const size_t pixel = static_cast<size_t>(kSize / 2) * kSize + x;
            float n[4];
            for (int c = 0; c < 4; ++c) {
                uint16_t half = 0;
                std::memcpy(&half, &bytes[pixel * 8 + c * 2], 2);
                n[c] = Core::HalfToFloat(half);
            }
            row[x] = Fwd::GBufferHasSurface(n);
        }
        return row;
    }
    std::vector<bool> ShadowRow(D3D11::RenderTarget* target)
    {
        const std::vector<float> f = ReadFloats(target->GetTexture()->GetTexture2D());
        std::vector<bool> row(kSize, false);
        for (uint32_t x = 0; x < kSize && f.size() >= kSize * kSize * 4; ++x)
            row[x] = f[((kSize / 2) * kSize + x) * 4] > 0.05f;
        return row;
    }
    // The first and last covered column, or (-1, -1).
    static std::pair<int, int> Span(const std::vector<bool>& row)
    {
        int first = -1, last = -1;
        for (int x = 0; x < static_cast<int>(row.size()); ++x)
            if (row[x]) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }

    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::ClipBoxNode m_box;
    Scenegraph::Node m_plainParent;
    std::unique_ptr<Fwd::ObjectNode> m_node;
    Res::Object* m_object = nullptr;
    std::vector<D3D11::RenderTarget*> m_targets;
};

TEST_F(ClipBoxNodeGpuTest, AChildCubeIsCutAtTheBoxInTheColourAndShadowPasses)
{
    const std::vector<uint32_t> gbuffer(Fwd::kGBufferFormats, Fwd::kGBufferFormats + Fwd::kGBufferTargetCount);
    const std::vector<uint32_t> shadow = {Orvane::Gpu::FORMAT_R32G32B32A32_FLOAT};

    // Without a box the cube spans x from -0.4 to 0.4: columns 19 to 44.
    Record(false);
    const std::pair<int, int> whole = Span(GBufferRow(Render(-5, gbuffer)[Fwd::kGBufferNormal]));
    EXPECT_NEAR(whole.first, 19, 1);
    EXPECT_NEAR(whole.second, 44, 1);
    EXPECT_EQ(Span(ShadowRow(Render(3, shadow)[0])), whole);

    // Below the box only |x| <= 0.2 is left: columns 25 to 38.
    Record(true);
    // The box is in force only while its children update.
    EXPECT_EQ(m_context.m_clipBoxFlag, 0);
    const std::pair<int, int> cut = Span(GBufferRow(Render(-5, gbuffer)[Fwd::kGBufferNormal]));
    EXPECT_NEAR(cut.first, 25, 1);
    EXPECT_NEAR(cut.second, 38, 1);
    // Clipped parts cast no shadow either.
    EXPECT_EQ(Span(ShadowRow(Render(3, shadow)[0])), cut);
    // The drawcalls put their box in force only while they draw.
    EXPECT_EQ(m_context.m_clipBoxFlag, 0);
}

TEST_F(ClipBoxNodeGpuTest, TheGizmoDrawsTheBoxEdgesInWhite)
{
    // The box at x, y within +-0.5 of the view: its side edges cross the middle row near
    // columns 16 and 48, with nothing between them.
    m_box.m_world = Core::Matrix4::Scaling(0.5f, 0.5f, 0.25f);
    m_box.m_world.SetTranslation(0.0f, 0.0f, 0.5f);
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kSize, kSize, Orvane::Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    target->Clear(0);
    m_targets.push_back(target);
    ASSERT_TRUE(m_device->SetRenderTargets(&target, 1, nullptr, false));
    m_device->SetViewport(0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
    m_box.DrawGizmo(m_context);
    m_device->SetRenderTargets(nullptr, 0, nullptr, false);
    const std::vector<uint8_t> pixels = ReadBack(target->GetTexture()->GetTexture2D());
    ASSERT_EQ(pixels.size(), kSize * kSize * 4u);
    const auto white = [&](uint32_t x) {
        const uint8_t* p = &pixels[(static_cast<size_t>(kSize / 2) * kSize + x) * 4];
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    };
    EXPECT_TRUE(white(15) || white(16));
    EXPECT_TRUE(white(47) || white(48));
    for (uint32_t x = 20; x < 44; ++x)
        EXPECT_FALSE(white(x)) << x;
    EXPECT_NE(m_box.m_boxDrawer, nullptr);
}

} // namespace ClipBoxNodeGpuTests
