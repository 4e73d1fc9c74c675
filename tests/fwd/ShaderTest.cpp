// The uber-shader on a small test source: keys and their defines, the pass-to-technique
// table, variant sharing and failures, the compiled-variant file, the saved-variant stream,
// the variant list and the shared object uber-shader.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "Core/System/MemStream.h"
#include "d3d11/Shader.h"
#include "fwd/BaseShader.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "scenegraph/UVCameraNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Orvane;
namespace T = Orvane::Test;

namespace {

// Techniques: "ColorNormal" and "CaptureTriangleOctreeGeometry" always, "Alpha" with
// WITH_ALPHA; the VOXELS_OUTPUT_SDF feature makes the source fail to compile.
const char* const kSmallUberSource = R"(
float4 Colour : MATERIALCOLOUR = float4(1, 1, 1, 1);
#ifdef VOXELS_OUTPUT_SDF
this is not HLSL
#endif
float4 CoverVS(uint id : SV_VertexID) : SV_Position
{
    return float4(id == 1 ? 3.0 : -1.0, id == 2 ? -3.0 : 1.0, 0.5, 1.0);
}
float4 ColourPS() : SV_Target
{
    float4 c = Colour;
#ifdef NORMAL_MAPPING
    c.r = 0.5;
#endif
#ifdef EXTRA_A
    c.g = 0.25;
#endif
#ifdef NUM_MULTI_VIEWPORTS
    c.b = NUM_MULTI_VIEWPORTS;
#endif
    return c;
}
#define PASS pass P0 { SetVertexShader(CompileShader(vs_5_0, CoverVS())); \
                    SetPixelShader(CompileShader(ps_5_0, ColourPS())); }
technique11 ColorNormal { PASS }
technique11 CaptureTriangleOctreeGeometry { PASS }
#ifdef WITH_ALPHA
technique11 Alpha { PASS }
#endif
)";

constexpr uint32_t kSmallExtraA = 1u << 0;
constexpr uint32_t kSmallWithAlpha = 1u << 2;
constexpr uint32_t kSmallBroken = 1u << 11; // a feature bit

Fwd::Shader* NewSmallUberShader()
{
    auto* shader = new Fwd::Shader(kSmallUberSource, static_cast<uint32_t>(std::strlen(kSmallUberSource)));
    shader->SetExtraDefineNames({"EXTRA_A", "EXTRA_B", "WITH_ALPHA"});
    return shader;
}

Fwd::ShaderVariantKey VariantKey(uint32_t features, uint32_t extra = 0, uint32_t viewports = 0,
                                 const char* defines = "")
{
    Fwd::ShaderVariantKey key;
    key.m_featureMask = features;
    key.m_extraDefineMask = extra;
    key.m_viewportCount = viewports;
    key.m_defines = defines;
    return key;
}

std::vector<uint8_t> StreamBytes(Core::MemStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// A reading stream over a copy of the bytes (kept alive by the caller's vector).
void ReadOver(Core::MemStream& stream, std::vector<uint8_t>& bytes)
{
    stream.Attach(bytes.data(), bytes.size(), 0);
}

void PutWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The defines of a key as "NAME=value" texts.
std::vector<std::string> DefinesOf(const Fwd::Shader& shader, const Fwd::ShaderVariantKey& key)
{
    Fwd::ShaderVariantDefines defines;
    const uint32_t count = shader.BuildVariantDefines(key, defines);
    std::vector<std::string> texts;
    EXPECT_GE(count, 1u);
    EXPECT_EQ(defines.m_names[count - 1], nullptr);
    for (uint32_t i = 0; i + 1 < count; ++i)
        texts.push_back(std::string(defines.m_names[i]) + "=" + defines.m_values[i]);
    return texts;
}

class ShaderTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_shader = NewSmallUberShader();
    }
    void TearDown() override
    {
        if (m_shader)
            m_shader->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    Fwd::Shader* m_shader = nullptr;
};

} // namespace

// ---- tables and keys (no GPU) -------------------------------------------------------------

