// What the reflection tells of a compiled effect: variables in declaration order with
// semantics, annotations and initial values; the HLSL packing beside the GL layout; state
// blocks as description records; techniques and passes.
#include "FxTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Orvane;

namespace {

class EffectReflectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Orvane::Test::CompileAndLoad("reflection.fx", Orvane::Test::FxFixture("reflection.fx"), m_effect,
                                                 m_errors))
            << m_errors;
    }

    const Fx::EffectVariable& Var(const std::string& name) const
    {
        const Fx::EffectVariable* v = Orvane::Test::FindVariable(m_effect, name);
        EXPECT_NE(v, nullptr) << name;
        static const Fx::EffectVariable none;
        return v ? *v : none;
    }

    static std::vector<float> Floats(const std::vector<uint8_t>& bytes)
    {
        std::vector<float> f(bytes.size() / 4);
        std::memcpy(f.data(), bytes.data(), f.size() * 4);
        return f;
    }

    Fx::EffectReflection m_effect;
    std::string m_errors;
};

} // namespace

TEST_F(EffectReflectionTest, VariablesInDeclarationOrderWithoutStaticOrGroupShared)
{
    const std::vector<std::string> expected = {
        "Colour", "Intensity", "DiffuseTexture", "Mode", "Flags", "Enabled", "RowDefault", "ColumnDefault",
        "Weights", "p3", "afterFloat3", "lone", "afterFloat", "arr", "afterArray", "rowMajor", "columnMajor",
        "matrix33", "afterMatrix", "nested", "afterNested", "WrapSampler", "AdditiveBlend", "StencilMark", "Wire",
        "first", "later",
    };
    std::vector<std::string> names;
    for (const Fx::EffectVariable& v : m_effect.variables)
        names.push_back(v.name);
    EXPECT_EQ(names, expected);

    ASSERT_EQ(m_effect.constantBuffers.size(), 3u);
    EXPECT_EQ(m_effect.constantBuffers[0].name, "$Globals");
    EXPECT_EQ(m_effect.constantBuffers[2].name, "Explicit");
    EXPECT_EQ(m_effect.constantBuffers[1].name, "Packing");
    EXPECT_EQ(m_effect.constantBuffers[1].explicitBindPoint, 3);
    EXPECT_EQ(Var("p3").constantBuffer, 1);
    EXPECT_EQ(Var("Colour").constantBuffer, 0);
    EXPECT_EQ(Var("DiffuseTexture").constantBuffer, -1);
}

TEST_F(EffectReflectionTest, SemanticsTypesAndAnnotations)
{
    const Fx::EffectVariable& colour = Var("Colour");
    EXPECT_EQ(colour.semantic, "DRAWCOLOUR");
    EXPECT_EQ(colour.type.cls, Fx::VariableClass::Vector);
    EXPECT_EQ(colour.type.type, Fx::VariableType::Float);
    EXPECT_EQ(colour.type.columns, 4u);
    ASSERT_EQ(colour.annotations.size(), 2u);
    EXPECT_EQ(colour.annotations[1].name, "CompileSwitches");
    EXPECT_EQ(colour.annotations[1].type, Fx::VariableType::String);
    EXPECT_EQ(colour.annotations[1].text, "Switch0=FAST;Switch1=HQ");

    const Fx::EffectVariable& intensity = Var("Intensity");
    ASSERT_EQ(intensity.annotations.size(), 5u);
    float f = 0;
    std::memcpy(&f, &intensity.annotations[1].values.at(0), 4);
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_EQ(intensity.annotations[2].type, Fx::VariableType::Int);
    EXPECT_EQ(intensity.annotations[2].values.at(0), 8u);
    EXPECT_EQ(intensity.annotations[3].type, Fx::VariableType::Bool);
    EXPECT_EQ(intensity.annotations[3].values.at(0), 1u);
    EXPECT_EQ(intensity.annotations[4].columns, 3u);
    EXPECT_EQ(intensity.annotations[4].values.size(), 3u);

    const Fx::EffectVariable& texture = Var("DiffuseTexture");
    EXPECT_EQ(texture.type.cls, Fx::VariableClass::Object);
    EXPECT_EQ(texture.type.type, Fx::VariableType::Texture2D);
    EXPECT_EQ(texture.semantic, "DIFFUSE");
    EXPECT_EQ(texture.annotations.at(0).text, "diffuse.png");

    EXPECT_EQ(Var("rowMajor").type.cls, Fx::VariableClass::MatrixRows);
    EXPECT_EQ(Var("columnMajor").type.cls, Fx::VariableClass::MatrixColumns);
    EXPECT_EQ(Var("matrix33").type.cls, Fx::VariableClass::MatrixColumns);
    EXPECT_EQ(Var("rowMajor").type.rows, 4u);
    EXPECT_EQ(Var("rowMajor").type.columns, 3u);
    EXPECT_EQ(Var("Enabled").type.type, Fx::VariableType::Bool);
    EXPECT_EQ(Var("Flags").type.type, Fx::VariableType::UInt);
    EXPECT_EQ(Var("arr").type.elements, 3u);
    EXPECT_EQ(Var("WrapSampler").type.type, Fx::VariableType::Sampler);
    EXPECT_EQ(Var("WrapSampler").explicitBindPoint, 2);
    EXPECT_NE(Var("WrapSampler").flags & Fx::VariableFlagExplicitBindPoint, 0u);
}

