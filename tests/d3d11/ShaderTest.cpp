// Effect shader wrapper: preprocessing with the built-in macros, creation, lookups, pass
// apply and unbinding, the frame-end clearing of view parameters, the typed setters read
// back from the GPU, and the input-layout cache.
#include "D3D11Fixture.h"

#include "Core/Math/Curve.h"
#include "Core/Math/Vector.h"
#include "d3d11/InputLayout.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "platform/fx/Effect.h"
#include "platform/fx/EffectCompiler.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/View.h"
#include "tests/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Orvane::Test {

namespace {

constexpr uint32_t kFormatR32G32B32Float = 6;
constexpr uint32_t kFormatR32G32Float = 16;
constexpr uint32_t kShaderFormatR8G8B8A8Unorm = 28;

// Copies its variables into Output so the setters can be read back.
const char* const kEffect = R"(
int4 I4;
float4 F4;
int IV;
float Curve[16];
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
Texture2D Tex;
RWStructuredBuffer<uint4> Output : register(u0);

[numthreads(1, 1, 1)]
void CopyCS()
{
    Output[0] = asuint(I4);
    Output[1] = asuint(F4);
    Output[2] = uint4(asuint(IV), 0, 0, 0);
    for (int i = 0; i < 4; ++i)
        Output[3 + i] = asuint(float4(Curve[4 * i], Curve[4 * i + 1], Curve[4 * i + 2], Curve[4 * i + 3]));
}

struct VSIn {
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

float4 QuadVS(VSIn v) : SV_Position
{
    return float4(v.pos + float3(v.uv, 0), 1);
}

float4 QuadPS() : SV_Target
{
    return F4 + Tex.Load(int3(0, 0, 0));
}

technique11 Copy { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyCS())); } }
technique11 RenderQuad {
    pass P0 { SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, QuadPS())); }
    pass P1 { SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, QuadPS())); }
}
)";

// A device whose feature level and multisample count a test chooses.
class LevelDevice : public D3D11::RenderDevice {
public:
    void SetLevel(uint32_t level) { m_featureLevel = level; }
    void SetSamples(int32_t samples) { m_settings.multisample = samples; }
};

class ShaderTest : public D3D11Test {
protected:
    void SetUp() override
    {
        D3D11Test::SetUp();
        // Replace the fixture's device with one whose level can be chosen.
        delete m_device;
        m_level = new LevelDevice();
        m_device = m_level;
        ASSERT_TRUE(m_device->AdoptHostDevice(Dev(), Ctx()));
    }

    // An empty shader released by the fixture.
    D3D11::Shader& New()
    {
        m_shaders.push_back(new D3D11::Shader());
        return *m_shaders.back();
    }

    // A created shader of the test effect.
    D3D11::Shader* MakeEffect(const char* source = kEffect)
    {
        auto* shader = new D3D11::Shader();
        m_shaders.push_back(shader);
        EXPECT_TRUE(shader->CreateFromSource("test.fx", source, std::strlen(source), nullptr, nullptr, 0))
            << shader->GetErrorText();
        return shader;
    }

    void TearDown() override
    {
        for (D3D11::Shader* shader : m_shaders)
            shader->Release();
        m_shaders.clear();
        D3D11Test::TearDown();
    }

    // Runs the copy technique into a fresh output buffer and answers its words.
    std::vector<uint32_t> RunCopy(D3D11::Shader* shader)
    {
        auto* output = new D3D11::StructuredBuffer();
        std::vector<uint8_t> zeros(16 * 8, 0);
        EXPECT_TRUE(output->Create(8, 16, false, true, zeros.data()));
        shader->GetParameterByName("Output")->SetUnorderedAccessView(output->GetUAV());
        EXPECT_TRUE(shader->SelectTechnique(shader->GetTechniqueByName("Copy")));
        EXPECT_EQ(shader->GetNumPasses(), 1u);
        EXPECT_TRUE(shader->ApplyPass(0));
        Ctx()->Dispatch(1, 1, 1);
        shader->EndPass();
        shader->End();
        shader->OnEndFrame();
        const std::vector<uint8_t> bytes = ReadSubresource(output->GetBuffer(), 0);
        output->Release();
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    LevelDevice* m_level = nullptr;
    std::vector<D3D11::Shader*> m_shaders;
};

float AsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace

TEST_F(ShaderTest, EmptySourceIsRefusedWithItsAssertions)
{
    D3D11::Shader& shader = New();
    {
        LogCapture cap;
        EXPECT_FALSE(shader.Preprocess("x.fx", nullptr, 0, nullptr, nullptr));
        EXPECT_EQ(shader.GetErrorText(), "invalid data");
        const auto records = cap.Records();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].expression, "data != 0");
        EXPECT_EQ(records[0].text, "invalid data");
        EXPECT_EQ(records[1].expression, "dataSize > 0");
        EXPECT_EQ(records[1].text, "invalid dataSize");
    }
    {
        LogCapture cap;
        EXPECT_FALSE(shader.Preprocess("x.fx", "float a;", 0, nullptr, nullptr));
        EXPECT_EQ(shader.GetErrorText(), "invalid data");
        ASSERT_EQ(cap.Records().size(), 1u);
        EXPECT_EQ(cap.Records()[0].text, "invalid dataSize");
    }
}

