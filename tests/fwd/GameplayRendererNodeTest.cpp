#include "fwd/GameplayRendererNode.h"

#include "Core/Math/Vector.h"
#include "d3d11/BitmapText.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/BaseCameraNode.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace GameplayRendererNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;
namespace Gameplay = Orvane::Gameplay;

namespace {

constexpr int32_t kSize = 64;
const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// A device with an output size, which text needs to be queued.
class SizedDevice : public D3D11::RenderDevice {
public:
    SizedDevice()
    {
        m_settings.width = kSize;
        m_settings.height = kSize;
    }
};

Core::Matrix4 Placement(float scale, float x, float y, float z)
{
    Core::Matrix4 m = Core::Matrix4::Scaling(scale, scale, scale);
    m.SetTranslation(x, y, z);
    return m;
}

class GameplayRendererTest : public Orvane::Test::FwdGpuTest {
public:
    std::unique_ptr<D3D11::RenderDevice> NewDevice() const override { return std::make_unique<SizedDevice>(); }

    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }

    // A frame's traversal of the node: the context reset, pass 1 created when asked for.
    void Submit(Fwd::GameplayRendererNode& node, bool transparencyPass)
    {
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        if (transparencyPass)
            m_manager->GetRenderPass(Fwd::RenderPass::kAlpha);
        node.Submit(m_context, *m_manager);
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
};

std::vector<float> Lines(int32_t count, float value)
{
    return std::vector<float>(static_cast<size_t>(count) * 6, value);
}

} // namespace

TEST_F(GameplayRendererTest, IsAGameplayRendererOfItsOwnKind)
{
    Fwd::GameplayRendererNode node;
    EXPECT_EQ(node.GetTypeId(), 317u);
    EXPECT_TRUE(node.IsKindOf(Gameplay::GameplayRendererNode::kTypeId));
    EXPECT_FALSE(node.IsKindOf(Scenegraph::Node::kTypeId));
    ASSERT_NE(node.GetShader(), nullptr);
    for (const char* technique : {"DrawGeometry", "DrawWireframeGeometry"})
        EXPECT_NE(node.GetShader()->GetTechniqueByName(technique), nullptr) << technique;
    EXPECT_NE(node.GetShader()->GetParameterBySemantic("MATERIALCOLOUR"), nullptr);
    // One effect for every node.
    Fwd::GameplayRendererNode other;
    EXPECT_EQ(other.GetShader(), node.GetShader());
    EXPECT_EQ(node.GetJob()->GetPriority(), 45000);
    ASSERT_NE(node.GetText(), nullptr);
    EXPECT_EQ(node.GetText()->GetFontName(), "Courier New");
    EXPECT_EQ(node.GetText()->GetCharacterHeight(), 18);
}

TEST_F(GameplayRendererTest, AnswersTheProcessWideObjectLoaderHandler)
{
    // With a handler in use the node answers that one; it keeps it alive until it goes.
    Fwd::ObjectLoaderHandler* existing = Fwd::ObjectLoaderHandler::Acquire();
    {
        Fwd::GameplayRendererNode node;
        EXPECT_EQ(node.GetObjectLoaderHandler(), existing);
        EXPECT_EQ(node.GetObjectLoaderHandler(), existing);
        existing->Release();
        EXPECT_EQ(Fwd::ObjectLoaderHandler::GetCurrent(), existing);
    }
    EXPECT_EQ(Fwd::ObjectLoaderHandler::GetCurrent(), nullptr);
    // Without one the node's request makes the current handler.
    Fwd::GameplayRendererNode node;
    Fwd::ObjectLoaderHandler* made = node.GetObjectLoaderHandler();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Fwd::ObjectLoaderHandler::GetCurrent(), made);
}

