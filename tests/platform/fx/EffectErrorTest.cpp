// Failures come back as text naming the source and line; structured buffers whose HLSL
// layout differs from std430 are refused.
#include "FxTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace Orvane;

namespace {

std::string CompileErrors(const std::string& name, const std::string& source)
{
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_FALSE(Fx::CompileEffect(name, source.data(), source.size(), bytes, errors)) << name;
    EXPECT_TRUE(bytes.empty());
    return errors;
}

// Serves named files from a map; records what it was asked.
class MapIncludes : public Fx::IncludeHandler {
public:
    std::map<std::string, std::string> files;
    std::vector<std::pair<std::string, const void*>> opened; // name, parent data
    int closed = 0;

    bool Open(Fx::IncludeType, const std::string& name, const void* parent, const void** data, uint32_t* bytes) override
    {
        const auto it = files.find(name);
        if (it == files.end())
            return false;
        opened.push_back({name, parent});
        *data = it->second.data();
        *bytes = static_cast<uint32_t>(it->second.size());
        return true;
    }
    void Close(const void*) override { ++closed; }
};

const char* const kPixelShader = "float4 PS() : SV_Target { return 1; }\n";

} // namespace

TEST(EffectErrors, UnknownStateInAPassNamesFileAndLine)
{
    const std::string source = std::string(kPixelShader) + // line 1
                               "technique11 T\n"            // 2
                               "{\n"                        // 3
                               "    pass P0\n"              // 4
                               "    {\n"                    // 5
                               "        SetPixelShader(CompileShader(ps_5_0, PS()));\n"
                               "        SetFooState(Something);\n" // 7
                               "    }\n"
                               "}\n";
    const std::string errors = CompileErrors("passes.fx", source);
    EXPECT_NE(errors.find("passes.fx(7,9): error: unknown state 'SetFooState' in pass 'P0'"), std::string::npos)
        << errors;
}

TEST(EffectErrors, HlslErrorInAFunctionBodyNamesFileAndLine)
{
    const std::string main = "float4 Colour;\n"
                             "\n"
                             "float4 PS() : SV_Target\n"
                             "{\n"
                             "    return Colour * undefinedThing;\n" // line 5
                             "}\n"
                             "technique11 T { pass P { SetPixelShader(CompileShader(ps_5_0, PS())); } }\n";
    std::string errors = CompileErrors("body.fx", main);
    EXPECT_NE(errors.find("body.fx(5): error: 'undefinedThing'"), std::string::npos) << errors;

    // Inside an included file the include's name and line are given.
    MapIncludes includes;
    includes.files["common.fxh"] = "float4 Helper(float4 x)\n"
                                   "{\n"
                                   "    return x * alsoUndefined;\n" // line 3 of common.fxh
                                   "}\n";
    const std::string withInclude = "#include \"common.fxh\"\n"
                                    "float4 PS() : SV_Target { return Helper(1); }\n"
                                    "technique11 T { pass P { SetPixelShader(CompileShader(ps_5_0, PS())); } }\n";
    std::vector<uint8_t> bytes;
    errors.clear();
    EXPECT_FALSE(Fx::CompileEffectSource("main.fx", withInclude.data(), withInclude.size(), {}, &includes, bytes, errors));
    EXPECT_NE(errors.find("common.fxh(3): error: 'alsoUndefined'"), std::string::npos) << errors;
    EXPECT_EQ(includes.closed, static_cast<int>(includes.opened.size()));
}

TEST(EffectErrors, MissingIncludeNamesFileAndLine)
{
    MapIncludes includes;
    const std::string source = "float4 Colour;\n#include \"missing.fxh\"\n";
    std::string output, errors;
    EXPECT_FALSE(Fx::PreprocessEffect("main.fx", source.data(), source.size(), {}, &includes, output, errors));
    EXPECT_NE(errors.find("main.fx(2): error: '#include' : Could not process include directive for header name: missing.fxh"),
              std::string::npos)
        << errors;
    // Without a handler every include is missing.
    errors.clear();
    EXPECT_FALSE(Fx::PreprocessEffect("main.fx", source.data(), source.size(), {}, nullptr, output, errors));
    EXPECT_NE(errors.find("main.fx(2): error:"), std::string::npos) << errors;
}