TEST_F(ShaderTest, LineDirectivesAreStripped)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a\n#line 1 \"x\"\nb\n", "a\nb\n"},
        {"#LINE 2\n#LiNe 3\nc", "c"},
        {"#line\nd\n", "#line\nd\n"},       // no blank after the word
        {"#line2\n", "#line2\n"},
        {"x #line 4\n", "x #line 4\n"},     // further in the line
        {"#line 5", ""},                    // last line without a line feed
        {std::string("e\0#line 6\nf", 11), std::string("e\0f", 3)}, // a zero byte ends a line
    };
    for (const Case& c : cases)
        EXPECT_EQ(D3D11::Shader::StripLineDirectives(c.in), c.out) << c.in;
}

TEST_F(ShaderTest, BuiltInMacrosFollowTheCallersAtEachFeatureLevel)
{
    const char* source = "CALLER CS50_ENABLED WARPSIZE NUM_MSAA_SAMPLES\n#ifndef CS50_ENABLED\nNO_CS50\n#endif\n";
    std::vector<std::string> names, values;
    for (int i = 0; i < 300; ++i) { // more than the old fixed table held
        names.push_back("M" + std::to_string(i));
        values.push_back(std::to_string(i));
    }
    std::vector<D3D11::ShaderMacro> macros;
    macros.push_back({"CALLER", "caller_value"});
    for (size_t i = 0; i < names.size(); ++i)
        macros.push_back({names[i].c_str(), values[i].c_str()});
    macros.push_back({nullptr, nullptr});

    m_level->SetSamples(4);
    {
        D3D11::Shader& shader = New();
        ASSERT_TRUE(shader.Preprocess("m.fx", source, std::strlen(source), nullptr, macros.data()));
        const std::string& out = shader.GetPreprocessed();
        EXPECT_NE(out.find("caller_value 1 64 4"), std::string::npos) << out;
        EXPECT_EQ(out.find("NO_CS50"), std::string::npos);
        EXPECT_EQ(shader.GetSource(), source);
    }
    m_level->SetLevel(0xA100);
    m_level->SetSamples(1);
    {
        D3D11::Shader& shader = New();
        ASSERT_TRUE(shader.Preprocess("m.fx", source, std::strlen(source), nullptr, macros.data()));
        const std::string& out = shader.GetPreprocessed();
        EXPECT_NE(out.find("caller_value CS50_ENABLED 64 1"), std::string::npos) << out;
        EXPECT_NE(out.find("NO_CS50"), std::string::npos);
    }
}

TEST_F(ShaderTest, PreprocessAndCompileFailuresKeepTheirTexts)
{
    D3D11::Shader& shader = New();
    const char* bad = "#error stop here\n";
    {
        LogCapture cap;
        EXPECT_FALSE(shader.Preprocess("bad.fx", bad, std::strlen(bad), nullptr, nullptr));
        EXPECT_EQ(shader.GetErrorText().rfind("Shader.Preprocess: \n", 0), 0u) << shader.GetErrorText();
        EXPECT_TRUE(cap.Contains("Shader.Preprocess: \n"));
    }
    const char* broken = "technique11 T { pass P { SetComputeShader(CompileShader(cs_5_0, Missing())); } }";
    {
        LogCapture cap;
        EXPECT_FALSE(shader.CompileAndCreate("broken.fx", broken, std::strlen(broken), 0));
        EXPECT_EQ(shader.GetErrorText().rfind("Shader.Create: \n", 0), 0u) << shader.GetErrorText();
        EXPECT_EQ(shader.Compile("broken.fx", broken, std::strlen(broken)), nullptr);
    }
    EXPECT_EQ(shader.GetEffect(), nullptr);

    // Compile answers container bytes and creates nothing.
    auto blob = shader.Compile("good.fx", kEffect, std::strlen(kEffect));
    ASSERT_NE(blob, nullptr);
    EXPECT_GT(blob->GetBufferSize(), 0u);
    EXPECT_EQ(shader.GetEffect(), nullptr);
}