TEST(ShaderTablesTest, FeatureDefinesAndTechniqueNames)
{
    EXPECT_STREQ(Fwd::GetUberShaderFeatureDefine(1u << 0), "RENDER_TO_VOXELS_ENABLED");
    EXPECT_STREQ(Fwd::GetUberShaderFeatureDefine(1u << 10), "MAPPING_ENABLED");
    EXPECT_STREQ(Fwd::GetUberShaderFeatureDefine(1u << 31), "UV_CROP_ENABLED");
    for (uint32_t notABit : {0u, 3u, 0x81u, 0xFFFFFFFFu})
        EXPECT_STREQ(Fwd::GetUberShaderFeatureDefine(notABit), "") << notABit;
    EXPECT_STREQ(Fwd::GetUberShaderPassTechniqueName(0), "ColorNormal");
    EXPECT_STREQ(Fwd::GetUberShaderPassTechniqueName(5), "RenderToVolume");
    EXPECT_STREQ(Fwd::GetUberShaderPassTechniqueName(27), "ShadeAlphaBuffer");
    EXPECT_STREQ(Fwd::GetUberShaderPassTechniqueName(26), "");
    EXPECT_STREQ(Fwd::GetUberShaderPassTechniqueName(28), "");

    const struct {
        int32_t pass;
        uint32_t slot;
    } cases[] = {{0, 0},   {1, 1},   {2, 0},   {3, 2},   {4, 12},  {5, 0},   {-1, 0},  {-5, 3},  {-6, 0},
                 {-7, 4},  {-8, 6},  {-12, 10}, {-13, 0}, {-14, 10}, {-15, 11}, {-16, 0}, {-18, 13}, {-25, 20},
                 {-27, 22}, {-30, 25}, {-31, 0}, {-32, 27}, {-33, 0}, {16, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Fwd::ShaderVariant::GetSlotForPass(c.pass), c.slot) << "pass " << c.pass;
}

TEST(ShaderTablesTest, FeatureMaskFromTheContextAndArguments)
{
    Fwd::RenderContext context;
    Fwd::RenderManager manager;
    const auto mask = [&](int32_t instancing, int32_t normalMapKind = 0) {
        return Fwd::Shader::BuildFeatureMask(context, &manager, false, false, normalMapKind, 0, instancing, false,
                                             false, false, false, false, false);
    };
    const uint32_t mapping = Fwd::kShaderFeatureMappingEnabled | Fwd::kShaderFeatureMappingPerPixel;

    // The default mapping sets neither mapping bit, even with per-pixel mapping.
    context.m_material.m_mappingSourceChannel = 2;
    context.m_material.m_mappingType = 0;
    context.m_material.m_mappingPerPixel = 1;
    EXPECT_EQ(mask(0) & mapping, 0u);
    context.m_material.m_mappingType = 1;
    EXPECT_EQ(mask(0) & mapping, mapping);
    context.m_material.m_mappingPerPixel = 0;
    EXPECT_EQ(mask(0) & mapping, Fwd::kShaderFeatureMappingEnabled);
    context.m_material.m_mappingType = 0;
    context.m_material.m_mappingSourceChannel = 0;
    EXPECT_EQ(mask(0) & mapping, Fwd::kShaderFeatureMappingEnabled);
    context.m_material.m_mappingSourceChannel = 2;

    const uint32_t instanced = Fwd::kShaderFeatureInstancedColour | Fwd::kShaderFeatureInstancedTransform;
    EXPECT_EQ(mask(-1) & instanced, instanced);
    EXPECT_EQ(mask(1) & instanced, Fwd::kShaderFeatureInstancedTransform);
    EXPECT_EQ(mask(0) & instanced, 0u);
    EXPECT_EQ(mask(0, 1) & (Fwd::kShaderFeatureNormalMapping | Fwd::kShaderFeatureObjectSpaceNormalMaps),
              Fwd::kShaderFeatureNormalMapping);
    EXPECT_EQ(mask(0, 2) & (Fwd::kShaderFeatureNormalMapping | Fwd::kShaderFeatureObjectSpaceNormalMaps),
              Fwd::kShaderFeatureObjectSpaceNormalMaps);

    const uint32_t managerBits = Fwd::kShaderFeatureViewportShadingMode | Fwd::kShaderFeatureLinearSpaceLighting |
                                 Fwd::kShaderFeatureMotionBlur;
    EXPECT_EQ(mask(0) & managerBits, 0u);
    manager.m_viewportShadingMode = 2;
    manager.m_linearSpaceLighting = 1;
    manager.m_motionVectors = 1;
    EXPECT_EQ(mask(0) & managerBits, managerBits);
    EXPECT_EQ(Fwd::Shader::BuildFeatureMask(context, nullptr, true, true, 0, 1, 0, true, true, true, true, true, true) &
                  ~managerBits,
              Fwd::kShaderFeatureFertilizer | Fwd::kShaderFeatureLighting | Fwd::kShaderFeatureAlphaDither |
                  Fwd::kShaderFeatureTessellation | Fwd::kShaderFeatureSpecularMap | Fwd::kShaderFeatureDiffuseMap |
                  Fwd::kShaderFeatureDisplacementMapping | Fwd::kShaderFeatureRoughnessTexture |
                  Fwd::kShaderFeatureRenderToVoxels);
}

TEST(ShaderTablesTest, VariantDefinesOfAKey)
{
    Fwd::Shader* shader = NewSmallUberShader();
    using V = std::vector<std::string>;
    EXPECT_EQ(DefinesOf(*shader, VariantKey(0)), V{});
    EXPECT_EQ(DefinesOf(*shader, VariantKey(0x81)), (V{"RENDER_TO_VOXELS_ENABLED=1", "NORMAL_MAPPING=1"}));
    // Bit 5 of the extra mask names nothing on a shader with 3 extra names.
    EXPECT_EQ(DefinesOf(*shader, VariantKey(0, 1u << 5)), V{});
    EXPECT_EQ(DefinesOf(*shader, VariantKey(0, kSmallExtraA | kSmallWithAlpha | (1u << 31))),
              (V{"EXTRA_A=1", "WITH_ALPHA=1"}));
    EXPECT_EQ(DefinesOf(*shader, VariantKey(0, 0, 4)), V{"NUM_MULTI_VIEWPORTS=4"});
    // Counts past 15 (from a file) are formatted, never looked up.
    EXPECT_EQ(DefinesOf(*shader, VariantKey(0, 0, 300)), V{"NUM_MULTI_VIEWPORTS=300"});
    EXPECT_EQ(DefinesOf(*shader, VariantKey(0xFFFFFFFFu, 0xFFFFFFFFu, 1)).size(), 32u + 1u + 3u);
    shader->Release();
}

// ---- variants -----------------------------------------------------------------------------

TEST_F(ShaderTest, PassesSelectTheTechniquesOfTheTable)
{
    Fwd::ShaderVariant* plain = m_shader->FindOrCreateVariant(VariantKey(0));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->m_effect, nullptr);
    D3D11::ShaderTechnique* colour = plain->m_effect->GetTechniqueByName("ColorNormal");
    D3D11::ShaderTechnique* capture = plain->m_effect->GetTechniqueByName("CaptureTriangleOctreeGeometry");
    ASSERT_TRUE(colour && capture);
    EXPECT_EQ(Fwd::ShaderVariant::GetTechniqueForPass(plain, 1), colour); // no "Alpha"
    EXPECT_EQ(Fwd::ShaderVariant::GetTechniqueForPass(plain, -6), colour);
    EXPECT_EQ(Fwd::ShaderVariant::GetTechniqueForPass(plain, -14), capture);
    EXPECT_EQ(Fwd::ShaderVariant::GetTechniqueForPass(plain, -12), capture);
    EXPECT_EQ(Fwd::ShaderVariant::GetTechniqueForPass(plain, 3), nullptr); // no "Shadow"
    EXPECT_EQ(Fwd::ShaderVariant::GetTechniqueForPass(nullptr, 0), nullptr);

    Fwd::ShaderVariant* alpha = m_shader->FindOrCreateVariant(VariantKey(0, kSmallWithAlpha));
    ASSERT_TRUE(alpha && alpha->m_effect);
    EXPECT_EQ(Fwd::ShaderVariant::GetTechniqueForPass(alpha, 1), alpha->m_effect->GetTechniqueByName("Alpha"));
    EXPECT_EQ(alpha->m_techniques[26], nullptr);
}