TEST_F(GameplayRendererTest, LinesStopAtTheFrameLimitBatchByBatch)
{
    Fwd::GameplayRendererNode node;
    const Core::Matrix4 world;
    const std::vector<float> first = Lines(2, 1.5f);
    node.DrawLines(first.data(), 2, kRed, world);
    const std::vector<float> rest = Lines(32765, 2.5f);
    node.DrawLines(rest.data(), 32765, kGreen, world);
    EXPECT_EQ(node.GetTotalLineCount(), 32767);
    ASSERT_EQ(node.GetLineBatchCount(), 2u);
    EXPECT_EQ(node.GetLineBatch(1).m_firstLine, 2u);
    EXPECT_EQ(node.GetLineBatch(1).m_lineCount, 32765u);
    // The second batch's positions follow the first's.
    ASSERT_NE(node.GetLinePositions(), nullptr);
    EXPECT_EQ(node.GetLinePositions()[11], 1.5f);
    EXPECT_EQ(node.GetLinePositions()[12], 2.5f);
    EXPECT_EQ(node.GetLinePositions()[32767 * 6 - 1], 2.5f);

    // One more line is dropped, and nothing else moves.
    const std::vector<float> one = Lines(1, 9.0f);
    node.DrawLines(one.data(), 1, kBlue, world);
    EXPECT_EQ(node.GetTotalLineCount(), 32767);
    EXPECT_EQ(node.GetLineBatchCount(), 2u);
    EXPECT_EQ(node.GetLinePositions()[32767 * 6], 0.0f);

    // A batch that would cross the limit is dropped whole, on an emptier frame too.
    Fwd::GameplayRendererNode crossing;
    const std::vector<float> most = Lines(32760, 1.0f);
    crossing.DrawLines(most.data(), 32760, kRed, world);
    const std::vector<float> ten = Lines(10, 1.0f);
    crossing.DrawLines(ten.data(), 10, kRed, world);
    EXPECT_EQ(crossing.GetTotalLineCount(), 32760);
    crossing.DrawLines(ten.data(), 7, kRed, world);
    EXPECT_EQ(crossing.GetTotalLineCount(), 32767);
}

TEST_F(GameplayRendererTest, CountsOfZeroOrLessAreIgnored)
{
    Fwd::GameplayRendererNode node;
    const std::vector<float> lines = Lines(4, 1.0f);
    for (int32_t count : {0, -1, -32767, INT32_MIN}) {
        node.DrawLines(lines.data(), count, kRed, Core::Matrix4());
        EXPECT_EQ(node.GetTotalLineCount(), 0) << count;
        EXPECT_EQ(node.GetLineBatchCount(), 0u) << count;
    }
    node.DrawLines(nullptr, 3, kRed, Core::Matrix4());
    EXPECT_EQ(node.GetLineBatchCount(), 0u);
    // The limit still counts from an untouched total.
    const std::vector<float> all = Lines(32767, 1.0f);
    node.DrawLines(all.data(), 32767, kRed, Core::Matrix4());
    EXPECT_EQ(node.GetTotalLineCount(), 32767);
}

TEST_F(GameplayRendererTest, EmptyTextIsNotQueued)
{
    Fwd::GameplayRendererNode node;
    ASSERT_NE(node.GetText(), nullptr);
    const Core::Vector2 position(0.0f, 0.0f);
    node.DrawText(position, 1.0f, kRed, "");
    node.DrawText(position, 1.0f, kRed, nullptr);
    node.PrintLine("");
    EXPECT_EQ(node.GetText()->GetQueueCount(), 0u);
    node.DrawText(position, 1.0f, kRed, "score");
    node.PrintLine("first");
    node.PrintLine("second");
    ASSERT_EQ(node.GetText()->GetQueueCount(), 3u);
    EXPECT_EQ(node.GetText()->GetQueuedItem(0).text, "score");
    // Console lines go one below the other, light grey.
    EXPECT_GT(node.GetText()->GetQueuedItem(1).y, node.GetText()->GetQueuedItem(2).y);
    EXPECT_FLOAT_EQ(node.GetText()->GetQueuedItem(2).colour[0], 0.8f);
}

