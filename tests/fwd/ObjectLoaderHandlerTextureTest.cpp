// The loader handler's textures: names from other machines mended and resolved, the ".dds"
// preference and its staleness rule, sharing with and without the project archive, the two
// generated defaults, failures, and mip chains.
#include "fwd/ObjectLoaderHandler.h"

#include "../Core/System/FileTestSupport.h"
#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"
#include "Core/System/ZipUtils.h"
#include "FwdGpuTest.h"
#include "LogCapture.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "platform/gpu/Resource.h"
#include "platform/teximg/TexImg.h"
#include "resource/ObjectLoadOptions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ObjectLoaderHandlerTextureTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Res = Orvane::OrvaneResource;
namespace TexImg = Orvane::TexImg;
using Orvane::Test::LogCapture;
using Orvane::Test::TempFolder;

// A one-level image of one colour: PNG by extension, else DDS.
void WriteImage(const std::string& native, uint32_t format, size_t width, size_t height, uint8_t value)
{
    TexImg::ScratchImage image;
    ASSERT_EQ(image.Initialize2D(format, width, height, 1, 1), TexImg::Result::Ok);
    std::memset(image.GetPixels(), value, image.GetPixelsSize());
    if (native.size() > 4 && native.compare(native.size() - 4, 4, ".png") == 0)
        ASSERT_EQ(TexImg::SaveToPNGFile(*image.GetImage(0, 0, 0), native.c_str()), TexImg::Result::Ok);
    else
        ASSERT_EQ(TexImg::SaveToDDSFile(image.GetImages(), image.GetImageCount(), image.GetMetadata(), 0,
                                        native.c_str()),
                  TexImg::Result::Ok);
}

void SetModificationTime(const std::string& native, time_t seconds)
{
    const utimbuf times{seconds, seconds};
    ASSERT_EQ(utime(native.c_str(), &times), 0);
}

class ObjectLoaderHandlerTexture : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        mkdir(m_folder.Native("model").c_str(), 0755);
        mkdir(m_folder.Native("model/textures").c_str(), 0755);
        m_model = m_folder.Path("model/ship.lwo");
        m_handler = new Fwd::ObjectLoaderHandler();
    }
    void TearDown() override
    {
        m_handler->Release();
        FwdGpuTest::TearDown();
    }
    std::string Image(const std::string& relative, uint32_t format = 28, size_t width = 8, size_t height = 8)
    {
        WriteImage(m_folder.Native(relative), format, width, height, 0x80);
        return m_folder.Path(relative);
    }

    TempFolder m_folder;
    std::string m_model;
    Fwd::ObjectLoaderHandler* m_handler = nullptr;
};

// An archive holding the given files under their own paths, mounted while it lives.
class MountedArchive {
public:
    MountedArchive(const TempFolder& folder, const std::vector<std::string>& files)
    {
        const std::string path = folder.Path("show.zip");
        Core::ZipUtils::ZipFile* writer = nullptr;
        EXPECT_TRUE(Core::ZipUtils::OpenZipFileForWriting(path, &writer, false));
        for (const std::string& file : files)
            EXPECT_TRUE(Core::ZipUtils::AddFileToZip(writer, file)) << file;
        delete writer;
        EXPECT_TRUE(Core::ZipUtils::OpenZipFile(path, &m_archive));
        Core::BaseFileStream::SetMountedArchive(m_archive);
    }
    ~MountedArchive()
    {
        Core::BaseFileStream::SetMountedArchive(nullptr);
        delete m_archive;
    }
    MountedArchive(const MountedArchive&) = delete;
    MountedArchive& operator=(const MountedArchive&) = delete;

private:
    Core::ZipUtils::ZipFile* m_archive = nullptr;
};