TEST_F(ShaderTest, EqualKeysShareAVariantAndFailuresKeepNothing)
{
    {
        T::LogCapture log;
        Fwd::ShaderVariant* a = m_shader->FindOrCreateVariant(VariantKey(0x80, kSmallExtraA));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(log.Contains("Creating shader"));
        log.Clear();
        EXPECT_EQ(m_shader->FindOrCreateVariant(VariantKey(0x80, kSmallExtraA)), a);
        EXPECT_FALSE(log.Contains("Creating shader"));
        Fwd::ShaderVariant* b = m_shader->FindOrCreateVariant(VariantKey(0x80, 0));
        EXPECT_NE(b, nullptr);
        EXPECT_NE(b, a);
        Fwd::ShaderVariant* c = m_shader->FindOrCreateVariant(VariantKey(0x80, kSmallExtraA, 0, "x"));
        EXPECT_NE(c, a);
        EXPECT_EQ(m_shader->GetVariantCount(), 3u);
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        T::LogCapture log;
        EXPECT_EQ(m_shader->FindOrCreateVariant(VariantKey(kSmallBroken)), nullptr) << attempt;
        EXPECT_TRUE(log.Contains("Creating shader")) << attempt;
        EXPECT_TRUE(log.Contains("shader error")) << attempt;
        EXPECT_EQ(m_shader->GetVariantCount(), 3u);
    }
    m_shader->ReleaseVariants();
    EXPECT_EQ(m_shader->GetVariantCount(), 0u);
}

