// The compiled-effect cache: its hash, memory-only use without a folder, files in a folder
// found by a later cache, disk files read past a mounted archive, corrupt files, and
// repeated stores.
#include "FwdGpuTest.h"
#include "LogCapture.h"
#include "Core/System/FileTestSupport.h"

#include "Core/System/FileStream.h"
#include "Core/System/ZipUtils.h"
#include "d3d11/Shader.h"
#include "fwd/ShaderCache.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace Orvane;
namespace T = Orvane::Test;

namespace {

const char* const kCacheTestEffect = R"(
RWStructuredBuffer<uint> Output;
[numthreads(1, 1, 1)] void MainCS() { Output[0] = 7; }
technique11 T { pass P0 { SetComputeShader(CompileShader(cs_5_0, MainCS())); } }
)";

std::string FileName(const char* prefix, uint64_t hash)
{
    char name[64];
    std::snprintf(name, sizeof(name), "%s_%" PRIx64 ".scache", prefix, hash);
    return name;
}

class ShaderCacheTest : public T::FwdGpuTest {
protected:
    void SetUp() override
    {
        T::FwdGpuTest::SetUp();
        m_cache = new Fwd::ShaderCache();
    }
    void TearDown() override
    {
        m_cache->Release();
        T::FwdGpuTest::TearDown();
    }

    Fwd::ShaderCache* m_cache = nullptr;
};

} // namespace

TEST(ShaderCacheHashTest, Fnv1aFromZeroUpToTheFirstNul)
{
    EXPECT_EQ(Fwd::ShaderCache::Hash(""), 0u);
    EXPECT_EQ(Fwd::ShaderCache::Hash(nullptr), 0u);
    EXPECT_EQ(Fwd::ShaderCache::Hash("abc"), 0x47c3ec01db8517e0ull);
    const char withNul[] = "abc\0def";
    EXPECT_EQ(Fwd::ShaderCache::Hash(withNul), 0x47c3ec01db8517e0ull);
    EXPECT_NE(Fwd::ShaderCache::Hash("abd"), Fwd::ShaderCache::Hash("abc"));
}

TEST(ShaderCacheHashTest, WithoutARenderDeviceItIsAMemoryCache)
{
    Fwd::ShaderCache* cache = new Fwd::ShaderCache();
    EXPECT_EQ(cache->GetPrefix(), "shader");
    EXPECT_EQ(cache->Find("text"), nullptr);
    Fwd::ShaderCacheEntry* stored = cache->Store("text", "\x01\x02", 2);
    EXPECT_EQ(cache->Find("text"), stored);
    EXPECT_EQ(cache->GetFolder(), "");
    cache->Release();
}

TEST_F(ShaderCacheTest, EmptyOrMissingFolderKeepsEntriesInMemoryOnly)
{
    T::TempFolder temp;
    for (const std::string& folder : {std::string(), temp.Path("missing")}) {
        SCOPED_TRACE(folder);
        m_device->SetShaderCacheFolder(folder);
        Fwd::ShaderCache* cache = new Fwd::ShaderCache();
        T::LogCapture log;
        EXPECT_EQ(cache->Find("never stored"), nullptr);
        char line[64];
        std::snprintf(line, sizeof(line), "Miss Hash : %" PRIx64 "\n", Fwd::ShaderCache::Hash("never stored"));
        EXPECT_NE(log.DebugOutput().find(line), std::string::npos) << log.DebugOutput();

        const uint8_t bytes[] = {1, 2, 3};
        Fwd::ShaderCacheEntry* entry = cache->Store("source text", bytes, 3);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_hash, Fwd::ShaderCache::Hash("source text"));
        EXPECT_EQ(entry->m_source, "source text");
        EXPECT_EQ(entry->m_size, 3u);
        EXPECT_EQ(cache->Find("source text"), entry);
        EXPECT_FALSE(T::Exists(temp.Native("missing")));
        cache->Release();

        // A new cache knows nothing of it.
        Fwd::ShaderCache* fresh = new Fwd::ShaderCache();
        EXPECT_EQ(fresh->Find("source text"), nullptr);
        fresh->Release();
    }
}

TEST_F(ShaderCacheTest, FilesInTheFolderServeANewCache)
{
    T::TempFolder temp;
    m_device->SetShaderCacheFolder(temp.Path());
    const char* text = "float4 x; // preprocessed";
    const std::string bytes("compiled\0bytes", 14);
    m_cache->Store(text, bytes.data(), static_cast<uint32_t>(bytes.size()));
    const std::string file = temp.Native(FileName("shader", Fwd::ShaderCache::Hash(text)));
    ASSERT_TRUE(T::Exists(file));
    EXPECT_EQ(T::ReadBytes(file), bytes);

    Fwd::ShaderCache* later = new Fwd::ShaderCache();
    T::LogCapture log;
    Fwd::ShaderCacheEntry* found = later->Find(text);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found->m_bytes.begin(), found->m_bytes.end()), bytes);
    EXPECT_EQ(found->m_size, bytes.size());
    EXPECT_EQ(found->m_source, text);
    EXPECT_EQ(log.DebugOutput().find("Miss Hash"), std::string::npos);
    // Read once, then served from memory.
    EXPECT_EQ(later->Find(text), found);
    EXPECT_EQ(later->GetEntryCount(), 1u);
    later->Release();

    // Another prefix names other files.
    Fwd::ShaderCache* procedural = new Fwd::ShaderCache();
    procedural->SetPrefix("procedural");
    EXPECT_EQ(procedural->Find(text), nullptr);
    procedural->Store(text, "p", 1);
    EXPECT_TRUE(T::Exists(temp.Native(FileName("procedural", Fwd::ShaderCache::Hash(text)))));
    procedural->Release();
}

