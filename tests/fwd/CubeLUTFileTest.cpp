// The lookup table's texture, created offscreen and read back.

#include "fwd/CubeLUTFile.h"

#include "Core/System/FileTestSupport.h"
#include "FwdGpuTest.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "LogCapture.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"

#include <string>
#include <vector>

namespace Orvane::Test {
namespace {

using CubeLUTFileTest = FwdGpuTest;

Fwd::CubeLUTFile* Load(const std::string& name, const std::string& text)
{
    TempFolder folder;
    WriteBytes(folder.Native(name), text);
    auto* lut = new Fwd::CubeLUTFile();
    EXPECT_TRUE(lut->Load(folder.Path(name)));
    return lut;
}

TEST_F(CubeLUTFileTest, ThreeDTableBecomesAVolume)
{
    std::string text = "LUT_3D_SIZE 2\n";
    for (int i = 0; i < 8; ++i)
        text += std::to_string(i * 0.125) + " " + std::to_string(1.0 - i * 0.125) + " " + std::to_string(i) + "\n";
    Fwd::CubeLUTFile* lut = Load("grade.cube", text);
    ASSERT_NE(lut->GetVolumeTexture(), nullptr);
    EXPECT_EQ(lut->GetTexture(), nullptr);
    const Gpu::Texture3DDesc& desc = lut->GetVolumeTexture()->GetDesc();
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(desc.Depth, 2u);
    EXPECT_EQ(desc.MipLevels, 1u);
    EXPECT_EQ(desc.Format, static_cast<uint32_t>(Gpu::FORMAT_R32G32B32A32_FLOAT));
    const std::vector<float> texels = ReadFloats(lut->GetVolumeTexture()->GetTexture3D());
    ASSERT_EQ(texels.size(), 8u * 4);
    // Texel (x, y, z) = (1, 0, 1) holds entry 1 + 2 (0 + 2 * 1) = 5.
    const size_t texel = (1 * 2 * 2 + 0 * 2 + 1) * 4;
    const OrvaneResource::CubeLUTFile::Entry& entry = lut->GetEntries()[5];
    EXPECT_EQ(texels[texel + 0], entry.r);
    EXPECT_EQ(texels[texel + 1], entry.g);
    EXPECT_EQ(texels[texel + 2], 5.0f);
    EXPECT_EQ(texels[texel + 3], 1.0f);
    for (size_t i = 0; i < texels.size(); ++i)
        EXPECT_EQ(texels[i], (&lut->GetEntries()[0].r)[i]) << i;
    lut->Release();
}

TEST_F(CubeLUTFileTest, OneDTableIsARow)
{
    std::string text = "LUT_1D_SIZE 5\n";
    for (int i = 0; i < 5; ++i)
        text += std::to_string(i * 0.25) + " 0.5 0.75\n";
    Fwd::CubeLUTFile* lut = Load("curve.cube", text);
    ASSERT_NE(lut->GetTexture(), nullptr);
    EXPECT_EQ(lut->GetVolumeTexture(), nullptr);
    const Gpu::Texture2DDesc& desc = lut->GetTexture()->GetDesc();
    EXPECT_EQ(desc.Width, 5u);
    EXPECT_EQ(desc.Height, 1u);
    EXPECT_EQ(desc.Format, static_cast<uint32_t>(Gpu::FORMAT_R32G32B32A32_FLOAT));
    const std::vector<float> texels = ReadFloats(lut->GetTexture()->GetTexture2D());
    const std::vector<float> expected = {0, 0.5f, 0.75f, 1, 0.25f, 0.5f, 0.75f, 1, 0.5f, 0.5f, 0.75f, 1,
                                         0.75f, 0.5f, 0.75f, 1, 1, 0.5f, 0.75f, 1};
    EXPECT_EQ(texels, expected);
    lut->Release();
}

TEST_F(CubeLUTFileTest, NoTextureWithoutSize)
{
    Fwd::CubeLUTFile* lut = Load("empty.cube", "TITLE \"nothing\"\n");
    EXPECT_EQ(lut->GetTexture(), nullptr);
    EXPECT_EQ(lut->GetVolumeTexture(), nullptr);
    lut->Release();
}

TEST_F(CubeLUTFileTest, TooWideTableIsLoggedAndStaysOnTheCpu)
{
    LogCapture log;
    Fwd::CubeLUTFile* lut = Load("wide.cube", "LUT_1D_SIZE -5\n0.5 0.5 0.5\n");
    EXPECT_EQ(lut->GetSize(), 16777216u);
    EXPECT_EQ(lut->GetEntries()[0].r, 0.5f);
    EXPECT_TRUE(log.Contains("unable to create the texture of a 1D LUT of size 16777216"));
    EXPECT_TRUE(log.Contains("CUBE Lut: Point count mismatch"));
    lut->Release();
}

} // namespace
} // namespace Orvane::Test