TEST_F(ShaderTest, QueuedCompilesAreCollectedInStartOrderAndFailuresRetry)
{
    {
        // The failed compile reports on its worker, which may finish before the wait: the
        // capture starts before the first queued compile.
        T::LogCapture log;
        m_shader->QueueVariantCompile(VariantKey(0x80));
        m_shader->QueueVariantCompile(VariantKey(kSmallBroken));
        m_shader->QueueVariantCompile(VariantKey(0x80)); // already queued
        m_shader->QueueVariantCompile(VariantKey(0x1));
        m_shader->WaitForCompileThreads();
        EXPECT_TRUE(log.Contains("shader error"));
    }
    ASSERT_EQ(m_shader->GetVariantCount(), 2u);
    EXPECT_EQ(m_shader->GetVariant(0)->m_key, VariantKey(0x80));
    EXPECT_EQ(m_shader->GetVariant(1)->m_key, VariantKey(0x1));
    EXPECT_NE(m_shader->GetVariant(0)->m_techniques[0], nullptr);
    // Present keys are not queued again; the failed one is.
    T::LogCapture log;
    m_shader->QueueVariantCompile(VariantKey(0x80));
    EXPECT_FALSE(log.Contains("Creating shader"));
    m_shader->QueueVariantCompile(VariantKey(kSmallBroken));
    EXPECT_TRUE(log.Contains("Creating shader"));
    m_shader->WaitForCompileThreads();
    EXPECT_EQ(m_shader->GetVariantCount(), 2u);
}

// ---- compiled-variant file ----------------------------------------------------------------

TEST_F(ShaderTest, CompiledVariantFileRoundTripsAndSkipsPresentKeys)
{
    ASSERT_NE(m_shader->FindOrCreateVariant(VariantKey(0x80, kSmallExtraA, 3, "line one\nline two")), nullptr);
    ASSERT_NE(m_shader->FindOrCreateVariant(VariantKey(0, kSmallWithAlpha)), nullptr);
    Core::MemStream out;
    ASSERT_TRUE(m_shader->SaveCompiledVariants(&out));
    std::vector<uint8_t> file = StreamBytes(out);
    ASSERT_GE(file.size(), 16u);
    EXPECT_EQ(std::memcmp(file.data(), "\x37\x13\x37\x13\x02\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00", 16), 0);

    Fwd::Shader* fresh = NewSmallUberShader();
    Core::MemStream in;
    ReadOver(in, file);
    EXPECT_TRUE(fresh->LoadCompiledVariants(&in));
    ASSERT_EQ(fresh->GetVariantCount(), 2u);
    EXPECT_EQ(fresh->GetVariant(0)->m_key, VariantKey(0x80, kSmallExtraA, 3, "line one\nline two"));
    EXPECT_EQ(fresh->GetVariant(1)->m_key, VariantKey(0, kSmallWithAlpha));
    EXPECT_NE(fresh->GetVariant(1)->m_techniques[1], nullptr); // "Alpha"

    ReadOver(in, file);
    EXPECT_TRUE(fresh->LoadCompiledVariants(&in));
    EXPECT_EQ(fresh->GetVariantCount(), 2u);
    fresh->Release();
}