TEST_F(ShaderTest, CompileRunsOnWorkerThreadsOneShaderEach)
{
    D3D11::Shader& a = New();
    D3D11::Shader& b = New();
    std::unique_ptr<D3D11::ShaderBlob> blobA, blobB;
    std::thread ta([&] { blobA = a.Compile("a.fx", kEffect, std::strlen(kEffect)); });
    std::thread tb([&] { blobB = b.Compile("b.fx", kEffect, std::strlen(kEffect)); });
    ta.join();
    tb.join();
    ASSERT_TRUE(blobA && blobB);
    // Created back on the main thread.
    EXPECT_TRUE(a.Create(blobA->GetBufferPointer(), blobA->GetBufferSize(), 0));
    EXPECT_TRUE(b.Create(blobB->GetBufferPointer(), blobB->GetBufferSize(), 0));
}

TEST_F(ShaderTest, CreateFromBytesFlagsAndRefusals)
{
    D3D11::Shader& compiler = New();
    auto blob = compiler.Compile("good.fx", kEffect, std::strlen(kEffect));
    ASSERT_NE(blob, nullptr);

    for (uint32_t flags : {0u, 0xC000u}) {
        D3D11::Shader& shader = New();
        ASSERT_TRUE(shader.Create(blob->GetBufferPointer(), blob->GetBufferSize(), flags));
        EXPECT_EQ(shader.GetNumTechniques(), 2u);
        EXPECT_EQ(shader.GetSelectedTechnique(), shader.GetTechniqueByIndex(0));
        EXPECT_STREQ(shader.GetSelectedTechnique()->GetName(), "Copy");
        ASSERT_NE(shader.GetCompiledBytes(), nullptr);
        EXPECT_EQ(shader.GetCompiledBytes()->GetBufferSize(), blob->GetBufferSize());
        LogCapture cap;
        EXPECT_FALSE(shader.Create(blob->GetBufferPointer(), blob->GetBufferSize(), flags));
        EXPECT_FALSE(shader.CompileAndCreate("again.fx", kEffect, std::strlen(kEffect), 0));
        EXPECT_FALSE(shader.Preprocess("again.fx", kEffect, std::strlen(kEffect), nullptr, nullptr));
        ASSERT_EQ(cap.Records().size(), 3u);
        for (const LogRecord& r : cap.Records()) {
            EXPECT_EQ(r.text, "Shader.Create: already created");
            EXPECT_EQ(r.level, 2);
        }
    }

    D3D11::Shader& foreign = New();
    const char garbage[] = "DXBC not ours at all";
    LogCapture cap;
    EXPECT_FALSE(foreign.Create(garbage, sizeof(garbage), 0));
    EXPECT_TRUE(cap.Contains("Shader::Create failed."));
    EXPECT_EQ(foreign.GetEffect(), nullptr);
}

TEST_F(ShaderTest, ShaderRegistersWithTheDeviceForItsLife)
{
    const size_t before = ListenerCount();
    auto* shader = new D3D11::Shader();
    EXPECT_EQ(ListenerCount(), before + 1);
    shader->Release();
    EXPECT_EQ(ListenerCount(), before);
}

TEST_F(ShaderTest, LookupsByNameSemanticAndIndex)
{
    D3D11::Shader* shader = MakeEffect();
    ASSERT_NE(shader->GetEffect(), nullptr);
    D3D11::ShaderParam* wvp = shader->GetParameterBySemantic("worldviewprojection");
    ASSERT_NE(wvp, nullptr);
    EXPECT_STREQ(wvp->GetName(), "WorldViewProjection");
    EXPECT_EQ(shader->GetParameterByName("worldVIEWprojection"), wvp);
    EXPECT_EQ(shader->GetParameterBySemantic("NOSUCH"), nullptr);
    EXPECT_EQ(shader->GetParameterByName("Nothing"), nullptr);

    EXPECT_NE(shader->GetTechniqueByName("RenderQuad"), nullptr);
    EXPECT_EQ(shader->GetTechniqueByName("renderquad"), nullptr);

    // Globals first, then the constant buffers.
    EXPECT_STREQ(shader->GetParameterByIndex(0)->GetName(), "I4");
    EXPECT_EQ(shader->GetParameterByIndex(shader->GetNumParameters() - 1)->GetVariable()->GetKind(),
              Fx::VariableKind::ConstantBuffer);

    LogCapture cap;
    EXPECT_EQ(shader->GetParameterByIndex(shader->GetNumParameters()), nullptr);
    EXPECT_EQ(shader->GetTechniqueByIndex(2), nullptr);
    ASSERT_EQ(cap.Records().size(), 2u);
    EXPECT_EQ(cap.Records()[0].expression, "index < m_params.size()");
    EXPECT_EQ(cap.Records()[1].expression, "index < m_techniques.size()");
    EXPECT_EQ(cap.Records()[1].text, "index out of bounds");
}