TEST_F(EffectReflectionTest, InitialValuesAsHlslBytes)
{
    EXPECT_EQ(Floats(Var("Colour").defaultValue), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(Floats(Var("Intensity").defaultValue), (std::vector<float>{0.75f}));
    int32_t mode = 0;
    std::memcpy(&mode, Var("Mode").defaultValue.data(), 4);
    EXPECT_EQ(mode, -3);
    uint32_t word = 0;
    std::memcpy(&word, Var("Flags").defaultValue.data(), 4);
    EXPECT_EQ(word, 0xFFFFFFFFu);
    std::memcpy(&word, Var("Enabled").defaultValue.data(), 4);
    EXPECT_EQ(word, 1u);
    // Arrays: one element per 16-byte register.
    const std::vector<float> weights = Floats(Var("Weights").defaultValue);
    ASSERT_EQ(weights.size(), 9u);
    EXPECT_EQ(weights[0], 0.5f);
    EXPECT_EQ(weights[4], 0.25f);
    EXPECT_EQ(weights[8], 0.125f);
    // float2x2(1, 2, 3, 4) gives rows (1, 2) and (3, 4), stored by rows or by columns.
    EXPECT_EQ(Floats(Var("RowDefault").defaultValue), (std::vector<float>{1, 2, 0, 0, 3, 4}));
    EXPECT_EQ(Floats(Var("ColumnDefault").defaultValue), (std::vector<float>{1, 3, 0, 0, 2, 4}));
    // The buffer's default image holds them at their offsets; variables without one stay 0.
    const Fx::ConstantBufferDesc& globals = m_effect.constantBuffers[0];
    ASSERT_EQ(globals.defaults.size(), globals.hlslSize);
    std::vector<uint8_t> colour(globals.defaults.begin() + Var("Colour").hlslOffset,
                                globals.defaults.begin() + Var("Colour").hlslOffset + 16);
    EXPECT_EQ(colour, Var("Colour").defaultValue);
    EXPECT_TRUE(Var("p3").defaultValue.empty());
}

TEST_F(EffectReflectionTest, HlslPackingAndGlLayout)
{
    struct Case {
        const char* name;
        uint32_t hlslOffset;
        uint32_t hlslSize;
    };
    const Case cases[] = {
        {"p3", 0, 12},        {"afterFloat3", 12, 4}, {"lone", 16, 4},          {"afterFloat", 20, 8},
        {"arr", 32, 36},      {"afterArray", 68, 4},  {"rowMajor", 80, 60},     {"columnMajor", 144, 48},
        {"matrix33", 192, 44}, {"afterMatrix", 236, 4}, {"nested", 240, 36},    {"afterNested", 276, 4},
    };
    uint32_t previousGlEnd = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fx::EffectVariable& v = Var(c.name);
        EXPECT_EQ(v.hlslOffset, c.hlslOffset);
        EXPECT_EQ(v.type.hlslSize, c.hlslSize);
        // GL offsets keep the order and respect std140 alignment.
        EXPECT_GE(v.glOffset, previousGlEnd);
        EXPECT_GE(v.glOffset, v.hlslOffset);
        const uint32_t align = v.type.cls == Fx::VariableClass::Vector && v.type.columns == 2 ? 8
                               : v.type.cls == Fx::VariableClass::Scalar && v.type.elements == 0 ? 4
                                                                                                  : 16;
        EXPECT_EQ(v.glOffset % align, 0u);
        previousGlEnd = v.glOffset + v.type.glSize;
    }
    EXPECT_EQ(Var("afterFloat").glOffset, 24u);
    EXPECT_EQ(Var("arr").type.hlslStride, 16u);
    EXPECT_EQ(Var("arr").type.glStride, 16u);
    // Nested struct members keep their own offsets.
    const Fx::TypeDesc& outer = Var("nested").type;
    ASSERT_EQ(outer.members.size(), 3u);
    EXPECT_EQ(outer.members[1].name, "inner");
    EXPECT_EQ(outer.members[1].hlslOffset, 16u);
    EXPECT_EQ(outer.members[2].hlslOffset, 32u);
    ASSERT_EQ(outer.members[1].type.members.size(), 2u);
    EXPECT_EQ(outer.members[1].type.members[1].hlslOffset, 4u);
    EXPECT_EQ(outer.members[1].type.members[1].glOffset, 16u);

    // The copy runs move every HLSL byte of the buffer to its GL place, without overlap.
    const Fx::ConstantBufferDesc& packing = m_effect.constantBuffers[1];
    EXPECT_EQ(packing.hlslSize, 280u);
    uint32_t covered = 0, lastGlEnd = 0;
    for (const Fx::CopyRun& r : packing.copyRuns) {
        EXPECT_LE(r.glOffset + r.size, packing.glSize);
        EXPECT_GE(r.glOffset, lastGlEnd);
        lastGlEnd = r.glOffset + r.size;
        covered += r.size;
    }
    uint32_t leaves = 12 + 4 + 4 + 8 + 3 * 4 + 4 + 4 * 12 + 3 * 16 + 3 * 12 + 4 + (4 + 4 + 12 + 4) + 4;
    EXPECT_EQ(covered, leaves);

    // packoffset places a member beyond where std140 would; GL declares the offset.
    EXPECT_EQ(Var("later").hlslOffset, 36u);
    EXPECT_EQ(Var("later").glOffset, 36u);
    EXPECT_NE(Var("later").flags & Fx::VariableFlagExplicitBindPoint, 0u);
    const Fx::ShaderPayload& ps = m_effect.shaders.at(m_effect.techniques.at(2).passes.at(0).shaders[4]).payload;
    EXPECT_NE(ps.glsl.find("offset = 36"), std::string::npos) << ps.glsl;
}

