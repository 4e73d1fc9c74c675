#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/ShaderSemantics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Orvane;
using Fwd::ShaderEvent;

namespace {

// Two parameters share "TIME"; "INPUTTEXTURE" is declared in upper case; the clone count
// semantics are the caller's. One technique of one pass and one of two.
const char* const kEffect = R"(
float TimeA : TIME;
float TimeB : TIME;
float4x4 World : WORLD;
Texture2D Input : INPUTTEXTURE;
uint CloneCount : CLONECOUNTBUFFER;
uint NumClones : NUMCLONEINSTANCES;
float Shine : shininess;
RWStructuredBuffer<uint4> Output;

[numthreads(1, 1, 1)]
void WriteCS()
{
    Output[0] = uint4(asuint(TimeA), asuint(TimeB), asuint(World._41), CloneCount + NumClones);
    Output[1] = uint4(asuint(Input.Load(int3(0, 0, 0)).x), asuint(Shine), 0, 0);
}

[numthreads(1, 1, 1)]
void CountCS()
{
    InterlockedAdd(Output[2].x, 1);
}

technique11 Write { pass P0 { SetComputeShader(CompileShader(cs_5_0, WriteCS())); } }
technique11 Count {
    pass P0 { SetComputeShader(CompileShader(cs_5_0, CountCS())); }
    pass P1 { SetComputeShader(CompileShader(cs_5_0, CountCS())); }
}
)";

// Keeps every event while installed.
class Recorder : public Fwd::ShaderTestHook {
public:
    Recorder() { Fwd::BaseShader::SetTestHook(this); }
    ~Recorder() override { Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const ShaderEvent& event) override
    {
        m_kinds.push_back(event.m_kind);
        m_events.push_back(event);
        m_keys.emplace_back(event.m_key);
    }
    std::vector<ShaderEvent::Kind> m_kinds;
    std::vector<ShaderEvent> m_events;
    std::vector<std::string> m_keys;
};

class BaseShaderTest : public Test::FwdGpuTest {
protected:
    void TearDown() override
    {
        for (Fwd::BaseShader* shader : m_shaders)
            shader->Release();
        for (D3D11::StructuredBuffer* buffer : m_buffers)
            buffer->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    Fwd::BaseShader* Make(const char* source)
    {
        auto* shader = new Fwd::BaseShader();
        m_shaders.push_back(shader);
        m_created = shader->CreateFromSource("test.fx", source, std::strlen(source), nullptr, nullptr, 0);
        return shader;
    }

    D3D11::StructuredBuffer* Output(uint32_t count)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        m_buffers.push_back(buffer);
        std::vector<uint8_t> zeros(count * 16, 0);
        EXPECT_TRUE(buffer->Create(count, 16, false, true, zeros.data()));
        return buffer;
    }

    std::vector<Fwd::BaseShader*> m_shaders;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    bool m_created = false;
    Fwd::RenderContext m_context;
};

std::vector<std::string> Semantics(const Fwd::SemanticBindingList& list)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        out.emplace_back(list.At(i)->m_param->GetSemantic());
    return out;
}

} // namespace