TEST_F(ShaderTest, TechniqueSelectionAndPassChecks)
{
    D3D11::Shader* shader = MakeEffect();
    D3D11::ShaderTechnique* quad = shader->GetTechniqueByName("RenderQuad");
    ASSERT_NE(quad, nullptr);
    EXPECT_TRUE(shader->SelectTechnique(quad));
    EXPECT_EQ(shader->GetNumPasses(), 2u);
    ASSERT_EQ(quad->m_passes.GetCount(), 2u);
    EXPECT_NE(quad->m_passes.At(0)->inputSignature, nullptr);
    EXPECT_GT(quad->m_passes.At(0)->inputSignatureSize, 0u);
    {
        LogCapture cap;
        EXPECT_FALSE(shader->ApplyPass(2));
        ASSERT_EQ(cap.Records().size(), 1u);
        EXPECT_EQ(cap.Records()[0].text, "invalid pass index");
        EXPECT_EQ(cap.Records()[0].expression, "pass < m_selectedTechnique->GetDesc().Passes");
    }
    {
        LogCapture cap;
        EXPECT_FALSE(shader->SelectTechnique(nullptr));
        EXPECT_EQ(shader->GetNumPasses(), 0u);
        EXPECT_FALSE(shader->ApplyPass(0));
        EXPECT_TRUE(cap.Contains("invalid technique"));
    }
    D3D11::Shader& empty = New();
    LogCapture cap;
    EXPECT_EQ(empty.GetNumPasses(), 0u);
    empty.EndPass();
    empty.End();
    EXPECT_EQ(cap.Records().size(), 4u); // two for GetNumPasses, one each for EndPass and End
    EXPECT_TRUE(cap.Contains("invalid effect"));
}

TEST_F(ShaderTest, ZeroPassTechniqueHasNoPasses)
{
    const std::string source = std::string(kEffect) + "technique11 Nothing { }\n";
    D3D11::Shader* shader = MakeEffect(source.c_str());
    D3D11::ShaderTechnique* nothing = shader->GetTechniqueByName("Nothing");
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->m_passes.GetCount(), 0u);
    EXPECT_TRUE(shader->SelectTechnique(nothing));
    EXPECT_EQ(shader->GetNumPasses(), 0u);
}

TEST_F(ShaderTest, EndPassEmptiesTheComputeResourceSlots)
{
    D3D11::Shader* shader = MakeEffect();
    auto* texture = new D3D11::Texture();
    ASSERT_TRUE(texture->Create(4, 4, 1, kShaderFormatR8G8B8A8Unorm, false, nullptr, 0, 0, false, 0));
    Gpu::ShaderResourceView* view = texture->GetShaderView();
    Ctx()->CSSetShaderResources(0, 1, &view);
    Ctx()->CSSetShaderResources(127, 1, &view);
    Ctx()->PSSetShaderResources(3, 1, &view);
    shader->EndPass();
    Gpu::ShaderResourceView* got[128] = {};
    Ctx()->GetShaderResources(Gpu::ShaderStage::Compute, 0, 128, got);
    for (Gpu::ShaderResourceView*& v : got) {
        EXPECT_EQ(v, nullptr);
        Gpu::SafeRelease(v);
    }
    Gpu::ShaderResourceView* pixel = nullptr;
    Ctx()->GetShaderResources(Gpu::ShaderStage::Pixel, 3, 1, &pixel);
    EXPECT_EQ(pixel, view) << "other stages stay bound";
    Gpu::SafeRelease(pixel);
    Ctx()->ClearState();
    texture->Release();
}

// Each dispatch counts up in both outputs; an output whose slot EndPass emptied stops counting.
TEST_F(ShaderTest, EndPassEmptiesEightComputeUavSlotsOrOneBelow11_0)
{
    const char* source = R"(
RWStructuredBuffer<uint> A : register(u0);
RWStructuredBuffer<uint> B : register(u1);
[numthreads(1, 1, 1)]
void CountCS()
{
    uint old;
    InterlockedAdd(A[0], 1, old);
    InterlockedAdd(B[0], 1, old);
}
technique11 Count { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountCS())); } }
)";
    for (uint32_t level : {0xB000u, 0xA100u}) {
        m_level->SetLevel(level);
        D3D11::Shader* shader = MakeEffect(source);
        auto* a = new D3D11::StructuredBuffer();
        auto* b = new D3D11::StructuredBuffer();
        const uint32_t zero[4] = {};
        ASSERT_TRUE(a->Create(4, 4, false, true, zero));
        ASSERT_TRUE(b->Create(4, 4, false, true, zero));
        shader->GetParameterByName("A")->SetUnorderedAccessView(a->GetUAV());
        shader->GetParameterByName("B")->SetUnorderedAccessView(b->GetUAV());
        ASSERT_TRUE(shader->ApplyPass(0));
        Ctx()->Dispatch(1, 1, 1);
        shader->EndPass();
        Ctx()->Dispatch(1, 1, 1); // the compute shader stays bound
        uint32_t countA = 0, countB = 0;
        std::memcpy(&countA, ReadSubresource(a->GetBuffer(), 0).data(), 4);
        std::memcpy(&countB, ReadSubresource(b->GetBuffer(), 0).data(), 4);
        EXPECT_EQ(countA, 1u) << std::hex << level;
        EXPECT_EQ(countB, level >= 0xB000u ? 1u : 2u) << std::hex << level;
        Ctx()->ClearState();
        a->Release();
        b->Release();
    }
}