TEST_F(EffectReflectionTest, StateBlocksBecomeDescriptions)
{
    const Fx::SamplerDesc& s = m_effect.samplers.at(Var("WrapSampler").stateBlock);
    EXPECT_EQ(s.filter, 0x55u);
    EXPECT_EQ(s.addressU, 1u);
    EXPECT_EQ(s.addressV, 2u);
    EXPECT_EQ(s.addressW, 4u);
    EXPECT_EQ(s.maxAnisotropy, 8u);
    EXPECT_EQ(s.comparisonFunc, 4u);
    EXPECT_EQ(s.borderColor[1], 0.5f);

    const Fx::BlendDesc& b = m_effect.blends.at(Var("AdditiveBlend").stateBlock);
    EXPECT_TRUE(b.renderTarget[0].blendEnable);
    EXPECT_FALSE(b.renderTarget[1].blendEnable);
    EXPECT_EQ(b.renderTarget[0].srcBlend, 2u);  // ONE, for every target
    EXPECT_EQ(b.renderTarget[7].destBlend, 2u);
    EXPECT_EQ(b.renderTarget[1].renderTargetWriteMask, 0x3);
    EXPECT_EQ(b.renderTarget[0].renderTargetWriteMask, 0xF);
    EXPECT_TRUE(b.independentBlendEnable);

    const Fx::DepthStencilDesc& d = m_effect.depthStencils.at(Var("StencilMark").stateBlock);
    EXPECT_EQ(d.depthFunc, 4u);
    EXPECT_TRUE(d.stencilEnable);
    EXPECT_EQ(d.stencilWriteMask, 0x0F);
    EXPECT_EQ(d.stencilReadMask, 0xFF);
    EXPECT_EQ(d.frontFace.stencilPassOp, 3u);
    EXPECT_EQ(d.backFace.stencilFunc, 1u);

    const Fx::RasterizerDesc& r = m_effect.rasterizers.at(Var("Wire").stateBlock);
    EXPECT_EQ(r.fillMode, 2u);
    EXPECT_EQ(r.cullMode, 2u);
    EXPECT_TRUE(r.frontCounterClockwise);
    EXPECT_EQ(r.depthBias, -2);
    EXPECT_EQ(r.slopeScaledDepthBias, 1.5f);
    EXPECT_FALSE(r.depthClipEnable);
}