TEST_F(ShaderTest, CompiledVariantFilesOfOtherFormsAndDamage)
{
    Fwd::ShaderVariant* variant = m_shader->FindOrCreateVariant(VariantKey(0x80));
    ASSERT_TRUE(variant && variant->m_effect && variant->m_effect->GetCompiledBytes());
    const D3D11::ShaderBlob* blob = variant->m_effect->GetCompiledBytes();
    const auto* effectBytes = static_cast<const uint8_t*>(blob->GetBufferPointer());
    const uint32_t effectSize = static_cast<uint32_t>(blob->GetBufferSize());

    // Version 1: no viewport fields.
    std::vector<uint8_t> v1;
    for (uint32_t word : {0x13371337u, 1u, 2u, 0u})
        PutWord(v1, word);
    PutWord(v1, 0x40);
    PutWord(v1, 2);
    v1.push_back('a');
    v1.push_back('\r');
    v1.push_back('\n');
    v1.push_back(0);
    PutWord(v1, 5);
    v1.insert(v1.end(), {'j', 'u', 'n', 'k', '!'}); // bytes that make no effect
    PutWord(v1, 0x80);
    PutWord(v1, 0);
    v1.push_back(0);
    PutWord(v1, effectSize);
    v1.insert(v1.end(), effectBytes, effectBytes + effectSize);
    {
        Fwd::Shader* fresh = NewSmallUberShader();
        T::LogCapture log;
        Core::MemStream in;
        ReadOver(in, v1);
        EXPECT_TRUE(fresh->LoadCompiledVariants(&in));
        EXPECT_TRUE(log.Contains("shader error"));
        ASSERT_EQ(fresh->GetVariantCount(), 1u);
        EXPECT_EQ(fresh->GetVariant(0)->m_key, VariantKey(0x80));
        EXPECT_NE(fresh->GetVariant(0)->m_techniques[0], nullptr);
        fresh->Release();
    }

    // Another magic: refused.
    std::vector<uint8_t> other = v1;
    other[0] = 0x38;
    {
        Fwd::Shader* fresh = NewSmallUberShader();
        Core::MemStream in;
        ReadOver(in, other);
        EXPECT_FALSE(fresh->LoadCompiledVariants(&in));
        EXPECT_EQ(fresh->GetVariantCount(), 0u);
        fresh->Release();
    }

    // A file cut inside its second variant keeps the first; so does a size past the end.
    ASSERT_NE(m_shader->FindOrCreateVariant(VariantKey(0x1)), nullptr);
    Core::MemStream out;
    ASSERT_TRUE(m_shader->SaveCompiledVariants(&out));
    std::vector<uint8_t> full = StreamBytes(out);
    std::vector<uint8_t> cut(full.begin(), full.end() - effectSize / 2);
    std::vector<uint8_t> oversized = full;
    // The second variant's size field: after the header, the first variant (three words, an
    // empty text, its size and bytes) and the second's three words and empty text.
    const size_t secondSize = 16 + 12 + 1 + 4 + effectSize + 12 + 1;
    oversized[secondSize + 3] = 0x7F;
    for (std::vector<uint8_t>* damaged : {&cut, &oversized}) {
        Fwd::Shader* fresh = NewSmallUberShader();
        Core::MemStream in;
        ReadOver(in, *damaged);
        EXPECT_FALSE(fresh->LoadCompiledVariants(&in));
        ASSERT_EQ(fresh->GetVariantCount(), 1u);
        EXPECT_EQ(fresh->GetVariant(0)->m_key, VariantKey(0x80));
        fresh->Release();
    }
}

