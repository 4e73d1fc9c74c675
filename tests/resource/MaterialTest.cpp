// Object materials: the default material, materials made from LightWave surfaces, their
// object cache record, and the texture file list.

#include "Core/System/MemStream.h"
#include "d3d11/Texture.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Material.h"
#include "resource/lightwave/LwoFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MaterialTests {

using namespace Orvane;
namespace Res = OrvaneResource;
using Res::Material;
using Res::MaterialSettings;

// Hands out named textures, one shared texture per name (the handler keeps one reference
// on each), each answer with a reference for the caller. Files named "missing*" do not load.
class TextureHandler : public Res::BaseObjectLoaderHandler {
public:
    ~TextureHandler() override
    {
        for (auto& [name, texture] : m_textures)
            texture->Release();
    }
    D3D11::Texture* GetDefaultTexture() override { return Give(Material::kDefaultTextureName); }
    D3D11::Texture* GetDefaultNormalMap() override { return Give(Material::kDefaultNormalMapName); }
    D3D11::Texture* LoadTexture(const std::string& path, int32_t normalMap, const std::string& objectPath) override
    {
        m_loaded.push_back(path);
        m_loadFlags.push_back(normalMap);
        m_objectPaths.push_back(objectPath);
        return path.rfind("missing", 0) == 0 ? nullptr : Give(path);
    }
    D3D11::Texture* GetTexture(const std::string& name) override { return Give(name); }

    D3D11::Texture* Find(const std::string& name)
    {
        auto found = m_textures.find(name);
        return found == m_textures.end() ? nullptr : found->second;
    }
    // References held by others than the handler.
    uint32_t Users(const std::string& name)
    {
        D3D11::Texture* texture = Find(name);
        return texture ? texture->GetRefCount() - 1 : 0;
    }

    std::vector<std::string> m_loaded;
    std::vector<int32_t> m_loadFlags;
    std::vector<std::string> m_objectPaths;

private:
    D3D11::Texture* Give(const std::string& name)
    {
        D3D11::Texture*& texture = m_textures[name];
        if (!texture) {
            texture = new D3D11::Texture();
            texture->SetName(name);
        }
        texture->AddRef();
        return texture;
    }
    std::map<std::string, D3D11::Texture*> m_textures;
};

// A LightWave file with image clips, and surfaces whose channels point at them.
struct SurfaceFixture {
    SurfaceFixture()
    {
        std::memset(&m_file, 0, sizeof m_file);
        m_file.m_fileName = m_objectPath;
        m_file.m_clips = &m_clips[0];
        for (int i = 0; i < 4; ++i) {
            std::memset(&m_clips[i], 0, sizeof m_clips[i]);
            m_clips[i].m_index = i + 1;
            m_clips[i].m_fileName = m_fileNames[i];
            m_clips[i].m_next = i < 3 ? &m_clips[i + 1] : nullptr;
        }
        std::memset(&m_surface, 0, sizeof m_surface);
        m_surface.m_name = m_name;
        m_surface.m_smoothingAngle = 1.5f;
        for (LwoTextureSlot& slot : m_layers)
            std::memset(&slot.m_texture, 0, sizeof slot.m_texture);
    }
    // An image map of the clip into the chain.
    Res::LwoTexture* ImageMap(int which, int32_t clip)
    {
        Res::LwoTexture& texture = m_layers[which].m_texture;
        texture.m_type = Res::LwoId("IMAP");
        texture.m_imageMap.m_clip = clip;
        return &texture;
    }

    struct LwoTextureSlot {
        Res::LwoTexture m_texture;
    };
    char m_name[32] = "Car \"Red\" Paint";
    char m_objectPath[32] = "Objects\\Car.lwo";
    char m_fileNames[4][32] = {"paint.png", "missing.png", "normals.png", "grime.png"};
    Res::LwoClip m_clips[4];
    Res::LwoFile m_file;
    Res::LwoSurface m_surface;
    LwoTextureSlot m_layers[6];
};

