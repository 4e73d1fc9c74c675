// The environment-map node's effect.
//
// Building the cube: "LimitInputTexture" copies the source image clamped to
// MAXTEXTUREBRIGHTNESS. The fill techniques draw one full-screen triangle into all six faces
// of the top mip: a geometry stage sends it to every slice (SV_RenderTargetArrayIndex), and
// each pixel takes the direction of its texel: the source cube's colour there, the image's
// in one of the three panoramic mappings, or the flat background colour. The blur
// techniques build a mip from the coarser view in ENVMAPCUBEMAP: the box filter averages
// (bilinear taps at the target's texel centres), the other sums NUMBLURSAMPLESQSRT squared
// GGX-distributed taps of roughness ROUGHNESSLEVEL around the texel's direction.
//
// Applying it: "AnalyseTiles" appends the layer tiles that hold a surface of an affected
// object; the apply kernels run one 8 x 8 group per appended tile and add the environment
// into the layer's lighting buffer: as reflection (the blurred mip of the surface's
// roughness, and the blurriest mip for the diffuse part), as refraction, or mapped along the
// view ray. Pixels carry their material, not their object: ENVMAPMATERIALOBJECTBUFFER names
// the object index that drew each material slot, and AFFECTINGOBJECTMASK holds bit
// (index mod 32) of every affected object (all ones: every object).
//
// Cube faces are +X, -X, +Y, -Y, +Z, -Z, each addressed with (0, 0) at the top left in the
// Direct3D layout. Panoramas: equirectangular with +Z at the centre, +X to the right and +Y
// at the top; spherical (mirror ball) with +Z at the centre; dual paraboloid with the +Z
// hemisphere in the left half and the -Z hemisphere in the right.
#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

float Brightness : BRIGHTNESS = 1.0;
float EnvmapSpecularAmount : ENVMAPSPECULARAMOUNT = 1.0;
float EnvmapDiffuseAmount : ENVMAPDIFFUSEAMOUNT = 1.0;
float MaxTextureBrightness : MAXTEXTUREBRIGHTNESS = 1000000.0;
Texture2D<float4> DeferredEnvmapTexture : DEFERREDENVMAPTEXTURE;
TextureCube<float4> SourceCubeMap : SOURCECUBEMAP;
int UseFlatColour : USEFLATCOLOUR = 0;
float4 BackgroundColour : BACKGROUNDCOLOUR = float4(0, 0, 0, 0);
int NumBlurSamples : NUMBLURSAMPLES = 256;
int NumBlurSamplesSqrt : NUMBLURSAMPLESQSRT = 16;
TextureCube<float4> EnvmapCubeMap : ENVMAPCUBEMAP;
float RoughnessLevel : ROUGHNESSLEVEL = 0.0;
float EnvmapSize : ENVMAPSIZE = 512.0;
float NumEnvmapMips : NUMENVMAPMIPS = 10.0;
float4x4 EnvmapTransform : ENVMAPTRANSFORM;
float4x4 InvEnvmapTransform : INVENVMAPTRANSFORM;
float RefractiveSurfaceThickness : REFRACTIVESURFACETHICKNESS = 1.0;
uint AffectingObjectMask : AFFECTINGOBJECTMASK = 0xFFFFFFFF;
StructuredBuffer<uint> EnvmapMaterialObjects : ENVMAPMATERIALOBJECTBUFFER;
RWStructuredBuffer<uint> RWActiveTiles : RWACTIVETILEBUFFER;
StructuredBuffer<uint> ActiveTiles : ACTIVETILEBUFFER;
ByteAddressBuffer ActiveTileCount : ACTIVETILECOUNTBUFFER;

#define ENVMAP_PI 3.14159265

SamplerState EnvmapLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
    AddressW = Clamp;
};

SamplerState EnvmapLinearWrapU
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
    AddressV = Clamp;
};

BlendState EnvmapNoBlend
{
    BlendEnable[0] = FALSE;
};

DepthStencilState EnvmapNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState EnvmapNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

// ---- full-screen triangle and face routing -----------------------------------------------

struct EnvmapVertex
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

struct EnvmapFaceVertex
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    nointerpolation uint face : TEXCOORD1;
    uint slice : SV_RenderTargetArrayIndex;
};