// ---- saved-variant stream -----------------------------------------------------------------

TEST_F(ShaderTest, SavedVariantStreamRoundTripsAndKeepsFailedEntriesEmpty)
{
    m_shader->AddSavedVariant(VariantKey(0x10, 1, 2, "abc"), kSmallUberSource);
    m_shader->AddSavedVariant(VariantKey(0x20, 0, 0, "sixteen chars!!!"), kSmallUberSource); // too long for the record
    m_shader->AddSavedVariant(VariantKey(0x30), "this is not HLSL");
    m_shader->AddSavedVariant(VariantKey(0x40), "");
    Core::MemStream out;
    {
        T::LogCapture log;
        m_shader->SaveVariants(&out);
        const std::vector<T::LogRecord> records = log.Records();
        ASSERT_EQ(records.size(), 1u) << records.back().text;
        EXPECT_EQ(records[0].level, 1);
    }
    std::vector<uint8_t> stream = StreamBytes(out);
    ASSERT_GE(stream.size(), 4u + 56u);
    EXPECT_EQ(stream[0], 3u); // the long entry is left out of the count and the stream
    EXPECT_EQ(stream[4 + 32], 3u); // text length
    EXPECT_EQ(stream[4 + 40], 15u); // capacity

    T::LogCapture log;
    Core::MemStream in;
    ReadOver(in, stream);
    const auto sourceLength = static_cast<uint32_t>(std::strlen(kSmallUberSource));
    Fwd::Shader* loaded = Fwd::Shader::ShaderFromCompiled(kSmallUberSource, sourceLength, &in);
    EXPECT_TRUE(log.Contains("shader error"));
    ASSERT_EQ(loaded->GetVariantCount(), 2u); // the empty entry is skipped
    const Fwd::ShaderVariant* good = loaded->GetVariant(0);
    const Fwd::ShaderVariant* failed = loaded->GetVariant(1);
    EXPECT_EQ(good->m_key, VariantKey(0x10, 1, 2, "abc"));
    EXPECT_NE(Fwd::ShaderVariant::GetTechniqueForPass(good, 0), nullptr);
    EXPECT_EQ(failed->m_key, VariantKey(0x30));
    EXPECT_EQ(failed->m_effect, nullptr);
    EXPECT_EQ(Fwd::ShaderVariant::GetTechniqueForPass(failed, 0), nullptr);
    // The failed key is found and not rebuilt.
    log.Clear();
    EXPECT_EQ(loaded->FindOrCreateVariant(VariantKey(0x30)), failed);
    EXPECT_FALSE(log.Contains("Creating shader"));
    loaded->Release();

    // Damaged streams: length and capacity fields are not followed; a size past the end
    // stops the load.
    std::vector<uint8_t> damaged = stream;
    damaged[4 + 32] = 0xFF;
    damaged[4 + 40] = 0xFF;
    damaged[4 + 48 + 3] = 0x7F;
    ReadOver(in, damaged);
    loaded = Fwd::Shader::ShaderFromCompiled(kSmallUberSource, sourceLength, &in);
    EXPECT_EQ(loaded->GetVariantCount(), 0u);
    loaded->Release();
}

// ---- variant list and the object uber-shader --------------------------------------------------

