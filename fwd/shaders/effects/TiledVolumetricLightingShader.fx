// Tiled volumetric lighting: light scattered by a participating medium in front of the
// surfaces of a render layer.
//
// Per light, the cull programs test every cell of 8 x 8 pixels by 8 depth slices against the
// light's reach and append the cells it touches (x | y << 12 | z << 24). The accumulate
// programs run one 8 x 8 group per appended cell: each pixel marches its 8 slices of the view
// ray (slice s spans [s, s + 1] x MAXDEPTH / NUMDEPTHSLICES along the ray, cut at the
// surface), adds the light's in-scattered colour of each slice times the smoke density
// there, and adds the sum, in fixed point (1/4096), to the pixel's 16-byte record
// (r, g, b, samples). "AccumulatePass" resolves the records into a texture; the composites
// scale it by UNIFORMAMOUNT (medium density x slice length) and add it to the layer or
// take it away.
#define DEFERRED_LIGHTING_KERNELS
#include "DeferredLightingFunctions.h"

#define ACCUM_SCALE 4096.0

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;
float SmokeDensity : SMOKEDENSITY = 1.0;
float SampleDensity : SAMPLEDENSITY = 0.1;
float ShadowNoiseAmount : SHADOWNOISE = 0.0;
float SmokeTime : SMOKETIME = 0.0;
float SmokeScale : SMOKESCALE = 1.0;
float MaxDepth : MAXDEPTH = 20.0;
float UniformAmount : UNIFORMAMOUNT = 0.0;
float TextureProjectionAmount : TEXTUREPROJECTIONAMOUNT = 0.0;
float3 SmokeUVScale : SMOKEUVSCALE = float3(1.0, 1.0, 1.0);
float2 InvTargetSize : INVTARGETSIZE = float2(1.0, 1.0);
float4 LightBackProjectProperties : LIGHTBACKPROJECTPROPERTIES;
float4x4 TextureProjectionTransform : TEXTUREPROJECTIONTRANSFORM;
uint NumDepthSlices : NUMDEPTHSLICES = 64;
uint TargetWidth : TARGETWIDTH = 8;
uint ViewportX0 : VIEWPORTX0 = 0;
uint ViewportY0 : VIEWPORTY0 = 0;
uint LinearSpaceLighting : LINEARSPACELIGHTING = 0;
uint3 CullTileCount : CULLTILECOUNT;
int ProjectedTextureEnabled : PROJECTEDTEXTUREENABLED = 0;
int LightIsOrthoProjection : LIGHTISORTHOPROJECTION = 0;

Texture2D<float4> ProjectLightTexture : PROJECTLIGHTTEXTURE;
Texture2D<float> VolumeShadowMap : SHADOWMAPBUFFER;
Texture2D<float4> VolumeVarianceShadowMap : VARIANCESHADOWMAPBUFFER;
Texture2DArray<float> VolumePointShadowMap : POINTSHADOWMAPBUFFER;
Texture2DArray<float4> VolumePointVarianceShadowMap : POINTVARIANCESHADOWMAPBUFFER;
Texture3D<float> SmokinessTexture : SMOKINESSTEXTURE;
RWTexture3D<float> RWSmokinessTexture : RWSMOKINESSTEXTURE;
RWStructuredBuffer<uint> RWActiveTileBuffer : RWACTIVETILEBUFFER;
StructuredBuffer<uint> ActiveTileBuffer : ACTIVETILEBUFFER;
StructuredBuffer<uint> ActiveTileCount : ACTIVETILECOUNTBUFFER;
uint MaxGroupsPerDimension : MAXGROUPSPERDIMENSION = 65535;
// The records as words (4 per pixel), so that each channel can be added atomically.
RWStructuredBuffer<uint> RWAccumBuffer : RWACCUMBUFFER;
StructuredBuffer<uint4> AccumBuffer : ACCUMBUFFER;
Texture2D<float4> AccumulationTexture : ACCUMULATIONTEXTURE;

SamplerState VolumeLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
    AddressW = Clamp;
};

SamplerState VolumeLinearWrap
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
    AddressV = Wrap;
    AddressW = Wrap;
};

#define CULL_POINT 0
#define CULL_SPOT 1
#define CULL_AREA 2

#define SHADOW_NONE 0
#define SHADOW_DEPTH 1
#define SHADOW_VARIANCE 2