EnvmapVertex FullScreenVS(uint id : SV_VertexID)
{
    // (-1, -1), (-1, 3), (3, -1): covers the viewport; uv (0, 0) at the top left.
    const float2 c = float2(id == 2 ? 3.0 : -1.0, id == 1 ? 3.0 : -1.0);
    EnvmapVertex o;
    o.pos = float4(c, 0.0, 1.0);
    o.uv = float2(c.x * 0.5 + 0.5, 0.5 - c.y * 0.5);
    return o;
}

[maxvertexcount(18)]
void AllFacesGS(triangle EnvmapVertex input[3], inout TriangleStream<EnvmapFaceVertex> stream)
{
    for (uint face = 0; face < 6; ++face) {
        for (int i = 0; i < 3; ++i) {
            EnvmapFaceVertex o;
            o.pos = input[i].pos;
            o.uv = input[i].uv;
            o.face = face;
            o.slice = face;
            stream.Append(o);
        }
        stream.RestartStrip();
    }
}

// The direction of a face texel (uv from the face's top-left corner).
float3 CubeFaceDirection(uint face, float2 uv)
{
    const float2 c = uv * 2.0 - 1.0;
    float3 d;
    if (face == 0)
        d = float3(1.0, -c.y, -c.x);
    else if (face == 1)
        d = float3(-1.0, -c.y, c.x);
    else if (face == 2)
        d = float3(c.x, 1.0, c.y);
    else if (face == 3)
        d = float3(c.x, -1.0, -c.y);
    else if (face == 4)
        d = float3(c.x, -c.y, 1.0);
    else
        d = float3(-c.x, -c.y, -1.0);
    return normalize(d);
}

// ---- building ------------------------------------------------------------------------------

float4 LimitInputTexturePS(EnvmapVertex i) : SV_Target
{
    const float4 c = DeferredEnvmapTexture.Load(int3(i.pos.xy, 0));
    return float4(min(c.rgb, MaxTextureBrightness), c.a);
}

float4 FlatColourPS(EnvmapFaceVertex i) : SV_Target
{
    return BackgroundColour;
}

float4 CubemapPS(EnvmapFaceVertex i) : SV_Target
{
    return SourceCubeMap.SampleLevel(EnvmapLinearClamp, CubeFaceDirection(i.face, i.uv), 0);
}

float2 EquirectangularUV(float3 d)
{
    const float longitude = atan2(d.x, d.z);
    const float latitude = asin(clamp(d.y, -1.0, 1.0));
    return float2(0.5 + longitude / (2.0 * ENVMAP_PI), 0.5 - latitude / ENVMAP_PI);
}

float2 SphericalUV(float3 d)
{
    const float m = 2.0 * sqrt(d.x * d.x + d.y * d.y + (d.z + 1.0) * (d.z + 1.0));
    return float2(0.5 + d.x / max(m, 1e-6), 0.5 - d.y / max(m, 1e-6));
}

float2 DualParaboloidUV(float3 d)
{
    const float k = 1.0 + abs(d.z);
    if (d.z >= 0.0)
        return float2((d.x / k * 0.5 + 0.5) * 0.5, -d.y / k * 0.5 + 0.5);
    return float2(0.5 + (-d.x / k * 0.5 + 0.5) * 0.5, -d.y / k * 0.5 + 0.5);
}

float4 EquirectangularPS(EnvmapFaceVertex i) : SV_Target
{
    const float2 uv = EquirectangularUV(CubeFaceDirection(i.face, i.uv));
    return DeferredEnvmapTexture.SampleLevel(EnvmapLinearWrapU, uv, 0);
}

float4 SphericalPS(EnvmapFaceVertex i) : SV_Target
{
    return DeferredEnvmapTexture.SampleLevel(EnvmapLinearClamp, SphericalUV(CubeFaceDirection(i.face, i.uv)), 0);
}

float4 DualParaboloidPS(EnvmapFaceVertex i) : SV_Target
{
    return DeferredEnvmapTexture.SampleLevel(EnvmapLinearClamp, DualParaboloidUV(CubeFaceDirection(i.face, i.uv)),
                                             0);
}

// ---- prefiltering --------------------------------------------------------------------------

float4 BoxFilterPS(EnvmapFaceVertex i) : SV_Target
{
    return EnvmapCubeMap.SampleLevel(EnvmapLinearClamp, CubeFaceDirection(i.face, i.uv), 0);
}