TEST(EffectErrors, EffectSyntaxProblems)
{
    struct Case {
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"SamplerState S { AddressU = Sideways; };", "t.fx(1,18): error: unknown value 'Sideways'"},
        {"SamplerState S { Colour = 1; };", "error: unknown sampler state 'Colour'"},
        {"BlendState B { BlendEnable[9] = TRUE; };", "error: state index out of range"},
        {"technique11 T { pass P { SetPixelShader(CompileShader(ps_5_0, Missing())); } }",
         "error: entry function 'Missing' not found"},
        {"float4 PS() : SV_Target { return 1; }\n"
         "technique11 T { pass P { SetVertexShader(CompileShader(ps_5_0, PS())); } }",
         "t.fx(2,56): error: profile 'ps_5_0' does not fit SetVertexShader"},
        {"float4 PS() : SV_Target { return 1; }\n"
         "technique11 T { pass P { SetPixelShader(CompileShader(ps_9_9, PS())); } }",
         "error: unknown profile 'ps_9_9'"},
        {"float4 PS(uniform int m) : SV_Target { return m; }\n"
         "technique11 T { pass P { SetPixelShader(CompileShader(ps_5_0, PS())); } }",
         "error: CompileShader gives 0 argument(s); 'PS' has 1 uniform parameter(s)"},
        {"float4 PS() : SV_Target { return 1; }\n"
         "technique11 T { pass P { SetPixelShader(CompileShader(ps_5_0, PS())); SetBlendState(Nothing, float4(0,0,0,0), 0); } }",
         "error: 'Nothing' is not a BlendState variable"},
        {"Texture2D A : register(t1);\nTexture2D B : register(t1);\n"
         "float4 PS() : SV_Target { return A.Load(int3(0,0,0)) + B.Load(int3(0,0,0)); }\n"
         "technique11 T { pass P { SetPixelShader(CompileShader(ps_5_0, PS())); } }",
         "error: 'B': register t1 is taken twice in 'PS'"},
        {"float4 c = float3(1, 2, 3);", "error: initial value of 'c' has 3 value(s); 4 expected"},
        {"float4 c : DRAWCOLOUR <string Name = 3;>;", "error: annotation 'Name' needs a string"},
        {"technique11 T { pass P { SetGeometryShader(ConstructGSWithSO(CompileShader(gs_5_0, G()), \"x\")); } }",
         "error: stream output (ConstructGSWithSO) is not supported"},
        {"tbuffer T { float4 x; };", "error: tbuffer is not supported"},
        {"float4 x; float4 x;", "error: 'x' declared twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string errors = CompileErrors("t.fx", c.source);
        EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
    }
}

TEST(EffectErrors, ValuesNestedTooDeeplyAreRefusedNotRecursedInto)
{
    // Deep enough to exhaust the stack if each level recursed unchecked.
    const std::string parentheses = "float x = " + std::string(100000, '(') + "1" + std::string(100000, ')') + ";";
    const std::string signs = "float x = " + std::string(100000, '-') + "1;";
    const std::string lists = "float4 x = " + std::string(50000, '{') + "1" + std::string(50000, '}') + ";";
    for (const std::string* source : {&parentheses, &signs, &lists}) {
        const std::string errors = CompileErrors("t.fx", *source);
        EXPECT_NE(errors.find("error: values nested too deeply"), std::string::npos) << errors.substr(0, 200);
    }
    const std::string fine = "float x = " + std::string(200, '(') + "1" + std::string(200, ')') + ";";
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_TRUE(Fx::CompileEffect("t.fx", fine.data(), fine.size(), bytes, errors)) << errors;
}

TEST(EffectErrors, MoreTextureSamplerPairsThanUnitsAreReported)
{
    std::string source = "SamplerState S;\nfloat4 PS(float2 uv : TEXCOORD0) : SV_Target\n{\n    float4 sum = 0;\n";
    std::string declarations;
    for (int i = 0; i < 33; ++i) {
        declarations += "Texture2D T" + std::to_string(i) + ";\n";
        source += "    sum += T" + std::to_string(i) + ".Sample(S, uv);\n";
    }
    source = declarations + source + "    return sum;\n}\n" +
             "technique11 T { pass P { SetPixelShader(CompileShader(ps_5_0, PS())); } }\n";
    const std::string errors = CompileErrors("units.fx", source);
    EXPECT_NE(errors.find("'PS' samples 33 texture and sampler pairs; at most 32 fit"), std::string::npos) << errors;
}