// The unit view ray through a texture coordinate of the layer (0, 0 at the top left).
float3 ViewRay(float2 uv)
{
    float3 far = DecodeGBufferWorldPosition(uv, 1.0, DeferredViewProjectionInverse);
    float3 d = far - DeferredEyePosition;
    float l = length(d);
    return l > 0.0 ? d / l : float3(0.0, 0.0, 1.0);
}

// ---------------------------------------------------------------------------------------
// Cell culling: one thread per cell; CULLTILECOUNT cells, INVTARGETSIZE = 8 / view size,
// NUMDEPTHSLICES = cells in depth.
// ---------------------------------------------------------------------------------------

bool CellReached(uint3 cell, uint kind)
{
    DeferredLight light = CurrentDeferredLight;
    float t0 = MaxDepth * cell.z / max(NumDepthSlices, 1u);
    float t1 = MaxDepth * (cell.z + 1) / max(NumDepthSlices, 1u);
    float3 centre = float3(0.0, 0.0, 0.0);
    float3 corners[8];
    [unroll] for (uint i = 0; i < 8; ++i) {
        float2 uv = (float2(cell.xy) + float2(i & 1u, (i >> 1) & 1u)) * InvTargetSize;
        float t = (i & 4u) != 0 ? t1 : t0;
        corners[i] = DeferredEyePosition + ViewRay(uv) * t;
        centre += corners[i];
    }
    centre *= 0.125;
    float radius = 0.0;
    [unroll] for (uint j = 0; j < 8; ++j)
        radius = max(radius, length(corners[j] - centre));
    float reach = max(light.m_attenuationOuter, 1e-4);
    if (kind == CULL_AREA)
        reach += length(light.m_areaLightScale);
    float3 toCell = centre - light.m_position;
    float d = length(toCell);
    if (d > reach + radius)
        return false;
    if (kind == CULL_SPOT && d > radius) {
        // The cell's bounding sphere against the cone, widened by the sphere's angle.
        float cosAxis = dot(toCell / d, light.m_direction);
        float sinHalf = saturate(radius / d);
        float cosOuter = light.m_coneAngleCosOuter;
        float sinOuter = sqrt(saturate(1.0 - cosOuter * cosOuter));
        float cosWidened = cosOuter * sqrt(saturate(1.0 - sinHalf * sinHalf)) - sinOuter * sinHalf;
        if (cosAxis < cosWidened)
            return false;
    }
    return true;
}

void CullCells(uint3 id, uint kind)
{
    if (any(id >= CullTileCount))
        return;
    if (!CellReached(id, kind))
        return;
    uint slot = RWActiveTileBuffer.IncrementCounter();
    uint capacity, stride;
    RWActiveTileBuffer.GetDimensions(capacity, stride);
    if (slot < capacity)
        RWActiveTileBuffer[slot] = id.x | (id.y << 12) | (id.z << 24);
}

[numthreads(4, 4, 4)] void CullPointLightCS(uint3 id : SV_DispatchThreadID) { CullCells(id, CULL_POINT); }
[numthreads(4, 4, 4)] void CullSpotLightCS(uint3 id : SV_DispatchThreadID) { CullCells(id, CULL_SPOT); }
[numthreads(4, 4, 4)] void CullAreaLightCS(uint3 id : SV_DispatchThreadID) { CullCells(id, CULL_AREA); }

// ---------------------------------------------------------------------------------------
// Accumulation: one 8 x 8 group per appended cell; INVTARGETSIZE = 1 / view size,
// NUMDEPTHSLICES = slices S, TARGETWIDTH = the record rows' width.
// ---------------------------------------------------------------------------------------

// The lit fraction of a depth in 0..1 against the exponential variance moments the shadow-map
// stage stores: Chebyshev's bound on each warp, the smaller of the two.
float VolumeChebyshev(float mean, float meanSquare, float t)
{
    if (t <= mean)
        return 1.0;
    float variance = max(meanSquare - mean * mean, 1e-6 * max(mean * mean, 1e-6));
    float d = t - mean;
    return variance / (variance + d * d);
}

