// The built-in include handler and the headers it serves: names, the generated code, every
// header compiling (twice included, through its guard), and the shared records' layouts in
// compiled effects against their C++ mirrors.
#include "fwd/ShaderInclude.h"
#include "fwd/ShaderSharedStructures.h"

#include "platform/fx/EffectCompiler.h"
#include "platform/fx/EffectReflection.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using namespace Orvane;

namespace {

const char* const kHeaders[] = {
    "ShaderSharedStructures.h",   "ShaderStreams.h",
    "ShaderRandom.h",             "RaytracePrimitivesShader.h",
    "PerlinShader.h",             "FastPerlinShader.h",
    "SignedDistanceFunctions.h",  "QuaternionFunctions.h",
    "TriangleOctreeIntersection.h", "TriangleOctreeCapture.h",
    "TriangleOctreeDefs.h",       "GradientFunctions.h",
    "GradientFunctionsShader.h",  "FastBicubicFilter.h",
    "SphericalHarmonicsFunctions.h", "ProceduralShaderHelpers.h",
    "MappingShaderDefs.h",        "MappingSamplerShaderDefs.h",
    "DeferredLightingFunctions.h", "CameraProjectionHelpers.h",
    "ForwardLighting.h",          "ShadingModels.h",
    "SimplexNoise.h",             "ShaderBlending.h",
    "ModulatorFunctions.h",       "WorleyNoiseShader.h",
    "RigidBodyFunctions.h",       "LTCUtilities.h",
};

struct Served {
    bool ok = false;
    const void* data = reinterpret_cast<const void*>(0x1);
    uint32_t bytes = 12345;
};

Served Open(Fwd::ShaderInclude& handler, const std::string& name)
{
    Served s;
    s.ok = handler.Open(Fx::IncludeType::Local, name, nullptr, &s.data, &s.bytes);
    return s;
}

// Preprocesses with the built-in handler and compiles; the reflection of the result.
bool Compile(const std::string& source, Fx::EffectReflection& reflection, std::string& errors,
             const char* generated = nullptr)
{
    Fwd::ShaderInclude handler(generated);
    std::string text;
    if (!Fx::PreprocessEffect("test.fx", source.data(), source.size(), {}, &handler, text, errors))
        return false;
    std::vector<uint8_t> bytes;
    if (!Fx::CompileEffect("test.fx", text.data(), text.size(), bytes, errors))
        return false;
    return Fx::LoadEffect(bytes.data(), bytes.size(), reflection, errors);
}

const Fx::EffectVariable* Variable(const Fx::EffectReflection& r, const std::string& name)
{
    for (const Fx::EffectVariable& v : r.variables)
        if (v.name == name)
            return &v;
    return nullptr;
}

const Fx::MemberDesc* Member(const Fx::TypeDesc& type, const std::string& name)
{
    for (const Fx::MemberDesc& m : type.members)
        if (m.name == name)
            return &m;
    return nullptr;
}

} // namespace

TEST(ShaderIncludeTest, EveryBuiltInNameIsServedIgnoringCase)
{
    Fwd::ShaderInclude handler;
    for (const char* name : kHeaders) {
        const Served s = Open(handler, name);
        EXPECT_TRUE(s.ok) << name;
        EXPECT_NE(s.data, nullptr) << name;
        EXPECT_GT(s.bytes, 0u) << name;
        // Served without a terminator in the count, text of the size given.
        EXPECT_EQ(std::strlen(static_cast<const char*>(s.data)), s.bytes) << name;
    }
    const Served lower = Open(handler, "shadersharedstructures.h");
    const Served mixed = Open(handler, "ShaderSharedStructures.h");
    EXPECT_TRUE(lower.ok);
    EXPECT_EQ(lower.data, mixed.data);
    EXPECT_EQ(lower.bytes, mixed.bytes);

    const Served gradient = Open(handler, "GradientFunctions.h");
    const Served gradientShader = Open(handler, "GRADIENTFUNCTIONSSHADER.H");
    EXPECT_EQ(gradient.data, gradientShader.data);
    EXPECT_EQ(gradient.bytes, gradientShader.bytes);

    // Texts carry CR LF line ends.
    const std::string text(static_cast<const char*>(mixed.data), mixed.bytes);
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1);
}

