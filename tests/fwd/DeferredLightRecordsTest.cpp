// The deferred lighting records in compiled effects against their C++ mirrors, and the
// loader's check that refuses an effect whose records differ.
#include "fwd/ShaderInclude.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/SharedRecordLayouts.h"

#include "platform/fx/EffectCompiler.h"
#include "platform/fx/EffectReflection.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace DeferredLightRecordsTests {

using namespace Orvane;

bool Compile(const std::string& source, Fx::EffectReflection& reflection, std::string& errors)
{
    Fwd::ShaderInclude handler;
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

using Offsets = std::vector<std::pair<const char*, size_t>>;

void ExpectOffsets(const Fx::TypeDesc& type, const Offsets& offsets, const char* record)
{
    for (const auto& [name, offset] : offsets) {
        const Fx::MemberDesc* m = Member(type, name);
        ASSERT_NE(m, nullptr) << record << "." << name;
        EXPECT_EQ(m->hlslOffset, offset) << record << "." << name;
    }
}

const char* const kRecordsEffect = R"(
#include "ShaderSharedStructures.h"

cbuffer DirectionalLightBuffer { DirectionalLightBufferStruct DirectionalLights; }
DeferredLight CurrentLight : CURRENTDEFERREDLIGHT;
DeferredLight LightBatch[DEFERRED_LIGHT_BATCH_SIZE] : DEFERREDLIGHTBATCH;
StructuredBuffer<DeferredLight> DeferredLightBuffer;
RWStructuredBuffer<DeferredTileInfo> TileInfos : RWDEFERREDTILEINFOBUFFER;
RWStructuredBuffer<RayResult> RayResults : RWRAYRESULTBUFFER;
RWStructuredBuffer<uint4> Output;

[numthreads(TILE_SIZE, TILE_SIZE, 1)]
void MainCS()
{
    DeferredLight l = DeferredLightBuffer[0];
    Output[0] = uint4(l.m_lightType, l.m_flags, asuint(mul(float4(l.m_position, 1), l.m_worldTransform).x),
                      l.m_affectedObjectsMask.w + l.m_bakedObjectIdsMask.x);
    Output[1] = uint4(DirectionalLights.m_numDirectionalLights, DirectionalLights.m_directionalLights[127].m_flags,
                      CurrentLight.m_lightType, LightBatch[3].m_flags);
    DeferredTileInfo t = TileInfos[0];
    t.m_materialFlags |= TILE_FLAGS_HASMSAA;
    t.m_maxDepth = INITIAL_TILE_ZMAX + GetTileWorldMinPos(t).y + asfloat(NUM_DISC_SAMPLES + DEFERRED_CS_WAVEFRONT_SIZE);
    TileInfos[1] = t;
    RayResult r = RayResults[0];
    r.m_hitDistance += l.m_backProjectProperties.w + l.m_areaLightScale.z + l.m_invProjXY + l.m_penumbraFalloffPower;
    RayResults[1] = r;
}
technique11 T { pass P0 { SetComputeShader(CompileShader(cs_5_0, MainCS())); } }
)";