TEST_F(BaseShaderTest, LookupsAreExactAndTheFirstParameterWins)
{
    Fwd::BaseShader* shader = Make(kEffect);
    ASSERT_TRUE(m_created) << shader->GetErrorText();
    D3D11::ShaderParam* time = shader->GetParameterBySemantic("TIME");
    ASSERT_NE(time, nullptr);
    EXPECT_STREQ(time->GetName(), "TimeA");
    EXPECT_NE(shader->GetParameterBySemantic("INPUTTEXTURE"), nullptr);
    EXPECT_EQ(shader->GetParameterBySemantic("inputtexture"), nullptr);
    EXPECT_EQ(shader->GetParameterBySemantic("TIME "), nullptr);
    EXPECT_EQ(shader->GetParameterBySemantic(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(shader->GetParameterByName("TimeB")->GetSemantic(), std::string("TIME"));
    EXPECT_EQ(shader->GetParameterByName("timeb"), nullptr);
    EXPECT_EQ(shader->GetParameterByName(std::string("Output")), shader->D3D11::Shader::GetParameterByName("output"));

    // Keys far longer than any declared one are looked up like any other.
    const std::string longKey(2000, 'T');
    EXPECT_EQ(shader->GetParameterBySemantic(longKey), nullptr);
    EXPECT_EQ(shader->GetParameterByName(longKey.c_str()), nullptr);
}

TEST_F(BaseShaderTest, StandardSemanticsAreListedForTheEffectAndEveryTechnique)
{
    Fwd::BaseShader* shader = Make(kEffect);
    ASSERT_TRUE(m_created) << shader->GetErrorText();
    const std::vector<std::string> expected = {"TIME", "TIME", "WORLD", "shininess"};
    EXPECT_EQ(Semantics(shader->GetSemanticBindings()), expected);
    ASSERT_EQ(shader->GetNumTechniques(), 2u);
    for (uint32_t i = 0; i < shader->GetNumTechniques(); ++i)
        EXPECT_EQ(Semantics(shader->GetTechniqueByIndex(i)->m_semanticBindings), expected) << i;
    EXPECT_EQ(shader->GetSemanticBindings().At(2)->m_id, Fwd::kSemanticWorld);
}

TEST_F(BaseShaderTest, SetBySemanticWithoutTheSemanticDoesNothing)
{
    Fwd::BaseShader* shader = Make(kEffect);
    ASSERT_TRUE(m_created) << shader->GetErrorText();
    Recorder recorder;
    Orvane::Test::LogCapture capture;
    shader->SetBySemantic("MISSING", 3u);
    shader->SetBySemantic("MISSING", int32_t{-3});
    shader->SetBySemantic("MISSING", Core::Matrix4());
    shader->SetBySemantic("MISSING", static_cast<D3D11::StructuredBuffer*>(nullptr));
    shader->SetBySemantic("MISSING", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    EXPECT_TRUE(capture.Records().empty());
    ASSERT_EQ(recorder.m_events.size(), 10u);
    for (const ShaderEvent& event : recorder.m_events)
        EXPECT_FALSE(event.m_found);
}

// The caller's values of non-standard semantics survive a dispatch; standard ones are
// overwritten from the context, except those the context supplies nothing for.
TEST_F(BaseShaderTest, DispatchAppliesTheContextThenRunsThePass)
{
    Fwd::BaseShader* shader = Make(kEffect);
    ASSERT_TRUE(m_created) << shader->GetErrorText();
    D3D11::StructuredBuffer* output = Output(3);
    shader->GetParameterByName("Output")->SetUnorderedAccessView(output->GetUAV());
    shader->SetBySemantic("CLONECOUNTBUFFER", 5u);
    shader->SetBySemantic("NUMCLONEINSTANCES", 6u);
    shader->GetParameterBySemantic("TIME")->SetFloat(99.0f);
    shader->GetParameterBySemantic("shininess")->SetFloat(7.5f);
    m_context.m_time = 2.5;
    m_context.m_world.SetTranslation(4.0f, 0.0f, 0.0f);
    ASSERT_TRUE(shader->SelectTechnique(shader->GetTechniqueByName("Write")));
    shader->DispatchCompute(m_context, 1, 1, 1);
    const std::vector<uint8_t> bytes = ReadBuffer(*output);
    float values[8];
    std::memcpy(values, bytes.data(), sizeof values);
    uint32_t words[4];
    std::memcpy(words, bytes.data(), sizeof words);
    EXPECT_EQ(values[0], 2.5f);
    EXPECT_EQ(values[1], 2.5f);
    EXPECT_EQ(values[2], 4.0f);
    EXPECT_EQ(words[3], 11u);
    EXPECT_EQ(values[5], 7.5f);
    shader->OnEndFrame();
}

TEST_F(BaseShaderTest, TwoPassesDispatchTwiceAfterOneApplication)
{
    Fwd::BaseShader* shader = Make(kEffect);
    ASSERT_TRUE(m_created) << shader->GetErrorText();
    D3D11::StructuredBuffer* output = Output(3);
    shader->GetParameterByName("Output")->SetUnorderedAccessView(output->GetUAV());
    ASSERT_TRUE(shader->SelectTechnique(shader->GetTechniqueByName("Count")));
    Recorder recorder;
    shader->DispatchCompute(m_context, 2, 3, 1);
    const std::vector<ShaderEvent::Kind> expected = {
        ShaderEvent::kApplyStandardSemantics, ShaderEvent::kApplyPass, ShaderEvent::kDispatch, ShaderEvent::kEndPass,
        ShaderEvent::kApplyPass,              ShaderEvent::kDispatch,  ShaderEvent::kEndPass,
    };
    EXPECT_EQ(recorder.m_kinds, expected);
    EXPECT_EQ(recorder.m_events[2].m_values[0], 2u);
    EXPECT_EQ(recorder.m_events[2].m_values[1], 3u);
    EXPECT_EQ(recorder.m_events[4].m_values[0], 1u);
    const std::vector<uint8_t> bytes = ReadBuffer(*output);
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 32, sizeof count);
    EXPECT_EQ(count, 12u); // 2 x 3 groups in each of the two passes
    shader->OnEndFrame();
}

TEST_F(BaseShaderTest, SelectionIsReportedWithTheTechniqueName)
{
    Fwd::BaseShader* shader = Make(kEffect);
    ASSERT_TRUE(m_created) << shader->GetErrorText();
    Recorder recorder;
    shader->SelectTechnique(shader->GetTechniqueByName("Count"));
    ASSERT_EQ(recorder.m_kinds, std::vector<ShaderEvent::Kind>{ShaderEvent::kSelectTechnique});
    EXPECT_EQ(recorder.m_keys[0], "Count");
    EXPECT_EQ(shader->GetSelectedTechnique(), shader->GetTechniqueByName("Count"));
}

TEST_F(BaseShaderTest, AFailedEffectFindsNothingAndDispatchesNothing)
{
    Fwd::BaseShader* shader = nullptr;
    {
        Orvane::Test::LogCapture creationErrors;
        shader = Make("float Broken : TIME;\ntechnique11 T { pass P { SetComputeShader(CompileShader(cs_5_0, "
                      "Missing())); } }");
    }
    EXPECT_FALSE(m_created);
    EXPECT_EQ(shader->GetParameterBySemantic("TIME"), nullptr);
    EXPECT_EQ(shader->GetParameterByName("Broken"), nullptr);
    EXPECT_EQ(shader->GetSemanticBindings().GetCount(), 0u);
    Recorder recorder;
    Orvane::Test::LogCapture capture;
    shader->DispatchCompute(m_context, 1, 1, 1);
    EXPECT_TRUE(recorder.m_kinds.empty());
    EXPECT_TRUE(capture.Records().empty());
}

// The effect compiler takes tokens of up to 1024 characters; keys of any length are looked
// up without a shared buffer.
TEST_F(BaseShaderTest, VeryLongSemanticsAndNamesAreFound)
{
    const std::string semantic = "S" + std::string(1000, 'X');
    const std::string name = "n" + std::string(200, 'y');
    const std::string source = "float " + name + " : " + semantic +
                               ";\nRWStructuredBuffer<float> Out;\n[numthreads(1, 1, 1)] void MainCS() { Out[0] = " +
                               name + "; }\ntechnique11 T { pass P { SetComputeShader(CompileShader(cs_5_0, "
                               "MainCS())); } }\n";
    Fwd::BaseShader* shader = Make(source.c_str());
    ASSERT_TRUE(m_created) << shader->GetErrorText();
    D3D11::ShaderParam* param = shader->GetParameterBySemantic(semantic);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(shader->GetParameterByName(name), param);
    EXPECT_EQ(shader->GetParameterBySemantic(semantic + std::string(999, 'X')), nullptr);
}