TEST_F(ShaderTest, ViewParametersAreNulledAtEveryLaterFrameEnd)
{
    D3D11::Shader* shader = MakeEffect();
    auto* texture = new D3D11::Texture();
    ASSERT_TRUE(texture->Create(4, 4, 1, kShaderFormatR8G8B8A8Unorm, false, nullptr, 0, 0, false, 0));
    D3D11::ShaderParam* tex = shader->GetParameterByName("Tex");
    Fx::ShaderResourceVariable* variable = tex->GetVariable()->AsShaderResource();
    tex->SetTexture(texture);
    EXPECT_EQ(variable->GetResource(), texture->GetShaderView());
    EXPECT_EQ(tex->GetBoundKinds(), 1u);
    shader->OnEndFrame();
    EXPECT_EQ(variable->GetResource(), nullptr);
    // Set again behind the wrapper's back: every later frame end still clears it.
    variable->SetResource(texture->GetShaderView());
    shader->OnEndFrame();
    EXPECT_EQ(variable->GetResource(), nullptr);

    // A fresh parameter set with nothing is registered too; a UAV parameter is cleared as one.
    D3D11::ShaderParam* output = shader->GetParameterByName("Output");
    output->SetUnorderedAccessView(nullptr);
    EXPECT_EQ(output->GetBoundKinds(), 2u);
    auto* buffer = new D3D11::StructuredBuffer();
    ASSERT_TRUE(buffer->Create(4, 16, false, true, nullptr));
    output->GetVariable()->AsUnorderedAccessView()->SetUnorderedAccessView(buffer->GetUAV());
    shader->OnEndFrame();
    EXPECT_EQ(output->GetVariable()->AsUnorderedAccessView()->GetUnorderedAccessView(), nullptr);
    buffer->Release();
    texture->Release();
}

TEST_F(ShaderTest, SettersReadBackFromTheGpu)
{
    D3D11::Shader* shader = MakeEffect();
    D3D11::ShaderParam* i4 = shader->GetParameterByName("I4");
    D3D11::ShaderParam* f4 = shader->GetParameterByName("F4");
    D3D11::ShaderParam* iv = shader->GetParameterByName("IV");
    D3D11::ShaderParam* curve = shader->GetParameterByName("Curve");
    ASSERT_TRUE(i4 && f4 && iv && curve);

    f4->SetFloat4(9, 9, 9, 9);
    i4->SetInt2One(5, 7);
    f4->SetVector2(Core::Vector2{1.5f, -2.0f});
    iv->SetUInt(4294967295u);
    Core::SimpleCurve c;
    for (uint32_t i = 0; i < Core::SimpleCurve::kMaxPoints; ++i)
        c.m_points[i] = Core::Vector2{static_cast<float>(i), static_cast<float>(10 + i)};
    c.m_count = 3;
    curve->SetCurve(c);

    std::vector<uint32_t> w = RunCopy(shader);
    ASSERT_GE(w.size(), 28u);
    EXPECT_EQ(static_cast<int32_t>(w[0]), 5);
    EXPECT_EQ(static_cast<int32_t>(w[1]), 7);
    EXPECT_EQ(static_cast<int32_t>(w[2]), 1);
    EXPECT_EQ(static_cast<int32_t>(w[3]), 1);
    EXPECT_EQ(AsFloat(w[4]), 1.5f);
    EXPECT_EQ(AsFloat(w[5]), -2.0f);
    EXPECT_EQ(AsFloat(w[6]), 0.0f);
    EXPECT_EQ(AsFloat(w[7]), 0.0f);
    EXPECT_EQ(static_cast<int32_t>(w[8]), -1);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(AsFloat(w[12 + 2 * i]), static_cast<float>(i)) << "point " << i;
        EXPECT_EQ(AsFloat(w[13 + 2 * i]), static_cast<float>(10 + i)) << "point " << i;
    }

    // Setters of other kinds: SetInt3 zeroes w, the scalar setters leave a vector alone.
    i4->SetInt3(-1, -2, -3);
    i4->SetFloat(3.0f);
    iv->SetInt2(4, 4);
    w = RunCopy(shader);
    EXPECT_EQ(static_cast<int32_t>(w[0]), -1);
    EXPECT_EQ(static_cast<int32_t>(w[2]), -3);
    EXPECT_EQ(static_cast<int32_t>(w[3]), 0);
    EXPECT_EQ(static_cast<int32_t>(w[8]), -1);
}