TEST_F(ObjectLoaderHandlerTexture, NamesAreMendedBeforeTheyAreResolved)
{
    struct Case {
        const char* name;
        const char* mended;
    };
    const Case cases[] = {
        {"textures/missing.png", "textures\\missing.png"},
        {"d:maps\\wood.png", "d:\\maps\\wood.png"},
        {"G:maps/wood.png", "G:\\maps\\wood.png"},
        {"h:maps\\wood.png", "h:maps\\wood.png"},
        {"_generated_default_normalmap_", "_generated_default_normalmap_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        m_handler->m_missingFiles.clear();
        EXPECT_EQ(m_handler->LoadTexture(c.name, 0, m_model), nullptr);
        EXPECT_EQ(m_handler->m_missingFiles, (std::vector<std::string>{c.mended}));
        const auto records = log.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 1);
        EXPECT_EQ(records[0].text, "Error: while loading object " + m_model + ":\n\tunable to find texture filename " +
                                       c.mended + " - failed to locate and resolve filename\n");
    }

    // A slash-separated folder beside the model resolves once mended.
    const std::string wood = Image("model/textures/wood.png");
    D3D11::Texture* texture = m_handler->LoadTexture("textures/wood.png", 0, m_model);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), wood);
    texture->Release();

    // A known file stands in for any texture of its name.
    const std::string known = Image("elsewhere.png");
    Res::ObjectLoadOptions options;
    options.m_replacementFiles = {m_folder.Path("nothing.png"), known};
    m_handler->m_importSettings = &options;
    texture = m_handler->LoadTexture("C:\\art\\ELSEWHERE.png", 0, m_model);
    m_handler->m_importSettings = nullptr;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), known);
    texture->Release();
}

TEST_F(ObjectLoaderHandlerTexture, AnOlderDdsLosesToItsSourceOnlyWithoutTheArchive)
{
    const std::string png = Image("model/wood.png");
    const std::string dds = Image("model/wood.dds");
    SetModificationTime(m_folder.Native("model/wood.dds"), 1000000);
    SetModificationTime(m_folder.Native("model/wood.png"), 2000000);

    D3D11::Texture* plain = m_handler->LoadTexture("wood.png", 0, m_model);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetName(), png);
    plain->Release();
    {
        MountedArchive archive(m_folder, {png, dds});
        D3D11::Texture* packed = m_handler->LoadTexture("wood.png", 0, m_model);
        ASSERT_NE(packed, nullptr);
        EXPECT_EQ(packed->GetName(), dds);
        packed->Release();
    }
    // A dds as new as its source is taken.
    SetModificationTime(m_folder.Native("model/wood.dds"), 2000000);
    D3D11::Texture* fresh = m_handler->LoadTexture("wood.png", 0, m_model);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetName(), dds);
    fresh->Release();
}

TEST_F(ObjectLoaderHandlerTexture, TheArchiveSharesTexturesAndDiskLoadsRefreshTheEntry)
{
    const std::string png = Image("model/wood.png");
    D3D11::Texture* first = m_handler->LoadTexture("wood.png", 0, m_model);
    D3D11::Texture* second = m_handler->LoadTexture("wood.png", 0, m_model);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    ASSERT_EQ(m_handler->GetTextureEntries().size(), 1u);
    EXPECT_EQ(m_handler->FindTextureEntry(png)->m_object, second);
    EXPECT_EQ(first->GetRefCount(), 1u) << "the entry let the first go";
    first->Release();
    {
        MountedArchive archive(m_folder, {png});
        D3D11::Texture* shared = m_handler->LoadTexture("wood.png", 0, m_model);
        EXPECT_EQ(shared, second);
        EXPECT_EQ(second->GetRefCount(), 3u) << "the entry's and one per caller";
        shared->Release();
    }
    // A stored name finds the entry, case ignored, with or without the archive.
    std::string upper = png;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    D3D11::Texture* byName = m_handler->LoadTextureByName(upper);
    EXPECT_EQ(byName, second);
    byName->Release();
    second->Release();
}