TEST(ShaderIncludeTest, UnknownNamesFailWithTheOutputsUntouched)
{
    Fwd::ShaderInclude handler;
    for (const char* name : {"ShaderSharedStructures", "ShaderSharedStructures.h ", "Missing.h", "",
                             "shaders\\ShaderRandom.h"}) {
        const Served s = Open(handler, name);
        EXPECT_FALSE(s.ok) << name;
        EXPECT_EQ(s.data, reinterpret_cast<const void*>(0x1)) << name;
        EXPECT_EQ(s.bytes, 12345u) << name;
    }
}

TEST(ShaderIncludeTest, GeneratedCodeIsTheCreatorsTextOrAnEmptyInclude)
{
    Fwd::ShaderInclude none;
    const Served empty = Open(none, "GeneratedProceduralShaderCode.h");
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.bytes, 0u);

    const char* code = "#define GENERATED_VALUE 7\n";
    Fwd::ShaderInclude generated(code);
    const Served s = Open(generated, "generatedproceduralshadercode.h");
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.data, code);
    EXPECT_EQ(s.bytes, std::strlen(code));

    // Both compile when included.
    const std::string source = R"(
#include "GeneratedProceduralShaderCode.h"
#ifndef GENERATED_VALUE
#define GENERATED_VALUE 1
#endif
RWStructuredBuffer<uint> Output;
[numthreads(1, 1, 1)] void MainCS() { Output[0] = GENERATED_VALUE; }
technique11 T { pass P0 { SetComputeShader(CompileShader(cs_5_0, MainCS())); } }
)";
    Fx::EffectReflection reflection;
    std::string errors;
    EXPECT_TRUE(Compile(source, reflection, errors)) << errors;
    EXPECT_TRUE(Compile(source, reflection, errors, code)) << errors;
}

TEST(ShaderIncludeTest, EveryHeaderCompilesIncludedTwice)
{
    for (const char* name : kHeaders) {
        const std::string source = std::string("#include \"") + name + "\"\n#include \"" + name + R"("
RWStructuredBuffer<uint> Output;
[numthreads(1, 1, 1)] void MainCS() { Output[0] = 1; }
technique11 T { pass P0 { SetComputeShader(CompileShader(cs_5_0, MainCS())); } }
)";
        Fx::EffectReflection reflection;
        std::string errors;
        EXPECT_TRUE(Compile(source, reflection, errors)) << name << ":\n" << errors;
    }
}