TEST_F(ShaderTest, WrongKindSettersAreSilentButRenderTargetWarns)
{
    D3D11::Shader* shader = MakeEffect();
    D3D11::ShaderParam* tex = shader->GetParameterByName("Tex");
    {
        LogCapture cap;
        tex->SetFloat(1.0f);
        tex->SetMatrix44(std::vector<float>(16, 1.0f).data());
        tex->SetColourValue(1, 2, 3, 4);
        EXPECT_TRUE(cap.Records().empty()) << cap.DebugOutput();
        EXPECT_EQ(tex->GetBoundKinds(), 0u);
        EXPECT_EQ(tex->GetVariable()->AsShaderResource()->GetResource(), nullptr);
    }
    for (D3D11::ShaderParam* p : {tex, shader->GetParameterByName("F4")}) {
        LogCapture cap;
        p->SetRenderTarget(nullptr);
        ASSERT_EQ(cap.Records().size(), 1u);
        EXPECT_EQ(cap.Records()[0].level, 1);
        EXPECT_EQ(cap.Records()[0].text, "Setting a render target parameter - are you sure you want to do this?");
    }
    // A parameter made without a shader reports every set.
    D3D11::ShaderParam orphan;
    LogCapture cap;
    orphan.SetFloat(1.0f);
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].expression, "m_shader != 0");
    EXPECT_EQ(cap.Records()[0].text, "ShaderParam.Set: invalid shader");
}

TEST_F(ShaderTest, InputLayoutsAreCachedPerSignatureAndFullElementList)
{
    D3D11::Shader* shader = MakeEffect();
    D3D11::ShaderTechnique* quad = shader->GetTechniqueByName("RenderQuad");
    ASSERT_NE(quad, nullptr);
    const void* sig = quad->m_passes.At(0)->inputSignature;
    const size_t sigSize = quad->m_passes.At(0)->inputSignatureSize;

    std::string position = "POSITION"; // a name in caller storage that may change later
    D3D11::VertexElement elements[2];
    elements[0].SemanticName = position.c_str();
    elements[0].Format = kFormatR32G32B32Float;
    elements[1].SemanticName = "TEXCOORD";
    elements[1].Format = kFormatR32G32Float;
    elements[1].AlignedByteOffset = 12;

    D3D11::InputLayout* first = shader->GetInputLayout(elements, 2, sig, sigSize);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetLayout(), nullptr);
    EXPECT_EQ(first->GetElements().GetCount(), 2u);
    EXPECT_EQ(shader->GetInputLayout(elements, 2, sig, sigSize), first);

    // Same names, formats and classes, but another slot or offset: a layout of its own.
    D3D11::VertexElement moved[2] = {elements[0], elements[1]};
    moved[1].InputSlot = 1;
    moved[1].AlignedByteOffset = 0;
    D3D11::InputLayout* second = shader->GetInputLayout(moved, 2, sig, sigSize);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetLayout()->GetElements()[1].InputSlot, 1u);
    EXPECT_EQ(shader->GetInputLayoutCount(), 2u);

    // The wrapped form reaches the same cache.
    D3D11::WrappedVertexElement wrapped[2];
    wrapped[0].Tag = 77;
    wrapped[0].Element = elements[0];
    wrapped[1].Tag = 78;
    wrapped[1].Element = elements[1];
    EXPECT_EQ(shader->GetInputLayoutWrapped(wrapped, 2, sig, sigSize), first);

    // An element the signature lacks fails, warns, and is not cached.
    D3D11::VertexElement wrong[1];
    wrong[0].SemanticName = "NORMAL";
    wrong[0].Format = kFormatR32G32B32Float;
    for (int attempt = 0; attempt < 2; ++attempt) {
        LogCapture cap;
        EXPECT_EQ(shader->GetInputLayout(wrong, 1, sig, sigSize), nullptr);
        EXPECT_TRUE(cap.Contains("Error: invalid input layout for shader."));
    }
    EXPECT_EQ(shader->GetInputLayoutCount(), 2u);
}

