// The compiled-effect container: compile, save and load give the same reflection; truncated,
// corrupt and foreign bytes are refused without reading out of bounds; compiling on several
// threads at once gives identical bytes.
#include "FxTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>

using namespace Orvane;

namespace {

constexpr size_t kHeaderSize = 32;

std::vector<uint8_t> CompileContainerFixture(const std::string& name)
{
    const std::string source = Orvane::Test::FxFixture(name);
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_TRUE(Fx::CompileEffect(name, source.data(), source.size(), bytes, errors)) << errors;
    return bytes;
}

uint32_t Fnv1a(const uint8_t* data, size_t size)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 16777619u;
    }
    return h;
}

// Rewrites the header's body size and hash so a changed body reaches the field checks.
void Reseal(std::vector<uint8_t>& bytes)
{
    const uint32_t bodySize = static_cast<uint32_t>(bytes.size() - kHeaderSize);
    const uint32_t hash = Fnv1a(bytes.data() + kHeaderSize, bodySize);
    std::memcpy(bytes.data() + 16, &bodySize, 4);
    std::memcpy(bytes.data() + 20, &hash, 4);
}

} // namespace

TEST(EffectContainer, CompileSaveLoadGivesTheSameReflection)
{
    for (const char* name : {"reflection.fx", "compute.fx", "tessellation.fx"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = CompileContainerFixture(name);
        ASSERT_GT(bytes.size(), kHeaderSize);
        Fx::EffectReflection first, second;
        std::string error;
        ASSERT_TRUE(Fx::LoadEffect(bytes.data(), bytes.size(), first, error)) << error;
        EXPECT_EQ(first.sourceName, name);
        EXPECT_EQ(Fx::SaveEffect(first), bytes);
        const std::vector<uint8_t> again = Fx::SaveEffect(first);
        ASSERT_TRUE(Fx::LoadEffect(again.data(), again.size(), second, error)) << error;
        EXPECT_EQ(first, second);
    }
}

TEST(EffectContainer, TruncatedBytesAreRefused)
{
    const std::vector<uint8_t> bytes = CompileContainerFixture("reflection.fx");
    Fx::EffectReflection effect;
    std::string error;
    for (size_t size = 0; size < bytes.size(); size += 1 + size / 16) {
        // As stored: the header no longer matches the size.
        EXPECT_FALSE(Fx::LoadEffect(bytes.data(), size, effect, error)) << size;
        // Resealed: the reader itself must find the end of the data.
        if (size <= kHeaderSize)
            continue;
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        Reseal(cut);
        EXPECT_FALSE(Fx::LoadEffect(cut.data(), cut.size(), effect, error)) << size;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(effect.variables.empty());
    }
}

TEST(EffectContainer, CorruptBytesAreRefusedOrStayInBounds)
{
    const std::vector<uint8_t> bytes = CompileContainerFixture("compute.fx");
    Fx::EffectReflection effect;
    std::string error;
    // Any changed byte breaks the hash.
    std::vector<uint8_t> flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x40;
    EXPECT_FALSE(Fx::LoadEffect(flipped.data(), flipped.size(), effect, error));
    EXPECT_NE(error.find("hash"), std::string::npos) << error;

    // Changed bytes behind a valid hash: refused, or loaded with every index in range.
    std::mt19937 random(1234);
    int refused = 0;
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<uint8_t> corrupt = bytes;
        const size_t at = kHeaderSize + random() % (corrupt.size() - kHeaderSize);
        corrupt[at] = static_cast<uint8_t>(random() % 2 ? 0xFF : random());
        Reseal(corrupt);
        if (!Fx::LoadEffect(corrupt.data(), corrupt.size(), effect, error)) {
            ++refused;
            continue;
        }
        for (const Fx::EffectTechnique& t : effect.techniques)
            for (const Fx::EffectPass& p : t.passes)
                for (int32_t s : p.shaders)
                    ASSERT_LT(s, static_cast<int32_t>(effect.shaders.size()));
        for (const Fx::EffectVariable& v : effect.variables) {
            if (v.constantBuffer >= 0) {
                ASSERT_LE(v.hlslOffset + v.type.hlslSize, effect.constantBuffers.at(v.constantBuffer).hlslSize);
            }
        }
    }
    EXPECT_GT(refused, 0);

    // A count far beyond the data is refused before anything is allocated for it.
    std::vector<uint8_t> huge = bytes;
    const uint32_t nameLength = static_cast<uint32_t>(std::string("compute.fx").size());
    const uint32_t count = 0x7FFFFFFF;
    std::memcpy(huge.data() + kHeaderSize + 4 + nameLength, &count, 4);
    Reseal(huge);
    EXPECT_FALSE(Fx::LoadEffect(huge.data(), huge.size(), effect, error));
    EXPECT_NE(error.find("count beyond the end"), std::string::npos) << error;
}

TEST(EffectContainer, ForeignBytesAreRefusedWithAReason)
{
    Fx::EffectReflection effect;
    std::string error;
    // The platform's compiled effects are DXBC containers.
    std::vector<uint8_t> dxbc = {'D', 'X', 'B', 'C'};
    dxbc.resize(256, 0x11);
    EXPECT_FALSE(Fx::LoadEffect(dxbc.data(), dxbc.size(), effect, error));
    EXPECT_NE(error.find("DXBC"), std::string::npos) << error;

    const std::string text = "technique11 T { pass P {} }";
    EXPECT_FALSE(Fx::LoadEffect(text.data(), text.size(), effect, error));
    EXPECT_EQ(error, "not a compiled effect");
    EXPECT_FALSE(Fx::LoadEffect(nullptr, 100, effect, error));

    std::vector<uint8_t> newer = CompileContainerFixture("quad.fx");
    newer[8] = 2; // version
    EXPECT_FALSE(Fx::LoadEffect(newer.data(), newer.size(), effect, error));
    EXPECT_NE(error.find("version 2"), std::string::npos) << error;
}

TEST(EffectContainer, CompilingOnFourThreadsGivesIdenticalBytes)
{
    const std::vector<uint8_t> expected = CompileContainerFixture("layered.fx");
    const std::string source = Orvane::Test::FxFixture("layered.fx");
    std::vector<std::vector<uint8_t>> results(4);
    std::vector<std::string> errors(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { Fx::CompileEffect("layered.fx", source.data(), source.size(), results[i], errors[i]); });
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_TRUE(errors[i].empty()) << errors[i];
        EXPECT_EQ(results[i], expected) << "thread " << i;
    }
}
