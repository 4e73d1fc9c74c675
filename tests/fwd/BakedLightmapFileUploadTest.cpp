// A baked lightmap animation read from its file and uploaded by the apply node: the node
// reads the decoded picture through the resource.
#include "fwd/ApplyBakedLightmapNode.h"

#include "FXBase/Resource/BakedLightmapAnimation.h"
#include "d3d11/Texture.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace BakedLightmapFileUploadTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace FXBase = Orvane::FXBase;

void Put(std::string& bytes, uint32_t value)
{
    bytes.append(reinterpret_cast<const char*>(&value), 4);
}

class BakedLightmapFileUploadTest : public Orvane::Test::FwdGpuTest {};

TEST_F(BakedLightmapFileUploadTest, TheDecodedPictureAndItsFrameProjectionAreUploaded)
{
    // 32 x 16 (two tiles) at 2 frames a second over 3 frames; frame f's projection holds
    // f + 1 on its diagonal. The left tile shows texels 100, the right one texels 10.
    std::string bytes;
    for (uint32_t value : {1u, 32u, 16u, 2u, 3u, 2u})
        Put(bytes, value);
    for (uint32_t f = 0; f < 3; ++f) {
        const float d = static_cast<float>(f + 1);
        const float record[17] = {d, 0, 0, 0, 0, d, 0, 0, 0, 0, d, 0, 0, 0, 0, 1, 0};
        bytes.append(reinterpret_cast<const char*>(record), sizeof(record));
    }
    for (uint32_t value : {0u, 1u, 1u, 1u})
        Put(bytes, value);
    Put(bytes, 0);
    Put(bytes, 0);
    bytes.append(256, char(100));
    bytes.append(256, char(10));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("orvane_lightmap_" + std::to_string(::getpid()) + ".bla")).string();
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    auto* animation = new FXBase::BakedLightmapAnimation();
    ASSERT_TRUE(animation->Load(path));
    std::remove(path.c_str());

    auto* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
    context.m_renderManager = manager;
    context.m_time = context.m_globalTime = 1.0; // frame 2
    {
        Fwd::ApplyBakedLightmapNode node;
        node.m_animation = animation;
        node.Submit(context, *manager);
        Orvane::D3D11::Texture* texture = node.GetUploadTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDesc().Width, 32u);
        EXPECT_EQ(texture->GetDesc().Height, 16u);
        const std::vector<uint8_t> pixels = ReadBack(texture->GetTexture2D());
        ASSERT_EQ(pixels.size(), 32u * 16u);
        // The grain darkens each texel by 191/256 to 254/256.
        for (uint32_t row = 0; row < 16; ++row)
            for (uint32_t column = 0; column < 32; ++column) {
                const uint32_t value = column < 16 ? 100 : 10;
                const uint8_t texel = pixels[row * 32 + column];
                ASSERT_GE(texel, (value * 191) >> 8) << row << "," << column;
                ASSERT_LE(texel, (value * 254) >> 8) << row << "," << column;
            }
        EXPECT_EQ(node.GetSourceProjection().m[0][0], 3.0f);
        EXPECT_EQ(node.GetSourceProjection().m[2][2], 3.0f);
    }
    manager->BeginFrame();
    manager->Release();
    animation->Release();
}

} // namespace BakedLightmapFileUploadTests