TEST_F(ShaderTest, VariantListIsWrittenAndPrecompiled)
{
    EXPECT_EQ(Fwd::DefaultShaderInstance::WriteVariantList(nullptr), "version_001 ");
    ASSERT_NE(m_shader->FindOrCreateVariant(VariantKey(0x40, 0)), nullptr);
    ASSERT_NE(m_shader->FindOrCreateVariant(VariantKey(0x81, 3)), nullptr);
    const std::string list = Fwd::DefaultShaderInstance::WriteVariantList(m_shader);
    EXPECT_EQ(list, "version_001 40_0 81_3 ");

    Fwd::Shader* fresh = NewSmallUberShader();
    for (const char* expected : {"Precompiled 2 shaders.", "Precompiled 0 shaders."}) {
        T::LogCapture log;
        Fwd::DefaultShaderInstance::PrecompileVariantList(fresh, list.c_str());
        EXPECT_TRUE(log.Contains(expected)) << expected;
    }
    ASSERT_EQ(fresh->GetVariantCount(), 2u);
    EXPECT_EQ(fresh->GetVariant(0)->m_key, VariantKey(0x40, 0));
    EXPECT_EQ(fresh->GetVariant(1)->m_key, VariantKey(0x81, 3));

    // Version tokens of any case are skipped; tokens without an underscore too; a part
    // without a leading hex digit reads 0.
    T::LogCapture log;
    Fwd::DefaultShaderInstance::PrecompileVariantList(fresh, "  VERSION_7   zz_10 40 Version_1 1_0x ");
    EXPECT_TRUE(log.Contains("Precompiled 2 shaders."));
    ASSERT_EQ(fresh->GetVariantCount(), 4u);
    EXPECT_EQ(fresh->GetVariant(2)->m_key, VariantKey(0, 0x10));
    EXPECT_EQ(fresh->GetVariant(3)->m_key, VariantKey(1, 0));
    fresh->Release();
}

TEST(ObjectUberShaderTest, AcquireReleaseAcquireMakesANewInstanceWithTheCacheSwitchSet)
{
    Fwd::Shader* first = nullptr;
    Fwd::Shader* second = nullptr;
    Fwd::AcquireObjectUberShader(first);
    Fwd::AcquireObjectUberShader(second);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetUseCache(), 1u);
    EXPECT_EQ(first->GetRefCount(), 2u);
    EXPECT_NE(first->GetSource().find("technique11 ColorNormal"), std::string::npos);
    EXPECT_NE(Fwd::Shader::GetSharedCache(), nullptr);
    first->AddSavedVariant(VariantKey(1), "marker");
    Fwd::ReleaseObjectUberShader(second);
    EXPECT_EQ(second, nullptr);
    Fwd::ReleaseObjectUberShader(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(Fwd::Shader::GetSharedCache(), nullptr);

    Fwd::AcquireObjectUberShader(first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetUseCache(), 1u);
    EXPECT_TRUE(first->GetSavedVariants().empty()); // a new instance
    EXPECT_EQ(first->GetRefCount(), 1u);
    Fwd::ReleaseObjectUberShader(first);
    Fwd::ReleaseObjectUberShader(first); // an empty holder does nothing
}

TEST_F(ShaderTest, DamagedCacheFilesAreCompiledAgainOnBothPaths)
{
    const std::string folder = testing::TempDir() + "uber_cache_" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    m_device->SetShaderCacheFolder(folder);
    m_shader->SetUseCache(1);
    ASSERT_NE(m_shader->FindOrCreateVariant(VariantKey(0x80)), nullptr);
    m_shader->QueueVariantCompile(VariantKey(0x1));
    m_shader->WaitForCompileThreads();
    ASSERT_EQ(m_shader->GetVariantCount(), 2u);
    m_shader->Release(); // the last holder of the shared cache: its entries go
    m_shader = nullptr;
    ASSERT_EQ(Fwd::Shader::GetSharedCache(), nullptr);

    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << "damaged";
        ++files;
    }
    EXPECT_EQ(files, 2u);

    m_shader = NewSmallUberShader();
    m_shader->SetUseCache(1);
    Fwd::ShaderVariant* direct = m_shader->FindOrCreateVariant(VariantKey(0x80));
    ASSERT_NE(direct, nullptr);
    EXPECT_NE(direct->m_techniques[0], nullptr);
    m_shader->QueueVariantCompile(VariantKey(0x1));
    m_shader->WaitForCompileThreads();
    ASSERT_EQ(m_shader->GetVariantCount(), 2u);
    EXPECT_NE(m_shader->GetVariant(1)->m_techniques[0], nullptr);
    m_device->SetShaderCacheFolder("");
    std::filesystem::remove_all(folder);
}
