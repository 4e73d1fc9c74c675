#include "FwdGpuTest.h"

#include "Core/Math/Complex.h"
#include "Core/Math/FFT.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/GPUFFT.h"
#include "fwd/RenderContext.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace GPUFFTTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Core = Orvane::Core;
namespace Gpu = Orvane::Gpu;

class EffectRecorder : public Fwd::ShaderTestHook {
public:
    EffectRecorder() { Fwd::BaseShader::SetTestHook(this); }
    ~EffectRecorder() override { Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kDispatch)
            m_dispatches.emplace_back(event.m_shader, event.m_values[1]);
    }
    std::vector<std::pair<const Fwd::BaseShader*, uint32_t>> m_dispatches;
};

class GPUFFTTest : public Orvane::Test::FwdGpuTest {
protected:
    void TearDown() override
    {
        for (D3D11::Texture* texture : m_textures)
            texture->Release();
        FwdGpuTest::TearDown();
    }

    // A writable RGBA32F texture holding the values (four per texel, rows top first).
    D3D11::Texture* MakeTexture(uint32_t width, uint32_t height, const std::vector<float>& values)
    {
        auto* texture = new D3D11::Texture();
        EXPECT_TRUE(texture->Create(width, height, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false, values.data(), width * 16,
                                    0, true, 0));
        m_textures.push_back(texture);
        return texture;
    }

    static std::vector<float> RandomTexels(uint32_t count, uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::vector<float> texels(count * 4);
        for (float& v : texels)
            v = value(random);
        return texels;
    }

    std::vector<D3D11::Texture*> m_textures;
};

TEST_F(GPUFFTTest, ButterflyTableOf32)
{
    const std::vector<float> texels = Fwd::GPUFFT::ButterflyTexels(32);
    ASSERT_EQ(texels.size(), 32u * 5u * 4u);
    const auto texel = [&](uint32_t j, uint32_t s) { return &texels[(s * 32 + j) * 4]; };
    // Stage 0: pairs (2k, 2k+1) bit-reversed over 5 bits; theta 0 or pi.
    EXPECT_EQ(texel(0, 0)[0], 0.0f);
    EXPECT_EQ(texel(0, 0)[1], 16.0f);
    EXPECT_EQ(texel(1, 0)[0], 0.0f);
    EXPECT_EQ(texel(1, 0)[1], 16.0f);
    EXPECT_EQ(texel(2, 0)[0], 8.0f);
    EXPECT_EQ(texel(2, 0)[1], 24.0f);
    EXPECT_FLOAT_EQ(texel(1, 0)[2], -1.0f);
    EXPECT_NEAR(texel(1, 0)[3], 0.0f, 1e-7f);
    // Stage 2 (d = 8): j = 13 -> top 9, bottom 13, theta = 5 * 2pi / 8.
    EXPECT_EQ(texel(13, 2)[0], 9.0f);
    EXPECT_EQ(texel(13, 2)[1], 13.0f);
    EXPECT_FLOAT_EQ(texel(13, 2)[2], static_cast<float>(std::cos(5 * 6.283185307179586 / 8)));
    EXPECT_FLOAT_EQ(texel(13, 2)[3], static_cast<float>(-std::sin(5 * 6.283185307179586 / 8)));
    // Stage 4 (d = 32): j = 20 -> top 4, bottom 20.
    EXPECT_EQ(texel(20, 4)[0], 4.0f);
    EXPECT_EQ(texel(20, 4)[1], 20.0f);

    Fwd::GPUFFT* fft = new Fwd::GPUFFT();
    D3D11::Texture* table = fft->GetButterflyTexture(0, 32);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetDesc().Width, 32u);
    EXPECT_EQ(table->GetDesc().Height, 5u);
    EXPECT_EQ(fft->GetButterflyTexture(0, 32), table);
    EXPECT_NE(fft->GetButterflyTexture(1, 32), table);
    EXPECT_EQ(fft->GetButterflyTexture(0, 1024), nullptr);
    EXPECT_EQ(ReadFloats(table->GetTexture2D()), texels);
    fft->Release();
}

TEST_F(GPUFFTTest, UnsupportedSizesLeaveTheInputsAsTheyWere)
{
    for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{48, 32}, {1024, 32}, {32, 48}}) {
        const std::vector<float> real = RandomTexels(width * height, 1);
        const std::vector<float> imaginary = RandomTexels(width * height, 2);
        D3D11::Texture* r = MakeTexture(width, height, real);
        D3D11::Texture* i = MakeTexture(width, height, imaginary);
        Fwd::GPUFFT* fft = new Fwd::GPUFFT();
        Fwd::RenderContext context;
        EffectRecorder recorder;
        EXPECT_FALSE(fft->Transform2D(context, 0, r, i));
        EXPECT_TRUE(recorder.m_dispatches.empty());
        EXPECT_EQ(ReadFloats(r->GetTexture2D()), real) << width << " x " << height;
        EXPECT_EQ(ReadFloats(i->GetTexture2D()), imaginary) << width << " x " << height;
        fft->Release();
    }
}