float VolumeEVSMVisibility(float4 moments, float depth)
{
    float4 t = EncodeEVSMMoments(saturate(depth - 0.002), float2(EVSM_POSITIVE_EXPONENT, EVSM_NEGATIVE_EXPONENT));
    return min(VolumeChebyshev(moments.x, moments.y, t.x), VolumeChebyshev(moments.z, moments.w, t.z));
}

float SpotVolumeShadow(DeferredLight light, float3 position, uint shadow)
{
    float4 p = mul(float4(position, 1.0), light.m_shadowTransform);
    if (p.w <= 0.0)
        return 1.0;
    float2 uv = p.xy / p.w;
    if (any(uv < 0.0) || any(uv > 1.0))
        return 1.0;
    float4 bp = LightBackProjectProperties;
    float lightDepth = p.w;
    if (shadow == SHADOW_VARIANCE) {
        float4 moments = VolumeVarianceShadowMap.SampleLevel(VolumeLinearClamp, uv, 0);
        return VolumeEVSMVisibility(moments, lightDepth / max(bp.w, 1e-6));
    }
    uint w, h;
    VolumeShadowMap.GetDimensions(w, h);
    int2 texel = clamp(int2(uv * float2(max(w, 1u), max(h, 1u))), int2(0, 0), int2(max(w, 1u), max(h, 1u)) - 1);
    float depth = VolumeShadowMap.Load(int3(texel, 0));
    float stored = LightIsOrthoProjection != 0 ? lerp(bp.z, bp.w, depth) : -bp.y / min(depth - bp.x, -1e-7);
    return stored >= lightDepth - (0.02 + 0.01 * lightDepth) ? 1.0 : 0.0;
}

// A point light's maps: six faces (+x, -x, +y, -y, +z, -z) drawn from the light through
// these matrices, with the near plane VOLUME_POINT_SHADOW_NEAR and the far plane 2 x reach +
// 10, as the shadow-map stage draws them.
float4x4 PointShadowFaceMatrices[6];
#define VOLUME_POINT_SHADOW_NEAR 0.002

uint VolumePointFace(float3 d)
{
    float3 a = abs(d);
    if (a.x >= a.y && a.x >= a.z)
        return d.x >= 0.0 ? 0u : 1u;
    if (a.y >= a.z)
        return d.y >= 0.0 ? 2u : 3u;
    return d.z >= 0.0 ? 4u : 5u;
}

// The lit fraction of a point light at a position of the volume: the face the direction from
// the light falls on, then the stored depth there (depth maps) or the exponential variance
// moments of the distance over the reach (variance maps).
float PointVolumeShadow(DeferredLight light, float3 position, uint shadow)
{
    float3 d = position - light.m_position;
    uint face = VolumePointFace(d);
    float4 clip = mul(float4(position, 1.0), PointShadowFaceMatrices[face]);
    if (clip.w <= 0.0)
        return 1.0;
    float2 uv = float2(clip.x / clip.w * 0.5 + 0.5, 0.5 - clip.y / clip.w * 0.5);
    float lightDepth = clip.w;
    if (shadow == SHADOW_VARIANCE) {
        float4 moments = VolumePointVarianceShadowMap.SampleLevel(VolumeLinearClamp, float3(uv, face), 0);
        return VolumeEVSMVisibility(moments, length(d) / (light.m_attenuationOuter + 0.001));
    }
    uint w, h, slices;
    VolumePointShadowMap.GetDimensions(w, h, slices);
    int2 size = int2(max(w, 1u), max(h, 1u));
    int2 texel = clamp(int2(uv * float2(size)), int2(0, 0), size - 1);
    float f = 2.0 * light.m_attenuationOuter + 10.0;
    float a = f / (f - VOLUME_POINT_SHADOW_NEAR);
    float depth = VolumePointShadowMap.Load(int4(texel, face, 0));
    float stored = -VOLUME_POINT_SHADOW_NEAR * a / min(depth - a, -1e-7);
    return stored >= lightDepth - (0.02 + 0.01 * lightDepth) ? 1.0 : 0.0;
}

