// The light profile texture, created offscreen and read back.

#include "fwd/IESLightFile.h"

#include "Core/System/FileTestSupport.h"
#include "FwdGpuTest.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "d3d11/Texture.h"

#include <string>
#include <vector>

namespace Orvane::Test {
namespace {

using IESLightFileTest = FwdGpuTest;

const std::string kHeader = "IESNA:LM-63-2002\n[TEST] profile\nTILT=NONE\n";

Fwd::IESLightFile* Load(const std::string& numbers)
{
    TempFolder folder;
    WriteBytes(folder.Native("lamp.ies"), kHeader + numbers);
    auto* ies = new Fwd::IESLightFile();
    EXPECT_TRUE(ies->Load(folder.Path("lamp.ies")));
    return ies;
}

std::vector<float> Profile(const Fwd::IESLightFile* ies)
{
    EXPECT_NE(ies->GetTexture(), nullptr);
    if (!ies->GetTexture())
        return {};
    const Gpu::Texture2DDesc& desc = ies->GetTexture()->GetDesc();
    EXPECT_EQ(desc.Width, 1024u);
    EXPECT_EQ(desc.Height, 1u);
    EXPECT_EQ(desc.Format, static_cast<uint32_t>(Gpu::FORMAT_R32_FLOAT));
    return FwdGpuTest::ReadFloats(ies->GetTexture()->GetTexture2D());
}

TEST_F(IESLightFileTest, FirstPlaneSampledAndNormalised)
{
    // Two planes: only the first enters the texture.
    Fwd::IESLightFile* ies = Load("1 1000 1 3 2 1 2 0 0 0 1 1 10\n0 45 90\n0 90\n100 50 0\n1000 1000 1000\n");
    const std::vector<float> texels = Profile(ies);
    ASSERT_EQ(texels.size(), 1024u);
    EXPECT_EQ(texels[0], 1.0f);
    EXPECT_EQ(texels[256], 0.5f);
    EXPECT_FLOAT_EQ(texels[128], 0.75f); // 22.5 degrees
    for (size_t k = 512; k < 1024; ++k)
        EXPECT_EQ(texels[k], 0.0f) << k;
    ies->Release();
}

TEST_F(IESLightFileTest, LastAngleHoldsBeyondIt)
{
    Fwd::IESLightFile* ies = Load("1 1000 1 3 1 1 2 0 0 0 1 1 10\n0 45 90\n0\n40 20 10\n");
    const std::vector<float> texels = Profile(ies);
    ASSERT_EQ(texels.size(), 1024u);
    for (size_t k = 512; k < 1024; ++k)
        EXPECT_EQ(texels[k], 0.25f) << k;
    ies->Release();
}

TEST_F(IESLightFileTest, ZeroPlaneGivesZeros)
{
    Fwd::IESLightFile* ies = Load("1 1000 1 2 1 1 2 0 0 0 1 1 10\n0 90\n0\n0 0\n");
    const std::vector<float> texels = Profile(ies);
    EXPECT_EQ(texels, std::vector<float>(1024, 0.0f));
    ies->Release();
}

TEST_F(IESLightFileTest, ShortRowLendsItsLastValue)
{
    // Four angles but two values: 60 and 90 degrees take the last value present.
    Fwd::IESLightFile* ies = Load("1 1000 1 4 1 1 2 0 0 0 1 1 10\n0 30 60 90\n0\n50 100\n");
    const std::vector<float> texels = Profile(ies);
    ASSERT_EQ(texels.size(), 1024u);
    EXPECT_EQ(texels[0], 0.5f);
    for (size_t k = 171; k < 1024; ++k)
        EXPECT_EQ(texels[k], 1.0f) << k;
    ies->Release();
}

TEST_F(IESLightFileTest, NoTextureWithoutCandelaValues)
{
    const std::string cases[] = {"1 1000 1 3 1 1 2 0 0 0 1 1 10\n0 45 90\n0\n", "1 x\n"};
    for (const std::string& numbers : cases) {
        Fwd::IESLightFile* ies = Load(numbers);
        EXPECT_EQ(ies->GetTexture(), nullptr);
        ies->Release();
    }
    // Inline tilt data: true and no texture.
    TempFolder folder;
    WriteBytes(folder.Native("tilt.ies"), "IESNA:LM-63-2002\nTILT=INCLUDE\n1\n2\n0 90\n1 1\n1 1000 1 2 1 1 2 0 0 0 1 1 10\n");
    auto* ies = new Fwd::IESLightFile();
    EXPECT_TRUE(ies->Load(folder.Path("tilt.ies")));
    EXPECT_EQ(ies->GetTexture(), nullptr);
    ies->Release();
}

} // namespace
} // namespace Orvane::Test