// Serves one header by name and counts what it was asked.
class OneHeader : public Fx::IncludeHandler {
public:
    bool Open(Fx::IncludeType, const std::string& fileName, const void*, const void** data, uint32_t* bytes) override
    {
        ++opened;
        if (fileName != "common.fxh")
            return false;
        *data = text.data();
        *bytes = static_cast<uint32_t>(text.size());
        return true;
    }
    void Close(const void*) override { ++closed; }
    std::string text = "float4 F4;\n#define FROM_HEADER 1\n";
    int opened = 0, closed = 0;
};

TEST_F(ShaderTest, IncludesGoThroughTheCallersHandlerAndLineDirectivesDisappear)
{
    const std::string body = std::string(kEffect).substr(std::string(kEffect).find("int IV;"));
    const std::string source = "int4 I4;\n#include \"common.fxh\"\n#if FROM_HEADER\n" + body + "#endif\n";
    OneHeader header;
    D3D11::Shader& shader = New();
    ASSERT_TRUE(shader.CreateFromSource("inc.fx", source.data(), source.size(), &header, nullptr, 0))
        << shader.GetErrorText();
    EXPECT_EQ(header.opened, 1);
    EXPECT_EQ(header.closed, 1);
    EXPECT_NE(shader.GetParameterByName("F4"), nullptr);
    const std::string& text = shader.GetPreprocessed();
    EXPECT_EQ(text.find("#line"), std::string::npos) << text;

    // A header the handler refuses fails preprocessing with the preprocessor's message.
    const std::string missing = "#include \"other.fxh\"\n";
    D3D11::Shader& second = New();
    LogCapture cap;
    EXPECT_FALSE(second.CreateFromSource("inc2.fx", missing.data(), missing.size(), &header, nullptr, 0));
    EXPECT_NE(second.GetErrorText().find("other.fxh"), std::string::npos) << second.GetErrorText();
    EXPECT_EQ(second.GetEffect(), nullptr);
}

// A quad over the left half moved by its texture coordinate (1, 0) to the right half:
// drawn once from interleaved vertices and once from two vertex slots, each with its own
// cached layout.
TEST_F(ShaderTest, CachedLayoutsFetchTheirOwnVertexSlots)
{
    D3D11::Shader* shader = MakeEffect();
    ASSERT_TRUE(shader->SelectTechnique(shader->GetTechniqueByName("RenderQuad")));
    const D3D11::ShaderPassRecord& pass = *shader->GetSelectedTechnique()->m_passes.At(0);
    shader->GetParameterByName("F4")->SetFloat4(0, 1, 0, 1);

    const float quad[6][2] = {{-1, -1}, {-1, 1}, {0, 1}, {-1, -1}, {0, 1}, {0, -1}};
    std::vector<float> interleaved, positions, uvs;
    for (const auto& v : quad) {
        interleaved.insert(interleaved.end(), {v[0], v[1], 0.5f, 1.0f, 0.0f});
        positions.insert(positions.end(), {v[0], v[1], 0.5f});
        uvs.insert(uvs.end(), {1.0f, 0.0f});
    }
    D3D11::VertexElement one[2];
    one[0].SemanticName = "POSITION";
    one[0].Format = kFormatR32G32B32Float;
    one[1].SemanticName = "TEXCOORD";
    one[1].Format = kFormatR32G32Float;
    one[1].AlignedByteOffset = 12;
    D3D11::VertexElement two[2] = {one[0], one[1]};
    two[1].InputSlot = 1;
    two[1].AlignedByteOffset = 0;

    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(64, 64, kShaderFormatR8G8B8A8Unorm, 1));
    auto* vbInterleaved = new D3D11::VertexBuffer();
    auto* vbPositions = new D3D11::VertexBuffer();
    auto* vbUvs = new D3D11::VertexBuffer();
    ASSERT_TRUE(vbInterleaved->Create(static_cast<uint32_t>(interleaved.size() * 4), false, interleaved.data()));
    ASSERT_TRUE(vbPositions->Create(static_cast<uint32_t>(positions.size() * 4), false, positions.data()));
    ASSERT_TRUE(vbUvs->Create(static_cast<uint32_t>(uvs.size() * 4), false, uvs.data()));

    for (int variant = 0; variant < 2; ++variant) {
        Gpu::RenderTargetView* rtv = target->GetView();
        const float clear[4] = {0, 0, 0, 0};
        Ctx()->ClearRenderTargetView(rtv, clear);
        Ctx()->OMSetRenderTargets(1, &rtv, nullptr);
        Gpu::Viewport viewport;
        viewport.Width = 64;
        viewport.Height = 64;
        Ctx()->RSSetViewports(1, &viewport);
        D3D11::InputLayout* layout =
            shader->GetInputLayout(variant == 0 ? one : two, 2, pass.inputSignature, pass.inputSignatureSize);
        ASSERT_NE(layout, nullptr);
        Ctx()->IASetInputLayout(layout->GetLayout());
        Ctx()->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        if (variant == 0) {
            Gpu::Buffer* buffer = vbInterleaved->GetBuffer();
            const uint32_t stride = 20, offset = 0;
            Ctx()->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        } else {
            Gpu::Buffer* buffers[2] = {vbPositions->GetBuffer(), vbUvs->GetBuffer()};
            const uint32_t strides[2] = {12, 8}, offsets[2] = {0, 0};
            Ctx()->IASetVertexBuffers(0, 2, buffers, strides, offsets);
        }
        ASSERT_TRUE(shader->ApplyPass(0));
        Ctx()->Draw(6, 0);
        shader->EndPass();
        Ctx()->ClearState();
        const std::vector<uint8_t> pixels = ReadSubresource(target->GetTexture()->GetTexture2D(), 0);
        EXPECT_EQ(PixelAt(pixels, 64, 48, 32)[1], 255) << "variant " << variant;
        EXPECT_EQ(PixelAt(pixels, 64, 16, 32)[1], 0) << "variant " << variant;
    }
    EXPECT_EQ(shader->GetInputLayoutCount(), 2u);
    vbUvs->Release();
    vbPositions->Release();
    vbInterleaved->Release();
    target->Release();
}