std::vector<uint8_t> Bytes(Core::MemStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

TEST(MaterialTest, DefaultMaterialHoldsTheDefaultTexturesAndLoadedEqualsWorking)
{
    TextureHandler handler;
    auto* material = new Material();
    material->m_material.m_textures[MaterialSettings::kDiffuseMap].m_texture = handler.Find("none");
    material->InitDefault(&handler);

    EXPECT_EQ(material->m_name, "DefaultMaterial");
    EXPECT_EQ(material->m_sourceSurface, nullptr);
    const MaterialSettings& working = material->m_material;
    EXPECT_EQ(working.m_textures[0].m_texture, handler.Find(Material::kDefaultTextureName));
    EXPECT_EQ(working.m_textures[1].m_texture, handler.Find(Material::kDefaultNormalMapName));
    for (uint32_t slot = 2; slot < MaterialSettings::kTextureSlotCount; ++slot)
        EXPECT_EQ(working.m_textures[slot].m_texture, nullptr) << slot;
    EXPECT_EQ(working.m_emissiveness, 0.0f);
    EXPECT_EQ(std::memcmp(&working, &material->m_loadedMaterial, sizeof(MaterialSettings)), 0);

    // The material holds one reference on each and gives it back when it goes.
    EXPECT_EQ(handler.Users(Material::kDefaultTextureName), 1u);
    EXPECT_EQ(handler.Users(Material::kDefaultNormalMapName), 1u);
    {
        Material copy(*material);
        EXPECT_EQ(handler.Users(Material::kDefaultTextureName), 2u);
    }
    EXPECT_EQ(material->Release(), 0u);
    EXPECT_EQ(handler.Users(Material::kDefaultTextureName), 0u);
    EXPECT_EQ(handler.Users(Material::kDefaultNormalMapName), 0u);
}

TEST(MaterialTest, SurfaceGivesNameColourAlphaAndTextures)
{
    TextureHandler handler;
    SurfaceFixture fixture;
    Res::LwoSurface& surface = fixture.m_surface;
    surface.m_colour.m_value[0] = 0.2f;
    surface.m_colour.m_textures = fixture.ImageMap(0, 1); // paint.png
    surface.m_transparency.m_value[0] = 0.5f;
    surface.m_bump.m_textures = fixture.ImageMap(1, 2); // missing.png: the default normal map
    surface.m_smoothingAngle = 0.0f;

    auto* material = new Material();
    material->InitFromSurface(&surface, &fixture.m_file, &handler);
    EXPECT_EQ(material->m_name, "Car _Red_ Paint");
    EXPECT_EQ(material->m_sourceSurface, &surface);
    const MaterialSettings& working = material->m_material;
    EXPECT_EQ(working.m_textures[0].m_texture, handler.Find("paint.png"));
    EXPECT_EQ(working.m_colour[0], 1.0f); // white under a colour texture
    EXPECT_EQ(working.m_colour[3], 0.5f);
    EXPECT_EQ(working.m_alphaMode, 2);
    EXPECT_EQ(working.m_textures[1].m_texture, handler.Find(Material::kDefaultNormalMapName));
    EXPECT_EQ(working.m_normalMapMode, 0);
    EXPECT_EQ(working.m_normalSmoothness, 0.0f);
    EXPECT_EQ(std::memcmp(&working, &material->m_loadedMaterial, sizeof(MaterialSettings)), 0);
    EXPECT_EQ(handler.m_loaded, (std::vector<std::string>{"paint.png", "missing.png"}));
    EXPECT_EQ(handler.Users("paint.png"), 1u);
    material->Release();
    EXPECT_EQ(handler.Users("paint.png"), 0u);
    EXPECT_EQ(handler.Users(Material::kDefaultNormalMapName), 0u);
}

TEST(MaterialTest, SurfaceAlphaModesAndNormalMaps)
{
    struct Case {
        float transparency;
        bool transparencyMap;
        bool normalMap;
        int32_t alphaMode;
        int32_t normalMapMode;
    };
    const Case cases[] = {
        {0.005f, false, false, 0, 0},
        {0.0f, true, false, 1, 0},
        {0.5f, true, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transparency);
        TextureHandler handler;
        SurfaceFixture fixture;
        Res::LwoSurface& surface = fixture.m_surface;
        surface.m_colour.m_value[0] = 0.2f;
        surface.m_transparency.m_value[0] = c.transparency;
        if (c.transparencyMap)
            surface.m_transparency.m_textures = fixture.ImageMap(0, 1);
        if (c.normalMap)
            surface.m_normalMaps = fixture.ImageMap(1, 3); // normals.png wins over the bump chain
        surface.m_bump.m_textures = fixture.ImageMap(2, 2); // missing.png

        Material material;
        material.InitFromSurface(&surface, &fixture.m_file, &handler);
        EXPECT_EQ(material.m_material.m_alphaMode, c.alphaMode);
        EXPECT_EQ(material.m_material.m_normalMapMode, c.normalMapMode);
        EXPECT_EQ(material.m_material.m_colour[0], 0.2f); // no colour texture
        EXPECT_EQ(material.m_material.m_textures[0].m_texture, handler.Find(Material::kDefaultTextureName));
        EXPECT_EQ(material.m_material.m_textures[1].m_texture->GetName(),
                  c.normalMap ? "normals.png" : Material::kDefaultNormalMapName);
        EXPECT_EQ(material.m_material.m_normalSmoothness, 1.0f);
    }
}

// One surface field at a time, over a record that starts from the defaults: what each
// field of the surface turns into, and what stays.
TEST(MaterialTest, SurfaceFieldsTable)
{
    struct Case {
        const char* what;
        void (*setUp)(SurfaceFixture&);
        void (*check)(const MaterialSettings&, TextureHandler&);
    };
    const Case cases[] = {
        {"half transparent",
         [](SurfaceFixture& f) { f.m_surface.m_transparency.m_value[0] = 0.5f; },
         [](const MaterialSettings& m, TextureHandler&) {
             EXPECT_EQ(m.m_colour[3], 0.5f);
             EXPECT_EQ(m.m_alphaMode, 2);
         }},
        {"nearly opaque",
         [](SurfaceFixture& f) { f.m_surface.m_transparency.m_value[0] = 0.005f; },
         [](const MaterialSettings& m, TextureHandler&) {
             EXPECT_FLOAT_EQ(m.m_colour[3], 0.995f);
             EXPECT_EQ(m.m_alphaMode, 0);
         }},
        {"image-mapped transparency",
         [](SurfaceFixture& f) { f.m_surface.m_transparency.m_textures = f.ImageMap(0, 1); },
         [](const MaterialSettings& m, TextureHandler&) {
             EXPECT_EQ(m.m_colour[3], 1.0f);
             EXPECT_EQ(m.m_alphaMode, 1);
         }},
        {"colour texture loads",
         [](SurfaceFixture& f) { f.m_surface.m_colour.m_textures = f.ImageMap(0, 1); },
         [](const MaterialSettings& m, TextureHandler& h) {
             EXPECT_EQ(m.m_textures[MaterialSettings::kColourTexture].m_texture, h.Find("paint.png"));
             for (int i = 0; i < 4; ++i)
                 EXPECT_EQ(m.m_colour[i], 1.0f) << i;
         }},
        {"colour texture fails",
         [](SurfaceFixture& f) { f.m_surface.m_colour.m_textures = f.ImageMap(0, 2); },
         [](const MaterialSettings& m, TextureHandler& h) {
             EXPECT_EQ(m.m_textures[MaterialSettings::kColourTexture].m_texture,
                       h.Find(Material::kDefaultTextureName));
             EXPECT_EQ(m.m_colour[0], 0.2f);
             EXPECT_EQ(m.m_colour[2], 0.4f);
         }},
        {"normal map fails, bump not consulted",
         [](SurfaceFixture& f) {
             f.m_surface.m_normalMaps = f.ImageMap(0, 2);      // missing.png
             f.m_surface.m_bump.m_textures = f.ImageMap(1, 3); // normals.png, not used
         },
         [](const MaterialSettings& m, TextureHandler& h) {
             EXPECT_EQ(m.m_normalMapMode, 0);
             EXPECT_EQ(m.m_textures[MaterialSettings::kNormalMap].m_texture,
                       h.Find(Material::kDefaultNormalMapName));
             EXPECT_EQ(h.Find("normals.png"), nullptr);
         }},
        {"no normal-map chain: the bump map",
         [](SurfaceFixture& f) { f.m_surface.m_bump.m_textures = f.ImageMap(0, 3); },
         [](const MaterialSettings& m, TextureHandler& h) {
             EXPECT_EQ(m.m_textures[MaterialSettings::kNormalMap].m_texture, h.Find("normals.png"));
             EXPECT_EQ(m.m_normalMapMode, 1);
         }},
        {"diffuse and specular maps, values",
         [](SurfaceFixture& f) {
             f.m_surface.m_diffuse.m_textures = f.ImageMap(0, 4);     // grime.png
             f.m_surface.m_specularity.m_textures = f.ImageMap(1, 2); // missing.png
             f.m_surface.m_specularity.m_value[0] = 0.3f;
             f.m_surface.m_luminosity.m_value[0] = 0.6f;
             f.m_surface.m_glossiness.m_value[0] = 0.7f;
         },
         [](const MaterialSettings& m, TextureHandler& h) {
             EXPECT_EQ(m.m_textures[MaterialSettings::kDiffuseMap].m_texture, h.Find("grime.png"));
             EXPECT_EQ(m.m_textures[MaterialSettings::kSpecularMap].m_texture, nullptr);
             EXPECT_EQ(m.m_specularity, 0.3f); // the value, though its map did not load
             EXPECT_EQ(m.m_emissiveness, 0.6f);
             EXPECT_EQ(m.m_metallicness, 0.7f);
         }},
        {"both sides", [](SurfaceFixture& f) { f.m_surface.m_sides = 3; },
         [](const MaterialSettings& m, TextureHandler&) { EXPECT_EQ(m.m_backfaceCullMode, 0); }},
        {"front side", [](SurfaceFixture& f) { f.m_surface.m_sides = 1; },
         [](const MaterialSettings& m, TextureHandler&) { EXPECT_EQ(m.m_backfaceCullMode, 2); }},
        {"back side", [](SurfaceFixture& f) { f.m_surface.m_sides = 2; },
         [](const MaterialSettings& m, TextureHandler&) { EXPECT_EQ(m.m_backfaceCullMode, 2); }},
        {"smoothing just below the limit", [](SurfaceFixture& f) { f.m_surface.m_smoothingAngle = 0.0009f; },
         [](const MaterialSettings& m, TextureHandler&) { EXPECT_EQ(m.m_normalSmoothness, 0.0f); }},
        {"smoothing at the limit", [](SurfaceFixture& f) { f.m_surface.m_smoothingAngle = 0.001f; },
         [](const MaterialSettings& m, TextureHandler&) { EXPECT_EQ(m.m_normalSmoothness, 1.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureHandler handler;
        SurfaceFixture fixture;
        fixture.m_surface.m_colour.m_value[0] = 0.2f;
        fixture.m_surface.m_colour.m_value[1] = 0.3f;
        fixture.m_surface.m_colour.m_value[2] = 0.4f;
        c.setUp(fixture);
        MaterialSettings settings;
        settings.FromModelSurface(&fixture.m_surface, &fixture.m_file, &handler);
        c.check(settings, handler);
        // Fields no surface carries keep their defaults; no slot gets an image input.
        const MaterialSettings defaults;
        EXPECT_EQ(settings.m_roughness, defaults.m_roughness);
        EXPECT_EQ(settings.m_blendMode, defaults.m_blendMode);
        EXPECT_EQ(std::memcmp(settings.m_uvCrop, defaults.m_uvCrop, sizeof defaults.m_uvCrop), 0);
        for (const MaterialSettings::TextureInput& slot : settings.m_textures)
            EXPECT_EQ(slot.m_input, nullptr);
        for (const MaterialSettings::TextureInput& slot : settings.m_textures)
            if (slot.m_texture)
                slot.m_texture->Release();
    }
}

// Every file is loaded against the object's path, and only the normal map carries the flag.
TEST(MaterialTest, SurfaceTexturesLoadAgainstTheObjectPathAndTheMaterialHoldsThem)
{
    TextureHandler handler;
    SurfaceFixture fixture;
    Res::LwoSurface& surface = fixture.m_surface;
    surface.m_colour.m_textures = fixture.ImageMap(0, 1);      // paint.png
    surface.m_diffuse.m_textures = fixture.ImageMap(1, 4);     // grime.png
    surface.m_specularity.m_textures = fixture.ImageMap(2, 4); // grime.png again
    surface.m_normalMaps = fixture.ImageMap(3, 3);             // normals.png

    auto* material = new Material();
    material->InitFromSurface(&surface, &fixture.m_file, &handler);
    EXPECT_EQ(handler.m_loaded, (std::vector<std::string>{"paint.png", "grime.png", "grime.png", "normals.png"}));
    EXPECT_EQ(handler.m_loadFlags, (std::vector<int32_t>{0, 0, 0, 1}));
    EXPECT_EQ(handler.m_objectPaths, std::vector<std::string>(4, "Objects\\Car.lwo"));
    // One reference per slot, held by the material until it goes.
    EXPECT_EQ(handler.Users("paint.png"), 1u);
    EXPECT_EQ(handler.Users("grime.png"), 2u);
    EXPECT_EQ(handler.Users("normals.png"), 1u);
    material->Release();
    for (const char* name : {"paint.png", "grime.png", "normals.png"})
        EXPECT_EQ(handler.Users(name), 0u) << name;
}

TEST(MaterialTest, RecordReadsBackNameValuesAndTextureNames)
{
    TextureHandler handler;
    Material written;
    written.InitDefault(&handler);
    written.m_name = "Chrome";
    written.m_loadedMaterial.m_roughness = 0.125f;
    written.m_loadedMaterial.m_alphaMode = 3;
    written.m_loadedMaterial.m_mappingMatrix.m[3][1] = 7.0f;
    written.m_loadedMaterial.m_textures[MaterialSettings::kSpecularMap].m_texture = handler.GetTexture("spec.png");
    Core::MemStream stream;
    ASSERT_TRUE(written.WriteRecord(stream));

    stream.Seek(0, Core::SEEK_ORIGIN_BEGIN);
    TextureHandler reader;
    Material read;
    // A slot whose name is empty keeps what it held.
    D3D11::Texture* kept = reader.GetTexture("kept.png");
    read.m_material.m_textures[MaterialSettings::kRoughnessMap].m_texture = kept;
    ASSERT_TRUE(read.ReadRecord(stream, &reader));
    kept->Release();
    EXPECT_EQ(stream.Tell(), stream.GetSize());

    EXPECT_EQ(read.m_name, "Chrome");
    EXPECT_EQ(std::memcmp(&read.m_loadedMaterial, &written.m_loadedMaterial, MaterialSettings::kPlainSize), 0);
    EXPECT_EQ(std::memcmp(&read.m_material, &read.m_loadedMaterial, sizeof(MaterialSettings)), 0);
    for (uint32_t slot = 0; slot < MaterialSettings::kTextureSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        const Core::BaseTexture* before = written.m_loadedMaterial.m_textures[slot].m_texture;
        const Core::BaseTexture* after = read.m_loadedMaterial.m_textures[slot].m_texture;
        if (slot == MaterialSettings::kRoughnessMap) {
            EXPECT_EQ(after, kept);
        } else if (!before) {
            EXPECT_EQ(after, nullptr);
        } else {
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(after->GetName(), before->GetName());
        }
    }
    // The reader's material holds one reference on each texture it keeps.
    EXPECT_EQ(reader.Users("spec.png"), 1u);
    EXPECT_EQ(reader.Users("kept.png"), 1u);
}

// A CR or LF in a name would end the text early on reading and shift every later text of
// the cache; they are written as spaces, so the next record still reads.
TEST(MaterialTest, LineEndsInNamesAreWrittenAsSpaces)
{
    TextureHandler handler;
    Material first;
    first.m_name = "two\r\nlines";
    first.m_loadedMaterial.m_textures[0].m_texture = handler.GetTexture("tex\nture.png"); // the material's reference
    Material second;
    second.m_name = "Second";
    second.m_loadedMaterial.m_roughness = 0.25f;
    Core::MemStream stream;
    first.WriteRecord(stream);
    second.WriteRecord(stream);
    stream.Seek(0, Core::SEEK_ORIGIN_BEGIN);

    TextureHandler reader;
    Material a;
    Material b;
    ASSERT_TRUE(a.ReadRecord(stream, &reader));
    ASSERT_TRUE(b.ReadRecord(stream, &reader));
    EXPECT_EQ(a.m_name, "two  lines");
    ASSERT_NE(a.m_loadedMaterial.m_textures[0].m_texture, nullptr);
    EXPECT_EQ(a.m_loadedMaterial.m_textures[0].m_texture->GetName(), "tex ture.png");
    EXPECT_EQ(b.m_name, "Second");
    EXPECT_EQ(b.m_loadedMaterial.m_roughness, 0.25f);
    EXPECT_EQ(stream.Tell(), stream.GetSize());
}

TEST(MaterialTest, ShortRecordIsRefusedAndChangesNothing)
{
    Material written;
    written.m_name = "Cut";
    Core::MemStream full;
    written.WriteRecord(full);
    Core::MemStream cut;
    cut.Write(full.GetData(), 4 + 100); // the name and part of the plain values
    cut.Seek(0, Core::SEEK_ORIGIN_BEGIN);

    Material read;
    read.m_name = "Before";
    read.m_material.m_roughness = 0.75f;
    EXPECT_FALSE(read.ReadRecord(cut, nullptr));
    EXPECT_EQ(read.m_name, "Before");
    EXPECT_EQ(read.m_material.m_roughness, 0.75f);
}

TEST(MaterialTest, TextureFileNamesSkipDuplicatesEmptyAndGenerated)
{
    std::vector<std::string> list{"a.png"};
    for (const char* ignored : {"a.png", "", "_generated_default_texture_", "_generated_default_normalmap_"})
        Material::AddTextureFileName(list, ignored);
    EXPECT_EQ(list, (std::vector<std::string>{"a.png"}));
    Material::AddTextureFileName(list, "A.png"); // exact comparison
    EXPECT_EQ(list, (std::vector<std::string>{"a.png", "A.png"}));
}

TEST(MaterialTest, ConstructionDefaults)
{
    Material material;
    EXPECT_EQ(material.GetRefCount(), 1u);
    EXPECT_EQ(material.m_overrideColour[3], 10.0f);
    EXPECT_EQ(material.m_overrideFactors[0], 1.0f);
    EXPECT_EQ(material.m_overrideMatrix, Core::Matrix4());
    EXPECT_EQ(material.m_effect, nullptr);
    EXPECT_EQ(material.m_sourceSurface, nullptr);
    EXPECT_EQ(std::memcmp(&material.m_extraMaterial, &material.m_loadedMaterial, sizeof(MaterialSettings)), 0);
}

TEST(MaterialDescriptionOperations, CopyValuesTakesThePlainPartOnly)
{
    TextureHandler handler;
    MaterialSettings source;
    source.m_roughness = 0.3f;
    source.m_mappingMatrix.m[2][2] = 4.0f;
    source.m_textures[0].m_texture = handler.Find("x");
    const char* defines = "B";
    source.m_shadingNodeDefines = defines;
    MaterialSettings target;
    D3D11::Texture* texture = handler.GetTexture("t.png");
    target.m_textures[0].m_texture = texture;
    target.CopyValues(source);
    EXPECT_EQ(std::memcmp(&target, &source, MaterialSettings::kPlainSize), 0);
    EXPECT_EQ(target.m_textures[0].m_texture, texture);
    EXPECT_EQ(target.m_shadingNodeDefines, nullptr);

    // References: one more on each held texture, then one less and the slot emptied.
    target.m_textures[3].m_texture = texture;
    target.AddRefTextures();
    EXPECT_EQ(handler.Users("t.png"), 3u);
    target.ReleaseTextures();
    EXPECT_EQ(handler.Users("t.png"), 1u);
    EXPECT_EQ(target.m_textures[0].m_texture, nullptr);
    EXPECT_EQ(target.m_textures[3].m_texture, nullptr);
    texture->Release();
}

TEST(MaterialDescriptionOperations, DefaultMaterialTexturesLeaveSlotsFourAndFive)
{
    TextureHandler handler;
    MaterialSettings settings;
    Core::NodeInput* input = reinterpret_cast<Core::NodeInput*>(&settings);
    for (uint32_t slot = 0; slot < MaterialSettings::kTextureSlotCount; ++slot)
        settings.m_textures[slot] = {reinterpret_cast<Core::BaseTexture*>(&settings.m_textures[slot]), input};
    settings.InitDefaultMaterialTextures(&handler);
    EXPECT_EQ(settings.m_textures[0].m_texture, handler.Find(Material::kDefaultTextureName));
    EXPECT_EQ(settings.m_textures[0].m_input, nullptr);
    EXPECT_EQ(settings.m_textures[1].m_texture, handler.Find(Material::kDefaultNormalMapName));
    EXPECT_EQ(settings.m_textures[1].m_input, nullptr);
    for (uint32_t slot = 2; slot < MaterialSettings::kTextureSlotCount; ++slot) {
        const bool kept = slot == 4 || slot == 5;
        EXPECT_EQ(settings.m_textures[slot].m_input, kept ? input : nullptr) << slot;
    }
    EXPECT_EQ(settings.m_emissiveness, 0.0f);
    settings.m_textures[0].m_texture->Release();
    settings.m_textures[1].m_texture->Release();
}

} // namespace MaterialTests