TEST_F(GPUFFTTest, ForwardMatchesTheCpuTransformAndInverseReturnsTheInput)
{
    constexpr uint32_t kWidth = 64;
    constexpr uint32_t kHeight = 32;
    const std::vector<float> real = RandomTexels(kWidth * kHeight, 3);
    const std::vector<float> imaginary = RandomTexels(kWidth * kHeight, 4);
    D3D11::Texture* r = MakeTexture(kWidth, kHeight, real);
    D3D11::Texture* i = MakeTexture(kWidth, kHeight, imaginary);
    Fwd::GPUFFT* fft = new Fwd::GPUFFT();
    Fwd::RenderContext context;
    ASSERT_TRUE(fft->Transform2D(context, 0, r, i));
    const std::vector<float> outReal = ReadFloats(r->GetTexture2D());
    const std::vector<float> outImaginary = ReadFloats(i->GetTexture2D());
    ASSERT_EQ(outReal.size(), real.size());

    for (uint32_t channel = 0; channel < 3; ++channel) {
        std::vector<Core::Complex> x(kWidth * kHeight);
        for (uint32_t p = 0; p < x.size(); ++p)
            x[p] = Core::Complex(real[p * 4 + channel], imaginary[p * 4 + channel]);
        Core::FFT2D(x.data(), 5, 6, -1); // 32 rows of 64, the forward sign
        float worst = 0.0f;
        for (uint32_t p = 0; p < x.size(); ++p) {
            worst = std::max(worst, std::fabs(outReal[p * 4 + channel] - x[p].re));
            worst = std::max(worst, std::fabs(outImaginary[p * 4 + channel] - x[p].im));
        }
        EXPECT_LT(worst, 1e-3f) << "channel " << channel;
    }
    for (uint32_t p = 0; p < kWidth * kHeight; ++p) {
        ASSERT_EQ(outReal[p * 4 + 3], outReal[p * 4]) << p;
        ASSERT_EQ(outImaginary[p * 4 + 3], outImaginary[p * 4]) << p;
    }

    ASSERT_TRUE(fft->Transform2D(context, 1, r, i));
    const std::vector<float> backReal = ReadFloats(r->GetTexture2D());
    const std::vector<float> backImaginary = ReadFloats(i->GetTexture2D());
    for (uint32_t p = 0; p < kWidth * kHeight; ++p) {
        for (uint32_t c = 0; c < 3; ++c) {
            ASSERT_NEAR(backReal[p * 4 + c], real[p * 4 + c], 1e-4f) << p;
            ASSERT_NEAR(backImaginary[p * 4 + c], imaginary[p * 4 + c], 1e-4f) << p;
        }
        ASSERT_EQ(backReal[p * 4 + 3], backReal[p * 4]);
    }
    // The temporaries went back to the cache.
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 0u);
    fft->Release();
}

TEST_F(GPUFFTTest, RowsAndColumnsUseTheEffectOfTheirSize)
{
    D3D11::Texture* r = MakeTexture(512, 256, std::vector<float>(512 * 256 * 4, 1.0f));
    D3D11::Texture* i = MakeTexture(512, 256, std::vector<float>(512 * 256 * 4, 0.0f));
    Fwd::GPUFFT* fft = new Fwd::GPUFFT();
    Fwd::RenderContext context;
    EffectRecorder recorder;
    ASSERT_TRUE(fft->Transform2D(context, 0, r, i));
    ASSERT_EQ(recorder.m_dispatches.size(), 2u);
    EXPECT_EQ(recorder.m_dispatches[0].first, Fwd::GPUFFT::GetSharedEffect(512));
    EXPECT_EQ(recorder.m_dispatches[0].second, 256u);
    EXPECT_EQ(recorder.m_dispatches[1].first, Fwd::GPUFFT::GetSharedEffect(256));
    EXPECT_EQ(recorder.m_dispatches[1].second, 512u);
    // A constant image has all its energy in the first coefficient.
    const std::vector<float> out = ReadFloats(r->GetTexture2D());
    EXPECT_NEAR(out[0], 512.0f * 256.0f, 1.0f);
    EXPECT_NEAR(out[4 * 777], 0.0f, 1e-2f);
    fft->Release();
}

TEST_F(GPUFFTTest, TransformsShareTheFiveEffects)
{
    for (uint32_t size : Fwd::GPUFFT::kSizes)
        EXPECT_EQ(Fwd::GPUFFT::GetSharedEffect(size), nullptr);
    Fwd::GPUFFT* first = new Fwd::GPUFFT();
    Fwd::GPUFFT* second = new Fwd::GPUFFT();
    for (uint32_t size : Fwd::GPUFFT::kSizes) {
        ASSERT_NE(Fwd::GPUFFT::GetSharedEffect(size), nullptr) << size;
        EXPECT_EQ(Fwd::GPUFFT::GetSharedEffect(size)->GetRefCount(), 2u);
    }
    EXPECT_NE(Fwd::GPUFFT::GetSharedEffect(32), Fwd::GPUFFT::GetSharedEffect(64));
    first->Release();
    second->Release();
    for (uint32_t size : Fwd::GPUFFT::kSizes)
        EXPECT_EQ(Fwd::GPUFFT::GetSharedEffect(size), nullptr);
}

} // namespace GPUFFTTests