float3 InScattered(DeferredLight light, float3 x, uint shadow, bool projected)
{
    float3 fromLight = x - light.m_position;
    float d = length(fromLight);
    float a = DeferredDistanceAttenuation(light, d);
    if (d > 0.0)
        a *= DeferredConeAttenuation(light, fromLight / d);
    if (a <= 0.0)
        return float3(0.0, 0.0, 0.0);
    float3 colour = light.m_colour.rgb;
    if (projected && ProjectedTextureEnabled != 0) {
        float4 p = mul(float4(x, 1.0), TextureProjectionTransform);
        if (p.w > 0.0) {
            float2 uv = p.xy / p.w;
            float3 t = ProjectLightTexture.SampleLevel(VolumeLinearClamp, uv, 0).rgb;
            colour *= lerp(float3(1.0, 1.0, 1.0), t, saturate(TextureProjectionAmount));
        }
    }
    if (shadow != SHADOW_NONE && light.m_lightType == LIGHT_TYPE_SPOT)
        a *= lerp(1.0, SpotVolumeShadow(light, x, shadow), saturate(light.m_shadowAmount));
    else if (shadow != SHADOW_NONE && light.m_lightType == LIGHT_TYPE_POINT)
        a *= lerp(1.0, PointVolumeShadow(light, x, shadow), saturate(light.m_shadowAmount));
    return colour * a * light.m_scatterAmount; // the record holds the amount squared
}

void AccumulateCell(uint groupIndex, uint2 thread, uint shadow, bool projected)
{
    // Folded dispatches run a few groups past the appended cells.
    if (groupIndex >= ActiveTileCount[0])
        return;
    uint packed = ActiveTileBuffer[groupIndex];
    uint3 cell = uint3(packed & 0xFFFu, (packed >> 12) & 0xFFFu, packed >> 24);
    uint2 pixel = cell.xy * 8 + thread;
    uint width, height;
    DeferredDepthBuffer.GetDimensions(width, height);
    float2 viewSize = 1.0 / max(InvTargetSize, float2(1e-9, 1e-9));
    if (pixel.x >= (uint)viewSize.x || pixel.y >= (uint)viewSize.y)
        return;
    float2 uv = (float2(pixel) + 0.5) * InvTargetSize;
    float surface = 1e30;
    if (width > 0 && pixel.x < width && pixel.y < height) {
        float depth = DeferredDepthBuffer.Load(int3(pixel, 0));
        if (depth < 1.0)
            surface = length(DecodeGBufferWorldPosition(uv, depth, DeferredViewProjectionInverse) - DeferredEyePosition);
    }
    float3 dir = ViewRay(uv);
    DeferredLight light = CurrentDeferredLight;
    uint slices = max(NumDepthSlices, 1u);
    float sliceLength = MaxDepth / slices;
    uint samples = clamp((uint)ceil(SampleDensity * 8.0), 1u, 8u);
    float3 sum = float3(0.0, 0.0, 0.0);
    [loop] for (uint k = 0; k < 8; ++k) {
        uint s = cell.z * 8 + k;
        if (s >= slices)
            break;
        float t0 = s * sliceLength;
        float t1 = min(t0 + sliceLength, surface);
        if (t1 <= t0)
            break;
        float covered = (t1 - t0) / max(sliceLength, 1e-6);
        float3 slice = float3(0.0, 0.0, 0.0);
        [loop] for (uint j = 0; j < samples; ++j) {
            float jitter = frac(sin(dot(float2(pixel) + j, float2(12.9898, 78.233))) * 43758.5453) - 0.5;
            float t = t0 + (t1 - t0) * saturate((j + 0.5) / samples + jitter * ShadowNoiseAmount / samples);
            slice += InScattered(light, DeferredEyePosition + dir * t, shadow, projected);
        }
        float smoke = SmokinessTexture.SampleLevel(VolumeLinearClamp, float3(float2(pixel) * SmokeUVScale.xy, (s + 0.5) * SmokeUVScale.z), 0);
        sum += slice / samples * covered * smoke;
    }
    if (all(sum <= 0.0))
        return;
    uint index = (pixel.y * TargetWidth + pixel.x) * 4;
    uint3 add = (uint3)min(sum * ACCUM_SCALE, 65535.0 * 256.0);
    InterlockedAdd(RWAccumBuffer[index], add.x);
    InterlockedAdd(RWAccumBuffer[index + 1], add.y);
    InterlockedAdd(RWAccumBuffer[index + 2], add.z);
    InterlockedAdd(RWAccumBuffer[index + 3], 1u);
}

#define ACCUMULATE_KERNEL(Name, Shadow, Projected)                                              \
    [numthreads(8, 8, 1)] void Name##CS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID) \
    {                                                                                         \
        AccumulateCell(group.x + group.y * max(MaxGroupsPerDimension, 1u), thread.xy, Shadow, Projected);             \
    }