TEST_F(ShaderCacheTest, FindReadsTheDiskPastAMountedArchive)
{
    T::TempFolder temp;
    m_device->SetShaderCacheFolder(temp.Path("cache"));
    const char* text = "archived text";
    const std::string name = FileName("shader", Fwd::ShaderCache::Hash(text));
    T::WriteBytes(temp.Native("cache/" + name), "disk bytes");

    // An archive holding a file of the same path with other bytes.
    ASSERT_TRUE(Core::ZipUtils::CreateZipFile(temp.Path("show.zip")));
    Core::ZipUtils::ZipFile* raw = nullptr;
    ASSERT_TRUE(Core::ZipUtils::OpenZipFileForWriting(temp.Path("show.zip"), &raw, true));
    ASSERT_TRUE(Core::ZipUtils::AddDataToZip(raw, "archive bytes", 13, temp.Path("cache\\" + name)));
    delete raw;
    ASSERT_TRUE(Core::ZipUtils::OpenZipFile(temp.Path("show.zip"), &raw));
    std::unique_ptr<Core::ZipUtils::ZipFile> archive(raw);
    Core::BaseFileStream::SetMountedArchive(archive.get());
    {
        // The mount does serve that path from the archive.
        Core::FileStream stream;
        ASSERT_TRUE(stream.Open(temp.Path("cache") + "\\" + name));
        EXPECT_EQ(stream.GetSize(), 13u);
    }
    Fwd::ShaderCacheEntry* found = m_cache->Find(text);
    Core::BaseFileStream::SetMountedArchive(nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found->m_bytes.begin(), found->m_bytes.end()), "disk bytes");
}

TEST_F(ShaderCacheTest, CorruptFileFailsCreationWithoutACrash)
{
    T::TempFolder temp;
    m_device->SetShaderCacheFolder(temp.Path());
    D3D11::Shader* shader = new D3D11::Shader();
    ASSERT_TRUE(shader->Preprocess("test.fx", kCacheTestEffect, std::strlen(kCacheTestEffect), nullptr, nullptr));
    const std::string text = shader->GetPreprocessed();
    const std::string file = temp.Native(FileName("shader", Fwd::ShaderCache::Hash(text.c_str())));
    std::unique_ptr<D3D11::ShaderBlob> blob = shader->Compile("test.fx", text.data(), text.size());
    ASSERT_NE(blob, nullptr);
    const std::string good(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize());

    const std::string corrupt[] = {"", "not an effect", good.substr(0, good.size() / 2),
                                   std::string(good.size(), '\xff')};
    for (const std::string& bytes : corrupt) {
        T::WriteBytes(file, bytes);
        Fwd::ShaderCache* cache = new Fwd::ShaderCache();
        Fwd::ShaderCacheEntry* entry = cache->Find(text.c_str());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_size, bytes.size());
        D3D11::Shader* target = new D3D11::Shader();
        EXPECT_FALSE(target->Create(entry->m_bytes.data(), entry->m_size, 0)) << bytes.size() << " bytes";
        EXPECT_EQ(target->GetEffect(), nullptr);
        target->Release();
        cache->Release();
    }
    // The real bytes create the effect.
    T::WriteBytes(file, good);
    Fwd::ShaderCache* cache = new Fwd::ShaderCache();
    Fwd::ShaderCacheEntry* entry = cache->Find(text.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(shader->Create(entry->m_bytes.data(), entry->m_size, 0));
    cache->Release();
    shader->Release();
}

TEST_F(ShaderCacheTest, SecondStoreOfATextAppendsAnEntryFindNeverReturns)
{
    T::TempFolder temp;
    m_device->SetShaderCacheFolder(temp.Path());
    Fwd::ShaderCacheEntry* first = m_cache->Store("same", "one", 3);
    Fwd::ShaderCacheEntry* second = m_cache->Store("same", "two!", 4);
    EXPECT_NE(first, second);
    EXPECT_EQ(m_cache->GetEntryCount(), 2u);
    EXPECT_EQ(m_cache->Find("same"), first);
    // The file holds the last bytes written.
    EXPECT_EQ(T::ReadBytes(temp.Native(FileName("shader", Fwd::ShaderCache::Hash("same")))), "two!");
}