float4 BlurPS(EnvmapFaceVertex i) : SV_Target
{
    const float3 n = CubeFaceDirection(i.face, i.uv);
    const float3 up = abs(n.y) < 0.999 ? float3(0.0, 1.0, 0.0) : float3(1.0, 0.0, 0.0);
    const float3 tx = normalize(cross(up, n));
    const float3 ty = cross(n, tx);
    const float alpha = max(RoughnessLevel * RoughnessLevel, 1e-4);
    const int grid = max(NumBlurSamplesSqrt, 1);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    float weight = 0.0;
    for (int a = 0; a < grid; ++a) {
        for (int b = 0; b < grid; ++b) {
            const float u = (a + 0.5) / grid;
            const float v = (b + 0.5) / grid;
            const float phi = 2.0 * ENVMAP_PI * u;
            const float cosTheta = sqrt((1.0 - v) / (1.0 + (alpha * alpha - 1.0) * v));
            const float sinTheta = sqrt(saturate(1.0 - cosTheta * cosTheta));
            const float3 h = tx * (sinTheta * cos(phi)) + ty * (sinTheta * sin(phi)) + n * cosTheta;
            const float3 l = 2.0 * dot(n, h) * h - n;
            const float nl = dot(n, l);
            if (nl > 0.0) {
                sum += EnvmapCubeMap.SampleLevel(EnvmapLinearClamp, l, 0) * nl;
                weight += nl;
            }
        }
    }
    return weight > 0.0 ? sum / weight : EnvmapCubeMap.SampleLevel(EnvmapLinearClamp, n, 0);
}

// ---- application ---------------------------------------------------------------------------

bool EnvmapAffectsMaterial(uint materialIndex)
{
    if (AffectingObjectMask == 0xFFFFFFFFu)
        return true;
    const uint objectIndex = EnvmapMaterialObjects[min(materialIndex, 255u)];
    if (objectIndex == 0xFFFFFFFFu)
        return false;
    return ((AffectingObjectMask >> (objectIndex & 31u)) & 1u) != 0;
}

[numthreads(64, 1, 1)]
void AnalyseTilesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint index;
    DeferredTileInfo tile;
    if (!GetCullingTile(group, thread.x, index, tile))
        return;
    const uint2 origin = GetTilePixelPosition(tile);
    const float2 size = LightingGBufferSize();
    bool needed = false;
    for (uint y = 0; y < TILE_SIZE && !needed; ++y) {
        for (uint x = 0; x < TILE_SIZE && !needed; ++x) {
            const uint2 pixel = origin + uint2(x, y);
            if (pixel.x >= (uint)size.x || pixel.y >= (uint)size.y)
                continue;
            const float4 normal = LightingNumSamples <= 1 ? DeferredNormalBuffer.Load(int3(pixel, 0))
                                                          : LightingNormalBufferMS.Load(int2(pixel), 0);
            needed = GBufferHasSurface(normal) && EnvmapAffectsMaterial(DecodeGBufferMaterialIndex(normal));
        }
    }
    if (needed) {
        const uint slot = RWActiveTiles.IncrementCounter();
        RWActiveTiles[slot] = index;
    }
}

#define ENVMAP_APPLY_REFLECTION 0
#define ENVMAP_APPLY_REFRACTION 1
#define ENVMAP_APPLY_MAPPING 2

float3 EnvmapLookup(float3 worldDirection, float level)
{
    const float3 d = mul(float4(worldDirection, 0.0), InvEnvmapTransform).xyz;
    return EnvmapCubeMap.SampleLevel(EnvmapLinearClamp, normalize(d + 1e-8), level).rgb;
}

float3 EnvmapLight(LightingSample s, uint mode)
{
    const float3 n = s.m_input.m_normal;
    const float3 v = s.m_input.m_view;
    const float lastMip = max(NumEnvmapMips - 1.0, 0.0);
    if (mode == ENVMAP_APPLY_REFLECTION) {
        const float3 r = reflect(-v, n);
        const float3 specularColour = lerp(s.m_input.m_specularity.xxx, s.m_input.m_albedo, s.m_input.m_metallicness);
        const float3 diffuseColour = s.m_input.m_albedo * (1.0 - s.m_input.m_metallicness);
        const float3 specular = EnvmapLookup(r, s.m_input.m_roughness * lastMip) * specularColour;
        const float3 diffuse = EnvmapLookup(n, lastMip) * diffuseColour;
        return Brightness * (EnvmapSpecularAmount * specular + EnvmapDiffuseAmount * diffuse);
    }
    if (mode == ENVMAP_APPLY_REFRACTION) {
        // A thicker surface bends the ray further from the view direction.
        const float3 t = refract(-v, n, 1.0 / (1.0 + 0.33 * max(RefractiveSurfaceThickness, 0.0)));
        const float3 d = dot(t, t) > 0.0 ? t : reflect(-v, n);
        return Brightness * EnvmapSpecularAmount * EnvmapLookup(d, s.m_input.m_roughness * lastMip) *
               s.m_input.m_albedo;
    }
    return Brightness * EnvmapLookup(-v, 0.0) * s.m_input.m_albedo;
}

