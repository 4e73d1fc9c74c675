// GPU mip-chain generation: level counts and limits, refused sizes and formats, the box
// filter read back level by level, and the effect shared between instances.
#include "D3D11Fixture.h"

#include "d3d11/GenerateMipMaps.h"
#include "d3d11/Shader.h"
#include "d3d11/Texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Orvane::Test {

namespace {

constexpr uint32_t kFormatR16G16B16A16Float = 10;
constexpr uint32_t kFormatR8G8B8A8Unorm = 28;
constexpr uint32_t kFormatBC3Unorm = 77;
constexpr uint32_t kFormatB8G8R8A8Unorm = 87;

class GenerateMipMapsTest : public D3D11Test {
protected:
    void SetUp() override
    {
        D3D11Test::SetUp();
        ASSERT_TRUE(m_device->CreateRenderTargetCache());
        m_mips = new D3D11::GenerateMipMaps();
        ASSERT_NE(m_mips->GetShader()->GetEffect(), nullptr) << m_mips->GetShader()->GetErrorText();
    }

    void TearDown() override
    {
        for (D3D11::Texture* texture : m_textures)
            texture->Release();
        m_textures.clear();
        m_mips->Release();
        m_device->DestroyRenderTargetCache();
        D3D11Test::TearDown();
    }

    D3D11::Texture* Keep(D3D11::Texture* texture)
    {
        if (texture)
            m_textures.push_back(texture);
        return texture;
    }

    D3D11::Texture* MakeTexture(uint32_t width, uint32_t height, uint32_t format, const void* data = nullptr,
                                uint32_t rowPitch = 0)
    {
        auto* texture = Keep(new D3D11::Texture());
        EXPECT_TRUE(texture->Create(width, height, 1, format, false, data, rowPitch, 0, false, 0));
        return texture;
    }

    D3D11::GenerateMipMaps* m_mips = nullptr;
    std::vector<D3D11::Texture*> m_textures;
};

} // namespace

TEST_F(GenerateMipMapsTest, LevelCountsAndRefusals)
{
    D3D11::Texture* wide = Keep(m_mips->CreateMipMapped(MakeTexture(1024, 512, kFormatR8G8B8A8Unorm), 100));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetDesc().MipLevels, 9u);
    D3D11::Texture* limited = Keep(m_mips->CreateMipMapped(MakeTexture(1024, 512, kFormatR8G8B8A8Unorm), 5));
    ASSERT_NE(limited, nullptr);
    EXPECT_EQ(limited->GetDesc().MipLevels, 5u);
    D3D11::Texture* small = Keep(m_mips->CreateMipMapped(MakeTexture(4, 4, kFormatR8G8B8A8Unorm), 100));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetDesc().MipLevels, 1u);

    // Half-float sources are filtered in their own format.
    std::vector<uint16_t> halves(8 * 8 * 4, 0x3C00); // 1.0
    for (uint32_t i = 0; i < 8 * 8 * 4; i += 8)
        halves[i] = 0x4000; // 2.0 in the red channel of every other texel
    D3D11::Texture* halfSource = MakeTexture(8, 8, kFormatR16G16B16A16Float, halves.data(), 64);
    D3D11::Texture* half = Keep(m_mips->CreateMipMapped(halfSource, 100));
    ASSERT_NE(half, nullptr);
    const std::vector<uint8_t> halfLevel1 = ReadSubresource(half->GetTexture2D(), 1);
    ASSERT_EQ(halfLevel1.size(), 4u * 4u * 8u);
    uint16_t red = 0;
    std::memcpy(&red, halfLevel1.data(), 2);
    EXPECT_EQ(red, 0x3E00); // 1.5

    EXPECT_EQ(m_mips->CreateMipMapped(MakeTexture(3, 64, kFormatR8G8B8A8Unorm), 100), nullptr);
    EXPECT_EQ(m_mips->CreateMipMapped(MakeTexture(8, 8, kFormatBC3Unorm), 100), nullptr);
    EXPECT_EQ(m_mips->CreateMipMapped(MakeTexture(8, 8, kFormatB8G8R8A8Unorm), 100), nullptr);
}

TEST_F(GenerateMipMapsTest, EveryLevelIsTheMeanOfItsSourceTexels)
{
    const uint32_t width = 1000, height = 600;
    std::vector<uint8_t> pixels(width * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < 4; ++c)
                pixels[(y * width + x) * 4 + c] = static_cast<uint8_t>((x * 7 + y * 13 + c * 50) & 0xFF);
    D3D11::Texture* source = MakeTexture(width, height, kFormatR8G8B8A8Unorm, pixels.data(), width * 4);
    D3D11::Texture* mipped = Keep(m_mips->CreateMipMapped(source, 100));
    ASSERT_NE(mipped, nullptr);

    // Level 1: 500 x 300, covered entirely (63 x 38 groups of 8 x 8).
    const std::vector<uint8_t> level1 = ReadSubresource(mipped->GetTexture2D(), 1);
    ASSERT_EQ(level1.size(), 500u * 300u * 4u);
    int worst = 0;
    for (uint32_t y = 0; y < 300; ++y)
        for (uint32_t x = 0; x < 500; ++x)
            for (uint32_t c = 0; c < 4; ++c) {
                auto at = [&](uint32_t sx, uint32_t sy) { return int(pixels[(sy * width + sx) * 4 + c]); };
                const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                at(2 * x + 1, 2 * y + 1);
                worst = std::max(worst, std::abs(int(level1[(y * 500 + x) * 4 + c]) * 4 - sum));
            }
    EXPECT_LE(worst, 2) << "level-1 texels differ from their 2 x 2 means";

    // The last levels are 1 texel wide or high: a uniform image stays uniform to the end,
    // with no stale or missing texels folded in.
    std::vector<uint8_t> flat(64 * 8 * 4, 200);
    D3D11::Texture* thinSource = MakeTexture(64, 8, kFormatR8G8B8A8Unorm, flat.data(), 256);
    D3D11::Texture* thin = Keep(m_mips->CreateMipMapped(thinSource, 100));
    ASSERT_NE(thin, nullptr);
    ASSERT_EQ(thin->GetDesc().MipLevels, 5u);
    for (uint32_t level = 1; level < 5; ++level)
        for (uint8_t value : ReadSubresource(thin->GetTexture2D(), level))
            ASSERT_EQ(value, 200) << "level " << level;
}

TEST_F(GenerateMipMapsTest, InstancesShareOneEffect)
{
    auto* second = new D3D11::GenerateMipMaps();
    EXPECT_EQ(second->GetShader(), m_mips->GetShader());
    second->Release();
    EXPECT_EQ(D3D11::GenerateMipMaps::GetSharedShader(), m_mips->GetShader());
    m_mips->Release();
    EXPECT_EQ(D3D11::GenerateMipMaps::GetSharedShader(), nullptr);
    m_mips = new D3D11::GenerateMipMaps();
    EXPECT_NE(m_mips->GetShader()->GetEffect(), nullptr);
}

} // namespace Orvane::Test