TEST_F(ShaderTest, LoadFromFileCompilesTheFile)
{
    const std::string path = ::testing::TempDir() + "orvane_shader_test.fx";
    {
        std::ofstream out(path, std::ios::binary);
        out << kEffect;
    }
    D3D11::Shader& shader = New();
    LogCapture cap;
    ASSERT_TRUE(shader.LoadFromFile(path, nullptr, nullptr, 0)) << shader.GetErrorText();
    EXPECT_TRUE(cap.Contains("Shader.Create: " + path));
    EXPECT_EQ(shader.GetFileName(), path);
    EXPECT_EQ(shader.GetNumTechniques(), 2u);
    EXPECT_FALSE(shader.LoadFromFile(path, nullptr, nullptr, 0));
    EXPECT_TRUE(cap.Contains("Shader.Create: allready created"));
    std::remove(path.c_str());
}

TEST_F(ShaderTest, LoadFromFileReportsAMissingFile)
{
    D3D11::Shader& shader = New();
    LogCapture cap;
    EXPECT_FALSE(shader.LoadFromFile("no_such_dir/missing.fx", nullptr, nullptr, 0));
    EXPECT_EQ(shader.GetErrorText(), "Unable to open shaderfile");
    EXPECT_TRUE(cap.Contains("unable to open shaderfile: no_such_dir/missing.fx"));
}

} // namespace Orvane::Test

namespace Orvane::Test {

TEST_F(ShaderTest, CreateFromFileTakesCountedMacrosAndKeepsTheCompilerText)
{
    const std::string good = ::testing::TempDir() + "orvane_create_from_file.fx";
    const std::string broken = ::testing::TempDir() + "orvane_create_from_file_broken.fx";
    std::ofstream(good, std::ios::binary)
        << "#ifndef WANTED\n#error macro missing\n#endif\n#ifdef EXTRA\n#error extra macro\n#endif\n" << kEffect;
    std::ofstream(broken, std::ios::binary) << "float4 Broken( : SV_Target { return 0; }\n";
    // Only the counted entries reach the preprocessor: the second one would break it.
    const D3D11::ShaderMacro macros[] = {{"WANTED", "1"}, {"EXTRA", "1"}};
    D3D11::Shader& shader = New();
    LogCapture cap;
    ASSERT_TRUE(shader.CreateFromFile(good, nullptr, macros, 1)) << shader.GetErrorText();
    EXPECT_EQ(shader.GetNumTechniques(), 2u);
    EXPECT_FALSE(shader.CreateFromFile(good, nullptr, macros, 1));
    EXPECT_TRUE(cap.Contains("Shader.Create: allready created"));

    D3D11::Shader& failing = New();
    EXPECT_FALSE(failing.CreateFromFile(broken, nullptr, nullptr, 0));
    EXPECT_EQ(failing.GetEffect(), nullptr);
    EXPECT_NE(failing.GetErrorText().find("Shader.Create: \n"), std::string::npos) << failing.GetErrorText();
    EXPECT_GT(failing.GetErrorText().size(), std::string("Shader.Create: \n").size());
    std::remove(good.c_str());
    std::remove(broken.c_str());
}

} // namespace Orvane::Test