TEST(ShaderIncludeTest, SharedRecordsMatchTheirMirrorsInCompiledEffects)
{
    const std::string source = R"(
#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"
#include "ShaderStreams.h"

cbuffer ForwardRenderLightBuffer { ForwardLightingConstantBufferStruct ForwardLights; }
StructuredBuffer<MaterialProperties> Materials;
RWStructuredBuffer<CloneInstance> Clones;
RWStructuredBuffer<SortElement> Sorted;
RWStructuredBuffer<uint4> Output;

[numthreads(1, 1, 1)]
void MainCS()
{
    MaterialProperties m = Materials[0];
    Output[0] = uint4(m.m_flag, m.m_textureIndex, asuint(GetMaterialColour(m).w), m.m_cullMode);
    Output[1] = uint4(ForwardLights.m_numDirectionalLights, ForwardLights.m_spotLights[3].m_flags,
                      ForwardLights.m_envmaps[1].m_cubemapIndex, ForwardLights.m_pad1);
    Output[2] = uint4(asuint(ForwardLights.m_ambientColour.x), ForwardLights.m_areaLights[2].m_flags,
                      ForwardLights.m_pointLights[5].m_affectedObjectsMask.y,
                      ForwardLights.m_ambientLights[7].m_affectedObjectsMask.w);
    CloneInstance c = Clones[0];
    c.m_index = CLONE_KILLED_INDEX;
    c.m_origScale = c.m_scale + float3(STREAM_COUNT, RandomHash(1), 0);
    Clones[0] = c;
    SortElement e = Sorted[0];
    e.m_value = ForwardLights.m_directionalLights[1].m_affectedObjectsMask.z;
    Sorted[0] = e;
}
technique11 T { pass P0 { SetComputeShader(CompileShader(cs_5_0, MainCS())); } }
)";
    Fx::EffectReflection r;
    std::string errors;
    ASSERT_TRUE(Compile(source, r, errors)) << errors;

    const Fx::EffectVariable* materials = Variable(r, "Materials");
    const Fx::EffectVariable* clones = Variable(r, "Clones");
    const Fx::EffectVariable* sorted = Variable(r, "Sorted");
    ASSERT_TRUE(materials && clones && sorted);
    EXPECT_EQ(materials->structuredStride, 132u);
    EXPECT_EQ(materials->structuredStride, sizeof(Fwd::MaterialProperties));
    EXPECT_EQ(clones->structuredStride, sizeof(Fwd::CloneInstance));
    EXPECT_EQ(sorted->structuredStride, sizeof(Fwd::SortElement));

    const Fx::EffectVariable* lights = Variable(r, "ForwardLights");
    ASSERT_NE(lights, nullptr);
    ASSERT_GE(lights->constantBuffer, 0);
    const Fx::ConstantBufferDesc& buffer = r.constantBuffers[lights->constantBuffer];
    EXPECT_EQ(buffer.name, "ForwardRenderLightBuffer");
    EXPECT_EQ(buffer.hlslSize, 6448u);
    EXPECT_EQ(lights->hlslOffset, 0u);
    EXPECT_EQ(lights->type.hlslSize, sizeof(Fwd::ForwardLightingConstantBufferStruct));

    using F = Fwd::ForwardLightingConstantBufferStruct;
    const struct {
        const char* name;
        size_t offset;
        size_t expected;
    } fields[] = {
        {"m_directionalLights", offsetof(F, m_directionalLights), 0},
        {"m_pointLights", offsetof(F, m_pointLights), 192},
        {"m_spotLights", offsetof(F, m_spotLights), 1216},
        {"m_areaLights", offsetof(F, m_areaLights), 3776},
        {"m_ambientLights", offsetof(F, m_ambientLights), 5824},
        {"m_envmaps", offsetof(F, m_envmaps), 6080},
        {"m_ambientColour", offsetof(F, m_ambientColour), 6400},
        {"m_numDirectionalLights", offsetof(F, m_numDirectionalLights), 6416},
        {"m_numPointLights", offsetof(F, m_numPointLights), 6420},
        {"m_numSpotLights", offsetof(F, m_numSpotLights), 6424},
        {"m_numAreaLights", offsetof(F, m_numAreaLights), 6428},
        {"m_numAmbientLights", offsetof(F, m_numAmbientLights), 6432},
        {"m_numEnvmaps", offsetof(F, m_numEnvmaps), 6436},
        {"m_pad0", offsetof(F, m_pad0), 6440},
        {"m_pad1", offsetof(F, m_pad1), 6444},
    };
    for (const auto& field : fields) {
        const Fx::MemberDesc* m = Member(lights->type, field.name);
        ASSERT_NE(m, nullptr) << field.name;
        EXPECT_EQ(m->hlslOffset, field.expected) << field.name;
        EXPECT_EQ(m->hlslOffset, field.offset) << field.name;
    }

    // Every record's element stride and member offsets equal the mirror's.
    const struct {
        const char* array;
        size_t stride;
        std::vector<std::pair<const char*, size_t>> members;
    } records[] = {
        {"m_directionalLights", sizeof(Fwd::ForwardDirectionalLight),
         {{"m_direction", offsetof(Fwd::ForwardDirectionalLight, m_direction)},
          {"m_affectedObjectsMask", offsetof(Fwd::ForwardDirectionalLight, m_affectedObjectsMask)}}},
        {"m_pointLights", sizeof(Fwd::ForwardPointLight),
         {{"m_position", offsetof(Fwd::ForwardPointLight, m_position)},
          {"m_attenuationInner", offsetof(Fwd::ForwardPointLight, m_attenuationInner)},
          {"m_flags", offsetof(Fwd::ForwardPointLight, m_flags)},
          {"m_affectedObjectsMask", offsetof(Fwd::ForwardPointLight, m_affectedObjectsMask)}}},
        {"m_spotLights", sizeof(Fwd::ForwardSpotLight),
         {{"m_colour", offsetof(Fwd::ForwardSpotLight, m_colour)},
          {"m_direction", offsetof(Fwd::ForwardSpotLight, m_direction)},
          {"m_attenuationOuter", offsetof(Fwd::ForwardSpotLight, m_attenuationOuter)},
          {"m_shadowMapIndex", offsetof(Fwd::ForwardSpotLight, m_shadowMapIndex)},
          {"m_penumbraPower", offsetof(Fwd::ForwardSpotLight, m_penumbraPower)},
          {"m_affectedObjectsMask", offsetof(Fwd::ForwardSpotLight, m_affectedObjectsMask)}}},
        {"m_areaLights", sizeof(Fwd::ForwardAreaLight),
         {{"m_areaLightScale", offsetof(Fwd::ForwardAreaLight, m_areaLightScale)},
          {"m_attenuationOuter", offsetof(Fwd::ForwardAreaLight, m_attenuationOuter)},
          {"m_flags", offsetof(Fwd::ForwardAreaLight, m_flags)},
          {"m_affectedObjectsMask", offsetof(Fwd::ForwardAreaLight, m_affectedObjectsMask)}}},
        {"m_ambientLights", sizeof(Fwd::ForwardAmbientLight),
         {{"m_affectedObjectsMask", offsetof(Fwd::ForwardAmbientLight, m_affectedObjectsMask)}}},
        {"m_envmaps", sizeof(Fwd::ForwardEnvmap),
         {{"m_brightness", offsetof(Fwd::ForwardEnvmap, m_brightness)},
          {"m_cubemapIndex", offsetof(Fwd::ForwardEnvmap, m_cubemapIndex)},
          {"m_mode", offsetof(Fwd::ForwardEnvmap, m_mode)}}},
    };
    for (const auto& record : records) {
        const Fx::MemberDesc* array = Member(lights->type, record.array);
        ASSERT_NE(array, nullptr) << record.array;
        EXPECT_EQ(array->type.hlslStride, record.stride) << record.array;
        for (const auto& [name, offset] : record.members) {
            const Fx::MemberDesc* m = Member(array->type, name);
            ASSERT_NE(m, nullptr) << record.array << "." << name;
            EXPECT_EQ(m->hlslOffset, offset) << record.array << "." << name;
        }
    }
}

TEST(ShaderIncludeTest, StructuredBufferCheckRefusesLayoutsThatDifferFromStd430)
{
    // Why the shared records avoid float4 after odd offsets and float3 arrays.
    const char* const bad[] = {"struct S { float a; float4 b; };", "struct S { float3 a[2]; };"};
    for (const char* declaration : bad) {
        const std::string source = std::string(declaration) + R"(
RWStructuredBuffer<S> Buffer;
[numthreads(1, 1, 1)] void MainCS() { S s = Buffer[0]; Buffer[1] = s; }
technique11 T { pass P0 { SetComputeShader(CompileShader(cs_5_0, MainCS())); } }
)";
        Fx::EffectReflection reflection;
        std::string errors;
        EXPECT_FALSE(Compile(source, reflection, errors)) << declaration;
    }
}
