// The built-in effect route: preprocess, cache lookup, compile on a miss, creation from the
// stored bytes on a hit; and a family's shared instance.
#include "FwdGpuTest.h"
#include "LogCapture.h"
#include "Core/System/FileTestSupport.h"

#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ShaderCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Orvane;
namespace T = Orvane::Test;

namespace {

const char* const kBuiltInTestEffect = R"(
#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"
uint Seed : SEED;
RWStructuredBuffer<uint> Output;
[numthreads(1, 1, 1)] void MainCS() { Output[0] = RandomHash(Seed) & MATERIAL_FLAG_LIT; }
technique11 Hash { pass P0 { SetComputeShader(CompileShader(cs_5_0, MainCS())); } }
)";

const char* const kBroken = R"(
RWStructuredBuffer<uint> Output;
[numthreads(1, 1, 1)] void MainCS() { Output[0] = notDeclared; }
technique11 T { pass P0 { SetComputeShader(CompileShader(cs_5_0, MainCS())); } }
)";

class BuiltInEffectTest : public Test::FwdGpuTest {
protected:
    // Makes a fresh effect of the source through the cache; answers the compiles it took.
    uint32_t Make(const char* source, Fwd::ShaderCache& cache, bool expected = true)
    {
        const uint32_t before = Fwd::GetBuiltInEffectCompileCount();
        auto* shader = new Fwd::BaseShader();
        EXPECT_EQ(Fwd::CreateEffectFromSource("TestEffect", source, std::strlen(source), *shader, &cache), expected);
        if (expected) {
            EXPECT_NE(shader->GetTechniqueByName("Hash"), nullptr);
            EXPECT_NE(shader->GetParameterBySemantic("SEED"), nullptr);
        } else {
            EXPECT_EQ(shader->GetEffect(), nullptr);
        }
        shader->Release();
        return Fwd::GetBuiltInEffectCompileCount() - before;
    }
};

} // namespace

TEST_F(BuiltInEffectTest, MadeTwiceInOneRunItCompilesOnce)
{
    m_device->SetShaderCacheFolder("");
    auto* cache = new Fwd::ShaderCache();
    EXPECT_EQ(Make(kBuiltInTestEffect, *cache), 1u);
    EXPECT_EQ(Make(kBuiltInTestEffect, *cache), 0u);
    EXPECT_EQ(cache->GetEntryCount(), 1u);
    cache->Release();
}

TEST_F(BuiltInEffectTest, ALaterCacheWithTheFolderMakesItWithoutCompiling)
{
    T::TempFolder temp;
    m_device->SetShaderCacheFolder(temp.Path());
    auto* first = new Fwd::ShaderCache();
    EXPECT_EQ(Make(kBuiltInTestEffect, *first), 1u);
    first->Release();

    auto* later = new Fwd::ShaderCache();
    EXPECT_EQ(Make(kBuiltInTestEffect, *later), 0u);
    later->Release();

    // A damaged cache file is compiled over and written anew.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Native()))
        files.push_back(entry.path().string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(std::filesystem::path(files[0]).extension(), ".scache");
    T::WriteBytes(files[0], "garbage");
    auto* damaged = new Fwd::ShaderCache();
    EXPECT_EQ(Make(kBuiltInTestEffect, *damaged), 1u);
    damaged->Release();
    auto* repaired = new Fwd::ShaderCache();
    EXPECT_EQ(Make(kBuiltInTestEffect, *repaired), 0u);
    repaired->Release();
}

TEST_F(BuiltInEffectTest, ASourceThatDoesNotCompileGivesNullEveryTime)
{
    m_device->SetShaderCacheFolder("");
    auto* cache = new Fwd::ShaderCache();
    for (int attempt = 0; attempt < 2; ++attempt) {
        T::LogCapture log;
        EXPECT_EQ(Make(kBroken, *cache, false), 1u) << "attempt " << attempt;
        EXPECT_TRUE(log.Contains("shader error"));
    }
    EXPECT_EQ(cache->GetEntryCount(), 0u);
    cache->Release();

    Fwd::SharedBuiltInEffect<Fwd::BaseShader> broken("BrokenEffect", kBroken);
    T::LogCapture log;
    const uint32_t before = Fwd::GetBuiltInEffectCompileCount();
    EXPECT_EQ(broken.Acquire(), nullptr);
    EXPECT_EQ(broken.Acquire(), nullptr);
    EXPECT_EQ(Fwd::GetBuiltInEffectCompileCount() - before, 2u);
    EXPECT_TRUE(log.Contains("shader error"));
    EXPECT_EQ(broken.Get(), nullptr);
}

TEST_F(BuiltInEffectTest, SharedInstanceLivesFromFirstAcquireToLastRelease)
{
    Fwd::SharedBuiltInEffect<Fwd::BaseShader> family("TestEffect", kBuiltInTestEffect);
    Fwd::BaseShader* a = family.Acquire();
    ASSERT_NE(a, nullptr);
    Fwd::BaseShader* b = family.Acquire();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), 2u);
    family.Release(a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(family.Get(), b);
    family.Release(b);
    EXPECT_EQ(family.Get(), nullptr);
    // Made again (from the process-wide cache, without compiling) after the last release.
    const uint32_t before = Fwd::GetBuiltInEffectCompileCount();
    Fwd::BaseShader* c = family.Acquire();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Fwd::GetBuiltInEffectCompileCount(), before);
    family.Release(c);
}

TEST_F(BuiltInEffectTest, UnknownBuiltInNamesAreRefused)
{
    const char* text = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(Fwd::FindBuiltInEffectSource("NoSuchEffect", &text, &size));
    EXPECT_FALSE(Fwd::FindBuiltInEffectSource(nullptr, &text, &size));
    Fwd::SharedBuiltInEffect<Fwd::BaseShader> missing("NoSuchEffect");
    T::LogCapture log;
    EXPECT_EQ(missing.Acquire(), nullptr);
    EXPECT_TRUE(log.Contains("NoSuchEffect"));
}