void ApplyEnvmap(uint3 group, uint2 thread, uint mode)
{
    const uint active = FoldedGroupIndex(group, DispatchFoldWidth);
    if (active >= ActiveTileCount.Load(0))
        return;
    const DeferredTileInfo tile = DeferredTileInfoBuffer[ActiveTiles[active]];
    const uint position = (tile.m_tilePixelPosition[0] & 0xFFFFu) | (tile.m_tilePixelPosition[1] << 16);
    uint2 pixel;
    uint pixelIndex;
    if (!GetTilePixel(position, thread, pixel, pixelIndex))
        return;
    uint samples = LightingNumSamples <= 1 ? 1u : GetLitSampleMask(pixelIndex);
    const uint pixelCount = LightingPixelCount();
    for (uint sample = 0; sample < 16 && samples != 0; ++sample) {
        if ((samples & (1u << sample)) == 0)
            continue;
        samples &= ~(1u << sample);
        const float4 normal = LightingNumSamples <= 1 ? DeferredNormalBuffer.Load(int3(pixel, 0))
                                                      : LightingNormalBufferMS.Load(int2(pixel), sample);
        if (!GBufferHasSurface(normal) || !EnvmapAffectsMaterial(DecodeGBufferMaterialIndex(normal)))
            continue;
        const LightingSample s = LoadLightingSample(pixel, sample);
        AddLighting(sample * pixelCount + pixelIndex, EnvmapLight(s, mode));
    }
}

[numthreads(8, 8, 1)]
void ApplyReflectionCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    ApplyEnvmap(group, thread.xy, ENVMAP_APPLY_REFLECTION);
}

[numthreads(8, 8, 1)]
void ApplyRefractionCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    ApplyEnvmap(group, thread.xy, ENVMAP_APPLY_REFRACTION);
}

[numthreads(8, 8, 1)]
void ApplyMappingCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    ApplyEnvmap(group, thread.xy, ENVMAP_APPLY_MAPPING);
}

// ---- techniques ----------------------------------------------------------------------------

#define ENVMAP_FACES_PASS(ps)                                                \
    pass P0                                                                  \
    {                                                                        \
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));              \
        SetGeometryShader(CompileShader(gs_5_0, AllFacesGS()));              \
        SetPixelShader(CompileShader(ps_5_0, ps()));                         \
        SetBlendState(EnvmapNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);        \
        SetDepthStencilState(EnvmapNoDepth, 0);                              \
        SetRasterizerState(EnvmapNoCull);                                    \
    }

technique11 LimitInputTexture
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, LimitInputTexturePS()));
        SetBlendState(EnvmapNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(EnvmapNoDepth, 0);
        SetRasterizerState(EnvmapNoCull);
    }
}

technique11 RenderFlatColourToEnvmap { ENVMAP_FACES_PASS(FlatColourPS) }
technique11 RenderCubemapToEnvmap { ENVMAP_FACES_PASS(CubemapPS) }
technique11 RenderDualParabaloidToEnvmap { ENVMAP_FACES_PASS(DualParaboloidPS) }
technique11 RenderSphericalToEnvmap { ENVMAP_FACES_PASS(SphericalPS) }
technique11 RenderEquirectangularToEnvmap { ENVMAP_FACES_PASS(EquirectangularPS) }
technique11 BlurCubemapBoxFilter { ENVMAP_FACES_PASS(BoxFilterPS) }
technique11 BlurCubemap { ENVMAP_FACES_PASS(BlurPS) }

technique11 AnalyseTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, AnalyseTilesCS())); } }
technique11 ApplyEnvmapReflection { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyReflectionCS())); } }
technique11 ApplyEnvmapRefraction { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyRefractionCS())); } }
technique11 ApplyEnvmapAsMapping { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyMappingCS())); } }
