// Effects: creating a mid-size effect from its cached compiled container (reading the
// container, making the GPU shaders, states and constant buffers) beside compiling it from
// source and creating it, the road of an effect that is not in the cache.
#include "bench/common/BenchSupport.h"

#include "platform/fx/Effect.h"
#include "platform/fx/EffectCompiler.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/window/GLContext.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Orvane;

namespace {

// A material effect of the usual size: a constant block of some twenty values, three
// textures, two samplers, state blocks, and four techniques over three vertex and four
// pixel shaders.
const char* const kEffect = R"(
float4x4 World : WORLD;
float4x4 ViewProjection : VIEWPROJECTION;
float4x4 LightViewProjection : LIGHTVIEWPROJECTION;
float3 CameraPosition : CAMERAPOSITION;
float3 LightDirection : LIGHTDIRECTION = float3(0.3, -0.8, 0.5);
float4 LightColour : LIGHTCOLOUR = float4(1, 1, 1, 1);
float4 AmbientColour : AMBIENTCOLOUR = float4(0.1, 0.1, 0.12, 1);
float4 DiffuseColour : DIFFUSECOLOUR = float4(1, 1, 1, 1);
float4 SpecularColour : SPECULARCOLOUR = float4(1, 1, 1, 1);
float SpecularPower : SPECULARPOWER = 32;
float FresnelPower : FRESNELPOWER = 5;
float NormalStrength : NORMALSTRENGTH = 1;
float2 UVScale : UVSCALE = float2(1, 1);
float2 UVOffset : UVOFFSET;
float AlphaCutoff : ALPHACUTOFF = 0.5;
float ShadowBias : SHADOWBIAS = 0.002;
float Time : TIME;
bool UseNormalMap : USENORMALMAP = true;

Texture2D DiffuseMap : DIFFUSEMAP;
Texture2D NormalMap : NORMALMAP;
Texture2D<float> ShadowMap : SHADOWMAP;

SamplerState LinearWrap
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = WRAP;
    AddressV = WRAP;
};

SamplerState PointClamp
{
    Filter = MIN_MAG_MIP_POINT;
    AddressU = CLAMP;
    AddressV = CLAMP;
};

BlendState NoBlend { BlendEnable[0] = FALSE; };
BlendState AlphaBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
};
DepthStencilState DepthOn { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
DepthStencilState DepthRead { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };
RasterizerState CullBack { CullMode = BACK; };
RasterizerState CullNone { CullMode = NONE; };

struct VSIn
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float4 tangent : TANGENT;
    float2 uv : TEXCOORD0;
};

struct VSOut
{
    float4 pos : SV_Position;
    float3 world : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float4 tangent : TEXCOORD2;
    float2 uv : TEXCOORD3;
    float4 shadow : TEXCOORD4;
};

VSOut MainVS(VSIn i)
{
    VSOut o;
    const float4 world = mul(float4(i.position, 1), World);
    o.pos = mul(world, ViewProjection);
    o.world = world.xyz;
    o.normal = normalize(mul(float4(i.normal, 0), World).xyz);
    o.tangent = float4(normalize(mul(float4(i.tangent.xyz, 0), World).xyz), i.tangent.w);
    o.uv = i.uv * UVScale + UVOffset;
    o.shadow = mul(world, LightViewProjection);
    return o;
}

float4 ShadowVS(VSIn i) : SV_Position
{
    return mul(mul(float4(i.position, 1), World), LightViewProjection);
}

struct WireOut
{
    float4 pos : SV_Position;
    float4 colour : COLOR0;
};

WireOut WireVS(VSIn i)
{
    WireOut o;
    o.pos = mul(mul(float4(i.position, 1), World), ViewProjection);
    o.colour = float4(abs(i.normal), 1);
    return o;
}

float3 SurfaceNormal(VSOut i)
{
    float3 n = normalize(i.normal);
    if (UseNormalMap) {
        const float3 t = normalize(i.tangent.xyz);
        const float3 b = cross(n, t) * i.tangent.w;
        float3 m = NormalMap.Sample(LinearWrap, i.uv).xyz * 2 - 1;
        m.xy *= NormalStrength;
        n = normalize(m.x * t + m.y * b + m.z * n);
    }
    return n;
}

float Shadow(float4 shadow)
{
    const float3 p = shadow.xyz / shadow.w;
    const float2 uv = p.xy * float2(0.5, -0.5) + 0.5;
    float lit = 0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            const float d = ShadowMap.Sample(PointClamp, uv + float2(x, y) / 2048.0);
            lit += p.z - ShadowBias <= d ? 1.0 : 0.0;
        }
    }
    return lit / 9.0;
}