ACCUMULATE_KERNEL(AccumulatePointLight, SHADOW_NONE, false)
ACCUMULATE_KERNEL(AccumulateSpotLight, SHADOW_NONE, false)
ACCUMULATE_KERNEL(AccumulateSpotLightProjectTexture, SHADOW_NONE, true)
ACCUMULATE_KERNEL(AccumulateSpotLightShadow, SHADOW_DEPTH, false)
ACCUMULATE_KERNEL(AccumulateSpotLightShadowProjectTexture, SHADOW_DEPTH, true)
ACCUMULATE_KERNEL(AccumulateSpotLightVarianceShadow, SHADOW_VARIANCE, false)
ACCUMULATE_KERNEL(AccumulateSpotLightVarianceShadowProjectTexture, SHADOW_VARIANCE, true)
ACCUMULATE_KERNEL(AccumulatePointLightShadow, SHADOW_DEPTH, false)
ACCUMULATE_KERNEL(AccumulatePointLightVarianceShadow, SHADOW_VARIANCE, false)
ACCUMULATE_KERNEL(AccumulateAreaLight, SHADOW_NONE, false)
ACCUMULATE_KERNEL(AccumulateAreaLightProjectedTexture, SHADOW_NONE, true)
ACCUMULATE_KERNEL(AccumulateMeshAreaLight, SHADOW_NONE, false)

#undef ACCUMULATE_KERNEL

// ---------------------------------------------------------------------------------------
// Smoke: a quarter-resolution field of animated value noise scaled by SMOKEDENSITY.
// ---------------------------------------------------------------------------------------

float Hash3(float3 p)
{
    return frac(sin(dot(p, float3(127.1, 311.7, 74.7))) * 43758.5453);
}

float ValueNoise(float3 p)
{
    float3 i = floor(p);
    float3 f = frac(p);
    f = f * f * (3.0 - 2.0 * f);
    float n000 = Hash3(i), n100 = Hash3(i + float3(1, 0, 0)), n010 = Hash3(i + float3(0, 1, 0)), n110 = Hash3(i + float3(1, 1, 0));
    float n001 = Hash3(i + float3(0, 0, 1)), n101 = Hash3(i + float3(1, 0, 1)), n011 = Hash3(i + float3(0, 1, 1)), n111 = Hash3(i + float3(1, 1, 1));
    float a = lerp(lerp(n000, n100, f.x), lerp(n010, n110, f.x), f.y);
    float b = lerp(lerp(n001, n101, f.x), lerp(n011, n111, f.x), f.y);
    return lerp(a, b, f.z);
}

[numthreads(4, 4, 4)] void GenerateSmokinessCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h, d;
    RWSmokinessTexture.GetDimensions(w, h, d);
    if (any(id >= uint3(w, h, d)))
        return;
    float2 uv = (float2(id.xy) + 0.5) * InvTargetSize;
    float z = MaxDepth * (id.z + 0.5) / max(NumDepthSlices, 1u);
    float3 x = DeferredEyePosition + ViewRay(uv) * z;
    float3 p = x / max(SmokeScale, 1e-4) + float3(0.0, SmokeTime, SmokeTime * 0.5);
    float n = 0.5 * ValueNoise(p) + 0.25 * ValueNoise(p * 2.03) + 0.25 * ValueNoise(p * 4.01);
    RWSmokinessTexture[id] = max(n, 0.0) * SmokeDensity * 2.0;
}

// ---------------------------------------------------------------------------------------
// Resolve and composite.
// ---------------------------------------------------------------------------------------

struct VolumeQuadOut
{
    float4 m_position : SV_Position;
    float2 m_uv : TEXCOORD0;
};

VolumeQuadOut VolumeQuadVS(float3 position : POSITION, float2 uv : TEXCOORD0)
{
    VolumeQuadOut o;
    o.m_position = float4(position.xy, 0.5, 1.0);
    o.m_uv = uv;
    return o;
}

