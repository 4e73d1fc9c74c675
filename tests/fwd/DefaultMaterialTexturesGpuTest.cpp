// The default material's two textures on the GPU: a loader handler that makes its
// generated textures the way the renderer's does (1 x 1, B8G8R8A8 unorm, one level, made
// once and then shared by name) hands them to the record, and their texels read back.
#include "d3d11/Texture.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/Resource.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Material.h"
#include "resource/MaterialDescription.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace Orvane;
using OrvaneResource::Material;
using OrvaneResource::MaterialDescription;

namespace {

class GeneratedTexturesHandler : public OrvaneResource::BaseObjectLoaderHandler {
public:
    ~GeneratedTexturesHandler() override
    {
        for (D3D11::Texture* texture : {m_texture, m_normalMap})
            if (texture)
                texture->Release();
    }
    D3D11::Texture* GetDefaultTexture() override
    {
        return Generated(m_texture, Material::kDefaultTextureName, 0xFFFFFFFFu);
    }
    // Bytes in memory order B 255, G 128, R 255, A 128: a flat tangent-space normal.
    D3D11::Texture* GetDefaultNormalMap() override
    {
        return Generated(m_normalMap, Material::kDefaultNormalMapName, 0x80FF80FFu);
    }
    int m_made = 0;

private:
    D3D11::Texture* Generated(D3D11::Texture*& slot, const char* name, uint32_t texel)
    {
        if (!slot) {
            slot = D3D11::Texture::CreateOneTexel(texel, Gpu::FORMAT_B8G8R8A8_UNORM);
            if (!slot)
                return nullptr;
            slot->SetName(name);
            ++m_made;
        }
        slot->AddRef();
        return slot;
    }
    D3D11::Texture* m_texture = nullptr;
    D3D11::Texture* m_normalMap = nullptr;
};

class DefaultMaterialTexturesGpuTest : public Test::FwdGpuTest {};

} // namespace

TEST_F(DefaultMaterialTexturesGpuTest, DefaultTextureAndNormalMapReadBack)
{
    GeneratedTexturesHandler handler;
    {
        auto* material = new Material();
        material->InitDefault(&handler);
        const MaterialDescription& record = material->m_loadedMaterial;

        struct Expected {
            uint32_t slot;
            const char* name;
            std::vector<uint8_t> texel;
        };
        const Expected expected[] = {
            {MaterialDescription::kColourTexture, Material::kDefaultTextureName, {255, 255, 255, 255}},
            {MaterialDescription::kNormalMap, Material::kDefaultNormalMapName, {255, 128, 255, 128}},
        };
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.name);
            auto* texture = static_cast<D3D11::Texture*>(record.m_textures[e.slot].m_texture);
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->GetName(), e.name);
            Gpu::Texture2DDesc desc;
            texture->GetTexture2D()->GetDesc(&desc);
            EXPECT_EQ(desc.Width, 1u);
            EXPECT_EQ(desc.Height, 1u);
            EXPECT_EQ(desc.MipLevels, 1u);
            EXPECT_EQ(desc.Format, static_cast<uint32_t>(Gpu::FORMAT_B8G8R8A8_UNORM));
            EXPECT_EQ(ReadBack(texture->GetTexture2D()), e.texel);
        }
        // The normal map is the generated one, so no tangent-space mapping is asked for.
        EXPECT_EQ(record.m_normalMapMode, 0);

        // A second default material shares the same two textures.
        Material second;
        second.InitDefault(&handler);
        EXPECT_EQ(second.m_loadedMaterial.m_textures[0].m_texture, record.m_textures[0].m_texture);
        EXPECT_EQ(second.m_loadedMaterial.m_textures[1].m_texture, record.m_textures[1].m_texture);
        EXPECT_EQ(handler.m_made, 2);
        material->Release();
    }
}