float4 Shade(VSOut i, bool shadowed)
{
    const float4 albedo = DiffuseMap.Sample(LinearWrap, i.uv) * DiffuseColour;
    const float3 n = SurfaceNormal(i);
    const float3 l = normalize(-LightDirection);
    const float3 v = normalize(CameraPosition - i.world);
    const float3 h = normalize(l + v);
    const float diffuse = saturate(dot(n, l));
    const float specular = pow(saturate(dot(n, h)), SpecularPower);
    const float fresnel = pow(1 - saturate(dot(n, v)), FresnelPower);
    const float light = shadowed ? Shadow(i.shadow) : 1.0;
    float3 colour = albedo.rgb * (AmbientColour.rgb + LightColour.rgb * diffuse * light);
    colour += SpecularColour.rgb * (specular * light + fresnel * 0.1);
    return float4(colour, albedo.a);
}

float4 LitPS(VSOut i) : SV_Target { return Shade(i, true); }
float4 LitNoShadowPS(VSOut i) : SV_Target { return Shade(i, false); }

float4 CutoutPS(VSOut i) : SV_Target
{
    const float4 c = Shade(i, true);
    clip(c.a - AlphaCutoff);
    return c;
}

float4 WirePS(WireOut i) : SV_Target { return i.colour * (0.75 + 0.25 * sin(Time)); }
void ShadowPS() {}

technique11 Lit
{
    pass Opaque
    {
        SetVertexShader(CompileShader(vs_5_0, MainVS()));
        SetPixelShader(CompileShader(ps_5_0, LitPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthOn, 0);
        SetRasterizerState(CullBack);
    }
    pass Transparent
    {
        SetVertexShader(CompileShader(vs_5_0, MainVS()));
        SetPixelShader(CompileShader(ps_5_0, LitNoShadowPS()));
        SetBlendState(AlphaBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthRead, 0);
        SetRasterizerState(CullNone);
    }
}

technique11 Cutout
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MainVS()));
        SetPixelShader(CompileShader(ps_5_0, CutoutPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthOn, 0);
        SetRasterizerState(CullNone);
    }
}

technique11 ShadowCaster
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ShadowVS()));
        SetPixelShader(CompileShader(ps_5_0, ShadowPS()));
        SetDepthStencilState(DepthOn, 0);
        SetRasterizerState(CullBack);
    }
}

technique11 Wireframe
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, WireVS()));
        SetPixelShader(CompileShader(ps_5_0, WirePS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthOn, 0);
        SetRasterizerState(CullNone);
    }
}
)";

Gpu::Device* g_device = nullptr;
Gpu::Context* g_context = nullptr;
std::vector<uint8_t> g_cached;

std::vector<uint8_t> Compile()
{
    std::vector<uint8_t> bytes;
    std::string errors;
    if (!Fx::CompileEffect("material.fx", kEffect, std::strlen(kEffect), bytes, errors))
        Bench::Fail("compiling the effect: " + errors);
    return bytes;
}

std::unique_ptr<Fx::Effect> Create(const std::vector<uint8_t>& bytes)
{
    std::string error;
    std::unique_ptr<Fx::Effect> effect = Fx::Effect::Create(bytes.data(), bytes.size(), 0, g_device, &error);
    if (!effect)
        Bench::Fail("creating the effect: " + error);
    return effect;
}

// What both roads must agree on: the container they create from, and what the created
// effect describes.
std::string Describe(Fx::Effect& effect)
{
    Fx::EffectDesc desc;
    Bench::Check(effect.GetDesc(&desc), "effect description");
    const std::vector<uint8_t> saved = Fx::SaveEffect(effect.Reflection());
    return std::to_string(desc.Techniques) + " techniques, " + std::to_string(desc.GlobalVariables) +
           " variables, container " + std::to_string(Bench::Checksum(saved.data(), saved.size()));
}

void Verify()
{
    const std::vector<uint8_t> fresh = Compile();
    Bench::Check(fresh == g_cached, "compiling twice gives different containers");
    std::unique_ptr<Fx::Effect> fromCache = Create(g_cached);
    std::unique_ptr<Fx::Effect> compiled = Create(fresh);
    Bench::Check(Describe(*fromCache) == Describe(*compiled), "the cached and the compiled effect differ");
    Bench::Check(fromCache->GetTechniqueByName("Lit")->GetPassByIndex(1)->IsValid(), "the effect's passes");
}

void BM_CreateFromCache(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<Fx::Effect> effect = Create(g_cached);
        benchmark::DoNotOptimize(effect.get());
    }
    state.SetLabel("goal: time<=0.02");
}

void BM_CompileAndCreate(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<Fx::Effect> effect = Create(Compile());
        benchmark::DoNotOptimize(effect.get());
    }
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Bench::Check(Gpu::CreateDevice(0, &g_device, &g_context) == Gpu::S_OK, "creating the GPU device");
    g_cached = Compile();
    Verify();

    benchmark::RegisterBenchmark("effects/material/ours", BM_CreateFromCache)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("effects/material/ref", BM_CompileAndCreate)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Gpu::SafeRelease(g_context);
    Gpu::SafeRelease(g_device);
    Platform::GLContext::Destroy();
    return 0;
}