TEST(DeferredLightRecordsTest, CompiledRecordsMatchTheirMirrors)
{
    Fx::EffectReflection r;
    std::string errors;
    ASSERT_TRUE(Compile(kRecordsEffect, r, errors)) << errors;

    const Fx::EffectVariable* lights = Variable(r, "DeferredLightBuffer");
    const Fx::EffectVariable* tiles = Variable(r, "TileInfos");
    const Fx::EffectVariable* rays = Variable(r, "RayResults");
    ASSERT_TRUE(lights && tiles && rays);
    EXPECT_EQ(lights->structuredStride, 512u);
    EXPECT_EQ(lights->structuredStride, sizeof(Fwd::DeferredLight));
    EXPECT_EQ(tiles->structuredStride, 56u);
    EXPECT_EQ(tiles->structuredStride, sizeof(Fwd::DeferredTileInfo));
    EXPECT_EQ(rays->structuredStride, 16u);
    EXPECT_EQ(rays->structuredStride, sizeof(Fwd::RayResult));

    // The raw variables: one record, and the batch of four.
    const Fx::EffectVariable* current = Variable(r, "CurrentLight");
    const Fx::EffectVariable* batch = Variable(r, "LightBatch");
    ASSERT_TRUE(current && batch);
    EXPECT_EQ(current->type.hlslSize, sizeof(Fwd::DeferredLight));
    EXPECT_EQ(batch->type.hlslSize, 4 * sizeof(Fwd::DeferredLight));
    EXPECT_EQ(batch->type.hlslStride, sizeof(Fwd::DeferredLight));

    using L = Fwd::DeferredLight;
    ExpectOffsets(current->type,
                  {{"m_worldTransform", offsetof(L, m_worldTransform)},
                   {"m_shadowTransform", offsetof(L, m_shadowTransform)},
                   {"m_viewToLocalTransform", offsetof(L, m_viewToLocalTransform)},
                   {"m_viewTransform", offsetof(L, m_viewTransform)},
                   {"m_viewProjectionTransform", offsetof(L, m_viewProjectionTransform)},
                   {"m_colour", offsetof(L, m_colour)},
                   {"m_shadowColour", offsetof(L, m_shadowColour)},
                   {"m_ambientColour", offsetof(L, m_ambientColour)},
                   {"m_position", offsetof(L, m_position)},
                   {"m_attenuationInner", offsetof(L, m_attenuationInner)},
                   {"m_direction", offsetof(L, m_direction)},
                   {"m_attenuationOuter", offsetof(L, m_attenuationOuter)},
                   {"m_coneAngleCosInner", offsetof(L, m_coneAngleCosInner)},
                   {"m_coneAngleCosOuter", offsetof(L, m_coneAngleCosOuter)},
                   {"m_shadowAmount", offsetof(L, m_shadowAmount)},
                   {"m_shadowBluriness", offsetof(L, m_shadowBluriness)},
                   {"m_lightType", offsetof(L, m_lightType)},
                   {"m_tanConeAngle", offsetof(L, m_tanConeAngle)},
                   {"m_scatterAmount", offsetof(L, m_scatterAmount)},
                   {"m_flags", offsetof(L, m_flags)},
                   {"m_areaLightScale", offsetof(L, m_areaLightScale)},
                   {"m_falloffPower", offsetof(L, m_falloffPower)},
                   {"m_penumbraFalloffPower", offsetof(L, m_penumbraFalloffPower)},
                   {"m_invProjXY", offsetof(L, m_invProjXY)},
                   {"m_pad0", offsetof(L, m_pad0)},
                   {"m_pad1", offsetof(L, m_pad1)},
                   {"m_affectedObjectsMask", offsetof(L, m_affectedObjectsMask)},
                   {"m_bakedObjectIdsMask", offsetof(L, m_bakedObjectIdsMask)},
                   {"m_backProjectProperties", offsetof(L, m_backProjectProperties)}},
                  "DeferredLight");

    const Fx::EffectVariable* directional = Variable(r, "DirectionalLights");
    ASSERT_NE(directional, nullptr);
    ASSERT_GE(directional->constantBuffer, 0);
    const Fx::ConstantBufferDesc& buffer = r.constantBuffers[directional->constantBuffer];
    EXPECT_EQ(buffer.name, "DirectionalLightBuffer");
    EXPECT_EQ(buffer.hlslSize, 12304u);
    EXPECT_EQ(buffer.hlslSize, sizeof(Fwd::DirectionalLightBufferStruct));
    using B = Fwd::DirectionalLightBufferStruct;
    ExpectOffsets(directional->type,
                  {{"m_directionalLights", offsetof(B, m_directionalLights)},
                   {"m_numDirectionalLights", offsetof(B, m_numDirectionalLights)},
                   {"m_pad2", offsetof(B, m_pad2)}},
                  "DirectionalLightBufferStruct");
    const Fx::MemberDesc* array = Member(directional->type, "m_directionalLights");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->type.hlslStride, sizeof(Fwd::DirectionalLight));
    using D = Fwd::DirectionalLight;
    ExpectOffsets(array->type,
                  {{"m_shadowColour", offsetof(D, m_shadowColour)},
                   {"m_direction", offsetof(D, m_direction)},
                   {"m_shadowFadeAmount", offsetof(D, m_shadowFadeAmount)},
                   {"m_flags", offsetof(D, m_flags)},
                   {"m_pad0", offsetof(D, m_pad0)},
                   {"m_affectedObjectsMask", offsetof(D, m_affectedObjectsMask)},
                   {"m_bakedObjectIdsMask", offsetof(D, m_bakedObjectIdsMask)}},
                  "DirectionalLight");

    std::string problem;
    EXPECT_TRUE(Fwd::CheckSharedRecordLayouts(r, problem)) << problem;
}

TEST(DeferredLightRecordsTest, LoaderCheckRefusesRecordsOfAnotherLayout)
{
    // Each effect hands a record over through the right name with the wrong layout.
    const struct {
        const char* declarations;
        const char* use;
        const char* named;
    } cases[] = {
        {"struct Small { float4 a; }; StructuredBuffer<Small> DeferredLightBuffer;",
         "Output[0] = asuint(DeferredLightBuffer[0].a);", "DeferredLightBuffer"},
        {"struct Tile { float4 a; float4 b; }; RWStructuredBuffer<Tile> Tiles : RWDEFERREDTILEINFOBUFFER;",
         "Tiles[1] = Tiles[0];", "Tiles"},
        {"struct Hit { float4 a; float4 b; }; StructuredBuffer<Hit> Hits : RAYRESULTBUFFER;",
         "Output[0] = asuint(Hits[0].b);", "Hits"},
        {"float4 Light[4] : CURRENTDEFERREDLIGHT;", "Output[0] = asuint(Light[3]);", "Light"},
        {"cbuffer DirectionalLightBuffer { float4 Lights[128]; uint Count; }",
         "Output[0] = asuint(Lights[Count]);", "DirectionalLightBuffer"},
    };
    for (const auto& c : cases) {
        const std::string source = std::string(c.declarations) + R"(
RWStructuredBuffer<uint4> Output;
[numthreads(1, 1, 1)] void MainCS() { )" + c.use + R"( }
technique11 T { pass P0 { SetComputeShader(CompileShader(cs_5_0, MainCS())); } }
)";
        Fx::EffectReflection r;
        std::string errors;
        ASSERT_TRUE(Compile(source, r, errors)) << c.named << ":\n" << errors;
        std::string problem;
        EXPECT_FALSE(Fwd::CheckSharedRecordLayouts(r, problem)) << c.named;
        EXPECT_NE(problem.find(c.named), std::string::npos) << problem;
    }
}

} // namespace DeferredLightRecordsTests