float4 AccumulatePassPS(VolumeQuadOut i) : SV_Target
{
    int2 p = int2(i.m_position.xy) - int2(ViewportX0, ViewportY0);
    if (any(p < 0) || (uint)p.x >= TargetWidth)
        return float4(0.0, 0.0, 0.0, 0.0);
    uint count, stride;
    AccumBuffer.GetDimensions(count, stride);
    uint index = (uint)p.y * TargetWidth + (uint)p.x;
    if (index >= count)
        return float4(0.0, 0.0, 0.0, 0.0);
    uint4 r = AccumBuffer[index];
    return float4(float3(r.xyz) / ACCUM_SCALE, r.w > 0 ? 1.0 : 0.0);
}

float4 CompositePS(VolumeQuadOut i) : SV_Target
{
    uint w, h;
    AccumulationTexture.GetDimensions(w, h);
    int2 p = clamp(int2(i.m_uv * float2(w, h)), int2(0, 0), int2(max(w, 1u), max(h, 1u)) - 1);
    float3 light = AccumulationTexture.Load(int3(p, 0)).rgb * UniformAmount;
    if (LinearSpaceLighting == 0)
        light = pow(max(light, 0.0), 1.0 / 2.2);
    return float4(light, 0.0);
}

DepthStencilState VolumeNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState VolumeNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

BlendState VolumeNoBlend
{
    BlendEnable[0] = FALSE;
};

BlendState VolumeAddBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = ONE;
    BlendOp = ADD;
    SrcBlendAlpha = ZERO;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
};

BlendState VolumeSubtractBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = ONE;
    BlendOp = REV_SUBTRACT;
    SrcBlendAlpha = ZERO;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
};

#define VOLUME_QUAD_TECHNIQUE(Name, PixelShader, Blend)                \
    technique11 Name                                                  \
    {                                                                 \
        pass P0                                                       \
        {                                                             \
            SetVertexShader(CompileShader(vs_5_0, VolumeQuadVS()));   \
            SetGeometryShader(NULL);                                  \
            SetPixelShader(CompileShader(ps_5_0, PixelShader()));     \
            SetBlendState(Blend, float4(0, 0, 0, 0), 0xFFFFFFFF);     \
            SetDepthStencilState(VolumeNoDepth, 0);                   \
            SetRasterizerState(VolumeNoCull);                         \
        }                                                             \
    }

#define VOLUME_COMPUTE_TECHNIQUE(Name) \
    technique11 Name { pass P0 { SetComputeShader(CompileShader(cs_5_0, Name##CS())); } }

VOLUME_QUAD_TECHNIQUE(CompositeToScreen, CompositePS, VolumeAddBlend)
VOLUME_QUAD_TECHNIQUE(CompositeToScreenSubtractive, CompositePS, VolumeSubtractBlend)
VOLUME_QUAD_TECHNIQUE(AccumulatePass, AccumulatePassPS, VolumeNoBlend)
VOLUME_COMPUTE_TECHNIQUE(AccumulateSpotLight)
VOLUME_COMPUTE_TECHNIQUE(AccumulateSpotLightProjectTexture)
VOLUME_COMPUTE_TECHNIQUE(AccumulateSpotLightShadow)
VOLUME_COMPUTE_TECHNIQUE(AccumulateSpotLightShadowProjectTexture)
VOLUME_COMPUTE_TECHNIQUE(AccumulatePointLightShadow)
VOLUME_COMPUTE_TECHNIQUE(AccumulatePointLight)
VOLUME_COMPUTE_TECHNIQUE(AccumulateSpotLightVarianceShadow)
VOLUME_COMPUTE_TECHNIQUE(AccumulateSpotLightVarianceShadowProjectTexture)
VOLUME_COMPUTE_TECHNIQUE(AccumulatePointLightVarianceShadow)
VOLUME_COMPUTE_TECHNIQUE(AccumulateAreaLight)
VOLUME_COMPUTE_TECHNIQUE(AccumulateAreaLightProjectedTexture)
VOLUME_COMPUTE_TECHNIQUE(AccumulateMeshAreaLight)
VOLUME_COMPUTE_TECHNIQUE(CullSpotLight)
VOLUME_COMPUTE_TECHNIQUE(CullPointLight)
VOLUME_COMPUTE_TECHNIQUE(CullAreaLight)
VOLUME_COMPUTE_TECHNIQUE(GenerateSmokiness)

#undef VOLUME_QUAD_TECHNIQUE
#undef VOLUME_COMPUTE_TECHNIQUE
