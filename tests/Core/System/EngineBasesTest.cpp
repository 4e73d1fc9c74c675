#include "Core/System/BaseRenderReadbackHandler.h"
#include "Core/System/BaseShader.h"
#include "Core/System/BaseUberShader.h"
#include "Core/System/BaseVRUserInterface.h"
#include "Core/System/Benchmark.h"
#include "Core/System/Video.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace Orvane::Core {
namespace {

struct TestVideo : Video {
    void SetFrame(float position, float, float, bool) override { m_currentFrame = static_cast<int32_t>(position); }
    const uint8_t* GetFrameBits() override { return nullptr; }
    BaseTexture* GetTexture() override { return nullptr; }
    BaseTexture* GetBackTexture() override { return nullptr; }
};

struct TestVRUserInterface : BaseVRUserInterface {
    void CaptureWindow(int32_t, Platform::WindowHandle) override {}
    void CopySwapChainWindow(int32_t, BaseSwapChain*) override {}
    void BeginWindowTarget(int32_t, const Platform::Rect&) override {}
    void EndWindowTarget(int32_t) override {}
    void SetCursorPosition(int32_t, int32_t) override {}
    Scenegraph::Node* GetRootNode() override { return nullptr; }
};

TEST(EngineBasesTest, VideoShowsNoFrameBeforeTheFirst)
{
    TestVideo video;
    EXPECT_EQ(video.GetCurrentFrame(), -1);
    video.SetFrame(3.5f, 25.0f, 0.04f, true);
    EXPECT_EQ(video.GetCurrentFrame(), 3);
}

TEST(EngineBasesTest, BenchmarkThroughTheBaseReportsNothing)
{
    Benchmark benchmark;
    benchmark.Run();
    EXPECT_EQ(benchmark.GetCategoryCount(), 0);
    EXPECT_EQ(benchmark.GetCategoryScore(0), 0.0);
    EXPECT_EQ(benchmark.GetTotalScore(), 0.0);
    EXPECT_EQ(benchmark.GetCategoryName(0), "");
}

TEST(EngineBasesTest, VRUserInterfaceStartsSwitchedOff)
{
    TestVRUserInterface ui;
    EXPECT_FALSE(ui.m_showInterface);
    EXPECT_FALSE(ui.m_showPreview);
    EXPECT_FALSE(ui.m_previewStereoscopic || ui.m_previewInvertX || ui.m_previewInvertY);
    EXPECT_EQ(ui.m_interfaceRect.Width(), 0);
    ui.RenderPreview();
    ui.Render();
}

TEST(EngineBasesTest, ShaderDestroyedWithReferencesReportsTheCount)
{
    Orvane::Test::LogCapture cap;
    auto* shader = new BaseShader();
    shader->AddRef();
    EXPECT_EQ(shader->Release(), 1u);
    EXPECT_TRUE(cap.Records().empty());
    delete shader; // one reference still counted
    const auto records = cap.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].file, "System\\RefCounter");
    EXPECT_EQ(records[0].line, 26);
    EXPECT_EQ(records[0].expression, "m_refCount==0");
    EXPECT_EQ(records[0].text, "deleting refcount object with more then 0 references");

    cap.Clear();
    (new BaseShader())->Release();
    EXPECT_TRUE(cap.Records().empty());
}

} // namespace
} // namespace Orvane::Core
