#include "fwd/VisionProcessingUtils.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace VisionProcessingUtilsTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;

using Rgba = std::array<float, 4>;

class VisionUtilsTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
    }
    void TearDown() override
    {
        for (D3D11::RenderTarget* target : m_targets)
            Cache()->UnlockRenderTarget(target);
        m_utils.reset(); // its shared effect goes before the device
        m_manager->Release();
        m_device->GetDeviceContext()->ClearState();
        FwdGpuTest::TearDown();
    }
    // An 8 x 8 RGBA8 target of one colour, given back at the end.
    D3D11::RenderTarget* Filled(const Rgba& colour)
    {
        D3D11::RenderTarget* target = Cache()->LockRenderTarget(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        m_device->GetDeviceContext()->ClearRenderTargetView(target->GetView(), colour.data());
        m_targets.push_back(target);
        return target;
    }
    Rgba Texel(D3D11::RenderTarget* target)
    {
        const std::vector<uint8_t> bytes = ReadBack(target->GetTexture()->GetTexture2D());
        return {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
    }
    void ExpectNear(const Rgba& actual, const Rgba& expected, const char* what)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], 2.5f / 255.0f) << what << " channel " << i;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<Fwd::VisionProcessingUtils> m_utils = std::make_unique<Fwd::VisionProcessingUtils>();
    std::vector<D3D11::RenderTarget*> m_targets;
};

TEST_F(VisionUtilsTest, BlendTargetWithMaskKeepsTheProcessedImageWhereTheMaskWeighsOne)
{
    const Rgba processed = {1.0f, 0.0f, 0.0f, 1.0f};
    const Rgba copy = {0.0f, 0.0f, 1.0f, 0.5f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    struct Case {
        const char* name;
        Rgba mask;
        float weight; // luminance x alpha
    };
    for (const Case& c : {Case{"white", {1, 1, 1, 1}, 1.0f}, Case{"black", {0, 0, 0, 1}, 0.0f},
                          Case{"transparent white", {1, 1, 1, 0}, 0.0f}, Case{"grey", {0.5f, 0.5f, 0.5f, 1}, 0.5f},
                          Case{"half-transparent white", {1, 1, 1, 0.5f}, 0.5f}}) {
        D3D11::RenderTarget* target = Filled(processed);
        D3D11::RenderTarget* unmasked = Filled(copy);
        D3D11::RenderTarget* mask = Filled(c.mask);
        ASSERT_TRUE(m_utils->BlendTargetWithMask(target, unmasked->GetTexture(), mask->GetTexture(), m_context, white));
        Rgba expected;
        for (int i = 0; i < 4; ++i)
            expected[i] = processed[i] * c.weight + copy[i] * (1.0f - c.weight);
        ExpectNear(Texel(target), expected, c.name);
    }
}

TEST_F(VisionUtilsTest, CopyToAlphaInPlaceWritesTheWeightAndKeepsTheColour)
{
    D3D11::RenderTarget* target = Filled({0.2f, 0.4f, 0.6f, 1.0f});
    D3D11::RenderTarget* alpha = Filled({0.5f, 0.5f, 0.5f, 1.0f});
    ASSERT_TRUE(m_utils->CopyToAlphaInPlace(target, alpha->GetTexture(), m_context));
    ExpectNear(Texel(target), {0.2f, 0.4f, 0.6f, 0.5f}, "grey alpha image");
    EXPECT_FALSE(m_utils->CopyToAlphaInPlace(target, nullptr, m_context));
}

TEST_F(VisionUtilsTest, BlendTargetUsesTheManagersStateOfTheClampedMode)
{
    const float tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const Rgba source = {0.5f, 0.25f, 0.0f, 0.5f};
    struct Case {
        const char* name;
        int32_t mode;
        bool useAlpha;
        Rgba expected;
    };
    // Destination (0.2, 0.2, 0.2, 1).
    for (const Case& c : {Case{"solid", 0, true, source}, Case{"negative is solid", -5, true, source},
                          Case{"blend", 1, true, {0.35f, 0.225f, 0.1f, 1.0f}},
                          Case{"additive", 2, true, {0.45f, 0.325f, 0.2f, 1.0f}},
                          Case{"solid without alpha", 0, false, {0.5f, 0.25f, 0.0f, 1.0f}}}) {
        D3D11::RenderTarget* target = Filled({0.2f, 0.2f, 0.2f, 1.0f});
        D3D11::RenderTarget* texture = Filled(source);
        ASSERT_TRUE(m_utils->BlendTarget(target, texture->GetTexture(), m_context, c.mode, tint, c.useAlpha));
        ExpectNear(Texel(target), c.expected, c.name);
    }
}

} // namespace VisionProcessingUtilsTests