TEST_F(EffectReflectionTest, TechniquesPassesAndStateAssignments)
{
    ASSERT_EQ(m_effect.techniques.size(), 3u);
    const Fx::EffectTechnique& main = m_effect.techniques[0];
    EXPECT_EQ(main.name, "Main");
    ASSERT_EQ(main.annotations.size(), 2u);
    EXPECT_EQ(main.annotations[0].text, "Default");
    ASSERT_EQ(main.passes.size(), 2u);
    const Fx::EffectPass& first = main.passes[0];
    EXPECT_EQ(first.name, "First");
    EXPECT_EQ(first.annotations.at(0).text, "first pass");
    EXPECT_TRUE(first.setsBlendState);
    EXPECT_EQ(m_effect.variables.at(first.blendState).name, "AdditiveBlend");
    EXPECT_EQ(first.blendFactor[2], 0.75f);
    EXPECT_EQ(first.sampleMask, 0x0Fu);
    EXPECT_EQ(m_effect.variables.at(first.depthStencilState).name, "StencilMark");
    EXPECT_EQ(first.stencilRef, 7u);
    EXPECT_EQ(m_effect.variables.at(first.rasterizerState).name, "Wire");
    EXPECT_EQ(first.shaders[0], -1);
    EXPECT_GE(first.shaders[4], 0);
    EXPECT_TRUE(first.inputSignature.empty());

    const Fx::EffectPass& second = main.passes[1];
    EXPECT_TRUE(second.setsBlendState);
    EXPECT_EQ(second.blendState, -1); // NULL: the defaults
    EXPECT_FALSE(second.setsDepthStencilState);
    EXPECT_FALSE(second.setsRasterizerState);
    EXPECT_EQ(second.shaders[4], first.shaders[4]);

    EXPECT_EQ(m_effect.techniques[1].name, "Legacy");
    EXPECT_EQ(m_effect.techniques[1].passes.at(0).shaders[0], -1);
}

TEST(EffectReflection, EffectsWithoutShadersAndRawTextWithMacros)
{
    // No shader at all: layouts still come from the compiled declarations.
    const std::string source = "#define START 0.5\n"
                               "float4 Tint : TINT = float4(START, START, 0, 1);\n"
                               "cbuffer Extra { float2 pair; float single; };\n"
                               "static const int Count = 3;\n"
                               "float Values[Count * 2];\n"
                               "technique11 Empty { }\n";
    Fx::EffectReflection e;
    std::string errors;
    ASSERT_TRUE(Orvane::Test::CompileAndLoad("noshaders.fx", source, e, errors)) << errors;
    ASSERT_EQ(e.variables.size(), 4u);
    EXPECT_EQ(e.variables[3].type.elements, 6u);
    EXPECT_TRUE(e.shaders.empty());
    ASSERT_EQ(e.techniques.size(), 1u);
    EXPECT_TRUE(e.techniques[0].passes.empty());
    std::vector<float> tint(4);
    ASSERT_EQ(e.variables[0].defaultValue.size(), 16u);
    std::memcpy(tint.data(), e.variables[0].defaultValue.data(), 16);
    EXPECT_EQ(tint, (std::vector<float>{0.5f, 0.5f, 0, 1}));
    EXPECT_EQ(e.variables[2].hlslOffset, 8u);
    EXPECT_EQ(e.constantBuffers.at(1).hlslSize, 12u);
}