TEST_F(ObjectLoaderHandlerTexture, GeneratedDefaultsAndReservedNames)
{
    struct Case {
        D3D11::Texture* (Fwd::ObjectLoaderHandler::*get)();
        const char* name;
        std::vector<uint8_t> texel;
    };
    const Case cases[] = {
        {&Fwd::ObjectLoaderHandler::GetDefaultTexture, "_generated_default_texture_", {0xFF, 0xFF, 0xFF, 0xFF}},
        {&Fwd::ObjectLoaderHandler::GetDefaultNormalMap, "_generated_default_normalmap_", {0xFF, 0x80, 0xFF, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D11::Texture* texture = (m_handler->*c.get)();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetName(), c.name);
        EXPECT_EQ(texture->GetDesc().Width, 1u);
        EXPECT_EQ(texture->GetDesc().Height, 1u);
        EXPECT_EQ(texture->GetDesc().MipLevels, 1u);
        EXPECT_EQ(texture->GetDesc().Format, 87u);
        EXPECT_EQ(ReadBack(texture->GetTexture2D()), c.texel);
        D3D11::Texture* again = (m_handler->*c.get)();
        D3D11::Texture* byName = m_handler->LoadTextureByName(c.name);
        EXPECT_EQ(again, texture);
        EXPECT_EQ(byName, texture);
        texture->Release();
        again->Release();
        byName->Release();
    }
    EXPECT_EQ(m_handler->GetTextureEntries().size(), 2u);
}

TEST_F(ObjectLoaderHandlerTexture, FailedLoadsAreReportedAndStoredNamesFallBackToTheDefault)
{
    const std::string broken = m_folder.Path("model/broken.png");
    {
        std::FILE* file = std::fopen(m_folder.Native("model/broken.png").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not a png", file);
        std::fclose(file);
    }
    LogCapture log;
    EXPECT_EQ(m_handler->LoadTexture("broken.png", 0, m_model), nullptr);
    EXPECT_EQ(m_handler->m_missingFiles, (std::vector<std::string>{"broken.png"}));
    bool asserted = false;
    bool warned = false;
    for (const auto& record : log.Records()) {
        if (record.level == 2 && record.expression == "false" && record.text == "unable to load texture: " + broken)
            asserted = true;
        if (record.level == 1 && record.text == "Error: while loading object " + m_model +
                                                    ":\n\tunable to load texture filename broken.png (resolved to " +
                                                    broken + ") - texture load failed\n")
            warned = true;
    }
    EXPECT_TRUE(asserted);
    EXPECT_TRUE(warned);
    EXPECT_TRUE(m_handler->GetTextureEntries().empty());

    log.Clear();
    D3D11::Texture* fallback = m_handler->LoadTextureByName(broken);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetName(), Fwd::ObjectLoaderHandler::kDefaultTextureName);
    EXPECT_TRUE(log.Contains("unable to load texture: " + broken));
    fallback->Release();

    // A stored name that loads is kept under that name.
    const std::string wood = Image("model/wood.png");
    D3D11::Texture* stored = m_handler->LoadTextureByName(wood);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(m_handler->FindTextureEntry(wood)->m_object, stored);
    stored->Release();
}

TEST_F(ObjectLoaderHandlerTexture, MipChainsForLargeUncompressedTexturesOnly)
{
    struct Case {
        const char* file;
        uint32_t format;
        uint32_t width;
        uint32_t height;
        uint32_t levels;
    };
    const Case cases[] = {
        {"model/big.png", 28, 256, 256, 7},
        {"model/thin.png", 28, 4, 64, 1},
        {"model/packed.dds", 77, 64, 64, 1},
    };
    std::vector<D3D11::Texture*> textures;
    for (const Case& c : cases) {
        Image(c.file, c.format, c.width, c.height);
        textures.push_back(m_handler->LoadTexture(Core::GetFileName(c.file), 0, m_model));
        ASSERT_NE(textures.back(), nullptr) << c.file;
    }
    m_handler->GenerateMipMaps();
    for (size_t i = 0; i < textures.size(); ++i) {
        EXPECT_EQ(textures[i]->GetDesc().MipLevels, cases[i].levels) << cases[i].file;
        EXPECT_EQ(textures[i]->GetDesc().Width, cases[i].width) << cases[i].file;
        EXPECT_EQ(m_handler->FindTextureEntry(textures[i]->GetName())->m_object, textures[i])
            << "the same texture object";
        textures[i]->Release();
    }
}

TEST_F(ObjectLoaderHandlerTexture, FactoryBuffersAreFilledFromAndKeepTheirArrays)
{
    auto* indices = new uint32_t[3]{0, 1, 2};
    Core::BaseIndexBuffer* indexBuffer = m_handler->CreateIndexBuffer(indices, 3);
    ASSERT_NE(indexBuffer, nullptr);
    EXPECT_EQ(indexBuffer->GetByteSize(), 12u);
    EXPECT_EQ(indexBuffer->GetData(), reinterpret_cast<uint8_t*>(indices));
    indexBuffer->Release();

    auto* vertices = new uint8_t[48]();
    Core::BaseVertexBuffer* vertexBuffer = m_handler->CreateVertexBuffer(vertices, 4, 12);
    ASSERT_NE(vertexBuffer, nullptr);
    EXPECT_EQ(vertexBuffer->GetByteSize(), 48u);
    EXPECT_EQ(vertexBuffer->GetData(), vertices);
    vertexBuffer->Release();
}

} // namespace ObjectLoaderHandlerTextureTests