TEST_F(GameplayRendererTest, WithoutTheTransparencyPassRequestsCarryOver)
{
    Fwd::GameplayRendererNode node;
    node.DrawBox(kRed, 0, Core::Matrix4());
    const std::vector<float> lines = Lines(3, 0.0f);
    node.DrawLines(lines.data(), 3, kGreen, Core::Matrix4());

    Submit(node, false);
    EXPECT_EQ(node.GetJob()->m_usageRefCount, 0u);
    node.DrawSphere(kBlue, 1, Core::Matrix4());
    EXPECT_EQ(node.GetShapeCount(), 2u);
    EXPECT_EQ(node.GetTotalLineCount(), 3);

    Submit(node, true);
    Fwd::RenderPass* pass = m_manager->FindRenderPass(Fwd::RenderPass::kAlpha);
    ASSERT_NE(pass, nullptr);
    ASSERT_EQ(pass->m_postJobs.GetCount(), 1u);
    EXPECT_EQ(*pass->m_postJobs.At(0), node.GetJob());
    Fwd::RunRenderJobs(pass->m_postJobs, m_context, *m_manager);
    EXPECT_EQ(node.GetShapeCount(), 0u);
    EXPECT_EQ(node.GetLineBatchCount(), 0u);
    EXPECT_EQ(node.GetTotalLineCount(), 0);
    m_manager->BeginFrame();
    m_device->GetDeviceContext()->ClearState();
}

TEST_F(GameplayRendererTest, ShapesAndLinesDrawInTheirColoursThroughTheirCameras)
{
    Fwd::GameplayRendererNode node;
    // The request camera looks from x = 0.5: the box at the origin lands left of centre.
    Scenegraph::CameraNode camera;
    camera.m_view = Placement(1.0f, -0.5f, 0.0f, 0.0f);
    node.SetCurrentCamera(&camera);
    node.DrawBox(kRed, 0, Placement(0.1f, 0.0f, 0.0f, 0.5f));
    node.SetCurrentCamera(nullptr);
    // The scene's camera (identity) for the rest.
    node.DrawSphere(kGreen, 0, Placement(0.1f, 0.0f, 0.0f, 0.5f));
    node.DrawCylinder(kBlue, 0, Placement(0.1f, 0.5f, 0.0f, 0.5f));
    const float lines[12] = {-0.9f, 0.6f, 0.5f, 0.2f, 0.6f, 0.5f, -0.9f, -0.6f, 0.5f, 0.2f, -0.6f, 0.5f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    node.DrawLines(lines, 2, white, Core::Matrix4());
    const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    node.DrawBox(yellow, 1, Placement(0.2f, 0.6f, -0.6f, 0.5f));
    EXPECT_EQ(node.GetShape(0).m_camera, &camera);
    EXPECT_EQ(node.GetShape(1).m_camera, nullptr);

    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    target->Clear(0);
    D3D11::RenderTarget* targets[1] = {target};
    ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
    m_context.Reset();
    m_context.UpdateViewProjectionMatrices();
    node.RunJob(m_context);
    m_device->PopRenderTargets();
    const std::vector<uint8_t> pixels = ReadBack(target->GetTexture()->GetTexture2D());
    target->Release();
    auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * kSize + x) * 4]; };
    auto is = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        const uint8_t* p = at(x, y);
        return p[0] == r && p[1] == g && p[2] == b && p[3] == 255;
    };
    EXPECT_TRUE(is(16, 32, 255, 0, 0));   // box, through its camera
    EXPECT_TRUE(is(32, 32, 0, 255, 0));   // sphere, the scene's camera again
    EXPECT_TRUE(is(48, 32, 0, 0, 255));   // cylinder
    EXPECT_TRUE(is(20, 12, 255, 255, 255) || is(20, 13, 255, 255, 255)); // the upper line (y = 0.6)
    EXPECT_TRUE(is(20, 51, 255, 255, 255) || is(20, 50, 255, 255, 255)); // the lower line
    EXPECT_EQ(at(24, 32)[3], 0);
    // The wireframe box (x and y 0.4 .. 0.8 from the centre) shows its edges, not its inside.
    EXPECT_TRUE(is(44, 51, 255, 255, 0) || is(45, 51, 255, 255, 0));
    EXPECT_EQ(at(48, 51)[3], 0);
    EXPECT_EQ(node.GetShapeCount(), 0u);
    m_device->GetDeviceContext()->ClearState();
}

} // namespace GameplayRendererNodeTests