TEST(EffectErrors, StructuredBufferLayoutsMustEqualStd430)
{
    struct Case {
        const char* declaration;
        const char* expected; // null: accepted
    };
    const Case cases[] = {
        {"StructuredBuffer<float3> Points;",
         "structured buffer 'Points': element float3 has HLSL stride 12 but std430 stride 16"},
        {"struct Bad { float a; float2 b; }; StructuredBuffer<Bad> Items;",
         "structured buffer 'Items': struct 'Bad' member 'b' has HLSL offset 4 but std430 offset 8"},
        {"struct Padded { float3 p; }; RWStructuredBuffer<Padded> Items;",
         "struct 'Padded' has HLSL size 12 but std430 size 16"},
        {"struct Arr { float3 v[2]; float w; }; StructuredBuffer<Arr> Items;",
         "array 'v' of float3 has HLSL stride 12 but std430 stride 16"},
        {"StructuredBuffer<float4> Points;", nullptr},
        {"StructuredBuffer<float2> Points;", nullptr},
        {"struct Good { float3 p; float s; float4 c; uint flags[4]; }; StructuredBuffer<Good> Items;", nullptr},
        {"struct Particle { float4x4 m; float2 uv; float2 pad; }; AppendStructuredBuffer<Particle> Items;", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        // The buffer need not be used: a bad layout is refused wherever it is declared.
        const std::string source = std::string(c.declaration) + "\n" + kPixelShader +
                                   "technique11 T { pass P { SetPixelShader(CompileShader(ps_5_0, PS())); } }\n";
        std::vector<uint8_t> bytes;
        std::string errors;
        const bool ok = Fx::CompileEffect("buffers.fx", source.data(), source.size(), bytes, errors);
        if (c.expected == nullptr) {
            EXPECT_TRUE(ok) << errors;
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(errors.find("buffers.fx(1,"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
    }
}

TEST(EffectPreprocess, MacrosOfAnyLengthAndIncludesWithParentData)
{
    // More macros than the platform's table held (252).
    std::vector<Fx::ShaderMacro> macros;
    std::string sum = "0";
    for (int i = 0; i < 300; ++i) {
        macros.push_back({"VALUE_" + std::to_string(i), std::to_string(i)});
        sum += " + VALUE_" + std::to_string(i);
    }
    MapIncludes includes;
    includes.files["outer.fxh"] = "#include \"inner.fxh\"\nfloat OuterValue() { return INNER; }\n";
    includes.files["inner.fxh"] = "#define INNER 2\n";
    const std::string source = "#include \"outer.fxh\"\n"
                               "static const int Total = " + sum + ";\n"
                               "float4 PS() : SV_Target { return Total + OuterValue(); }\n";
    std::string output, errors;
    ASSERT_TRUE(Fx::PreprocessEffect("main.fx", source.data(), source.size(), macros, &includes, output, errors))
        << errors;
    EXPECT_EQ(output.find("VALUE_"), std::string::npos) << output;
    EXPECT_NE(output.find("+ 299"), std::string::npos) << output;
    EXPECT_NE(output.find("return 2;"), std::string::npos) << output;
    // Back in the main file after the include: its lines are marked again.
    EXPECT_NE(output.find("#line 2 \"main.fx\""), std::string::npos) << output;
    ASSERT_EQ(includes.opened.size(), 2u);
    EXPECT_EQ(includes.opened[0].first, "outer.fxh");
    EXPECT_EQ(includes.opened[0].second, nullptr);
    EXPECT_EQ(includes.opened[1].first, "inner.fxh");
    EXPECT_EQ(includes.opened[1].second, includes.files["outer.fxh"].data());
    EXPECT_EQ(includes.closed, 2);

    std::vector<uint8_t> bytes;
    errors.clear();
    EXPECT_FALSE(Fx::CompileEffectSource("main.fx", source.data(), source.size(), {{"1BAD", "x"}}, &includes, bytes, errors));
    EXPECT_NE(errors.find("invalid macro name '1BAD'"), std::string::npos) << errors;
}

TEST(EffectPreprocess, ByteOrderMarksAreNotText)
{
    MapIncludes includes;
    includes.files["bom.fxh"] = "\xEF\xBB\xBF" "float4 FromInclude() { return 2; }\n";
    const std::string source = "\xEF\xBB\xBF#include \"bom.fxh\"\n"
                               "float4 PS() : SV_Target { return FromInclude(); }\n"
                               "technique11 T { pass P { SetPixelShader(CompileShader(ps_5_0, PS())); } }\n";
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_TRUE(Fx::CompileEffectSource("bom.fx", source.data(), source.size(), {}, &includes, bytes, errors)) << errors;
}

TEST(EffectErrors, TruncatedSourcesFailCleanly)
{
    for (const char* name : {"reflection.fx", "layered.fx"}) {
        const std::string source = Orvane::Test::FxFixture(name);
        ASSERT_FALSE(source.empty());
        for (size_t cut = 7; cut < source.size(); cut += source.size() / 23) {
            SCOPED_TRACE(cut);
            std::vector<uint8_t> bytes;
            std::string errors;
            if (!Fx::CompileEffect(name, source.data(), cut, bytes, errors)) {
                EXPECT_FALSE(errors.empty());
                EXPECT_NE(errors.find("error"), std::string::npos) << errors;
                EXPECT_TRUE(bytes.empty());
            }
        }
    }
}

TEST(EffectPreprocess, PragmaOnceAndIncludeGuardsKeepHeadersSingle)
{
    MapIncludes includes;
    includes.files["once.fxh"] = "#pragma once\nfloat4 FromOnce() { return 1; }\n";
    includes.files["guarded.fxh"] = "#ifndef GUARDED_FXH\n#define GUARDED_FXH\nfloat4 FromGuarded() { return 2; }\n#endif\n";
    const std::string source = "#include \"once.fxh\"\n#include \"once.fxh\"\n"
                               "#include \"guarded.fxh\"\n#include \"guarded.fxh\"\n"
                               "float4 PS() : SV_Target { return FromOnce() + FromGuarded(); }\n"
                               "technique11 T { pass P { SetPixelShader(CompileShader(ps_5_0, PS())); } }\n";
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_TRUE(Fx::CompileEffectSource("once.fx", source.data(), source.size(), {}, &includes, bytes, errors)) << errors;
    EXPECT_EQ(errors.find("pragma"), std::string::npos) << errors;
    EXPECT_EQ(includes.closed, static_cast<int>(includes.opened.size()));
    EXPECT_EQ(includes.opened.size(), 3u); // the second once.fxh is not even opened
}
