// Built-in header of "ProbeLightingShader": the techniques that evaluate and show the probes.
//
// Evaluation: a surface takes light from the probes around it. Each grid whose unit box
// (-1..1) holds the surface gives the eight lattice probes of its cell, weighted
// trilinearly; each point probe gives itself, weighted by 1 / (1 + distance^2). Two terms
// lower a probe's weight: a probe behind the surface (against its normal) counts less, and a
// probe whose depth map sees a nearer surface in the direction of the point counts almost
// nothing (it sits behind a wall). The weighted mean of the diffuse maps, looked up along the
// normal, lights the albedo; the weighted mean of the probe maps along the reflected view,
// at the mip of the roughness, lights the specular colour:
//   light = DIFFUSEBRIGHTNESS x albedo x (1 - metallicness) x diffuse
//         + SPECULARBRIGHTNESS x lerp(specularity, albedo, metallicness) x specular
// and is added into the caller's lighting buffer.
//
// Objects: AFFECTINGOBJECTMASK holds one bit per object index 0..127; all ones lights
// everything. Screen pixels carry their material: ENVMAPMATERIALOBJECTBUFFER names the
// object drawn with each material slot. Ray hits and points carry their object index.
//
// Layer pass: "AnalyseTiles" (64 tiles a group over the layer's tile list) appends the
// tiles worth lighting to RWACTIVETILEBUFFER; "EvaluateProbeLightingOctahedral" runs one
// 8 x 8 group per appended tile, reading the count from ACTIVETILECOUNTBUFFER.
// Sample pass: "EvaluateProbeLightingOctahedralCSBuffers" runs one thread per sample, 256 a
// group.
// Display: "ProbeDisplay" draws one sphere instance per point probe, "ProbeGridDisplay" one
// per probe of grid GRIDDISPLAYINDEX, PROBEDISPLAYRADIUS wide, coloured by the diffuse map
// (SHOWPROBES 1) or the probe map (2) along the sphere's normal.
#ifndef PROBELIGHTINGEVALUATION_H
#define PROBELIGHTINGEVALUATION_H

#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"
#include "RayHitLightingFunctions.h"

uint4 ProbeEvalAffectingObjectMask : AFFECTINGOBJECTMASK = uint4(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
StructuredBuffer<uint> ProbeEvalMaterialObjects : ENVMAPMATERIALOBJECTBUFFER;
Texture2DArray<uint> ProbeEvalDepthAtlas : PROBEDEPTHMAPATLAS;
uint ProbeEvalNumMips : NUMMIPS = 1;
float ProbeEvalSpecularBrightness : SPECULARBRIGHTNESS = 1.0;
float ProbeEvalDiffuseBrightness : DIFFUSEBRIGHTNESS = 1.0;
RWStructuredBuffer<uint> ProbeEvalRWActiveTiles : RWACTIVETILEBUFFER;
StructuredBuffer<uint> ProbeEvalActiveTiles : ACTIVETILEBUFFER;
ByteAddressBuffer ProbeEvalActiveTileCount : ACTIVETILECOUNTBUFFER;

uint ProbeEvalShowProbes : SHOWPROBES = 0;
float ProbeEvalDisplayRadius : PROBEDISPLAYRADIUS = 0.5;
uint ProbeEvalGridDisplayIndex : GRIDDISPLAYINDEX = 0;
float4x4 ProbeEvalViewProjection : VIEWPROJECTION;

SamplerState ProbeEvalLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
    AddressW = Clamp;
};

// ---- object mask ------------------------------------------------------------------------

bool ProbeEvalMaskIsFull()
{
    return all(ProbeEvalAffectingObjectMask == uint4(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF));
}

bool ProbeEvalLightsObject(uint objectIndex)
{
    return ProbeEvalMaskIsFull() || LightAffectsObject(ProbeEvalAffectingObjectMask, objectIndex);
}

// The object drawn with a material slot; all ones when none is known.
bool ProbeEvalLightsMaterial(uint materialIndex)
{
    if (ProbeEvalMaskIsFull())
        return true;
    uint slots, stride;
    ProbeEvalMaterialObjects.GetDimensions(slots, stride);
    if (materialIndex >= slots)
        return false;
    return LightAffectsObject(ProbeEvalAffectingObjectMask, ProbeEvalMaterialObjects[materialIndex]);
}

// ---- probe weights and lookups --------------------------------------------------------------

// How much of probe `index` a surface at `position` with normal `normal` takes, before the
// distance or lattice weight.
float ProbeEvalVisibility(uint index, float3 position, float3 normal)
{
    const float3 fromProbe = position - ProbeWorldPosition(index);
    const float distance = length(fromProbe);
    if (distance < 1e-4)
        return 1.0;
    const float3 toProbe = -fromProbe / distance;
    // Probes behind the surface fade out but never reach zero, so that a surface among
    // probes that all lie behind it still gets light.
    const float facing = 0.5 * dot(toProbe, normal) + 0.5;
    float weight = 0.05 + 0.95 * facing * facing;
    uint w, h, slices;
    ProbeEvalDepthAtlas.GetDimensions(w, h, slices);
    if (w > 2 && index < slices) {
        const float2 uv = ProbeMapUV(fromProbe, w);
        const uint2 texel = min(uint2(uv * float(w)), uint2(w - 1, h - 1));
        const float seen = ProbeDecodeDepth(ProbeEvalDepthAtlas.Load(int4(texel, index, 0)));
        if (seen + 0.05 + 0.1 * distance < distance)
            weight *= 0.02;
    }
    return weight;
}

struct ProbeEvalSum
{
    float3 m_diffuse;
    float3 m_specular;
    float m_weight;
};

void ProbeEvalAdd(inout ProbeEvalSum sum, uint index, float weight, float3 normal, float3 reflected, float mip)
{
    if (weight <= 0.0 || index >= NumProbesTotal)
        return;
    const float edge = float(2u * ProbeMapSize);
    uint w, h, slices;
    ProbeDiffuseMapAtlas.GetDimensions(w, h, slices);
    if (w != 0 && index < slices)
        sum.m_diffuse += weight * ProbeDiffuseMapAtlas.SampleLevel(ProbeEvalLinearClamp,
                                                                   float3(ProbeMapUV(normal, w), index), 0).rgb;
    ProbeMapAtlas.GetDimensions(w, h, slices);
    if (w != 0 && index < slices)
        sum.m_specular += weight * ProbeMapAtlas.SampleLevel(ProbeEvalLinearClamp,
                                                             float3(ProbeMapUV(reflected, w), index), mip).rgb;
    sum.m_weight += weight;
}

// The mean light of the probes around a surface.
ProbeEvalSum ProbeEvalGather(float3 position, float3 normal, float3 reflected, float roughness)
{
    ProbeEvalSum sum;
    sum.m_diffuse = float3(0.0, 0.0, 0.0);
    sum.m_specular = float3(0.0, 0.0, 0.0);
    sum.m_weight = 0.0;
    const float mip = saturate(roughness) * float(max(ProbeEvalNumMips, 1u) - 1u);
    const uint points = min(NumProbes, NumProbesTotal);
    for (uint i = 0; i < points; ++i) {
        const float3 d = position - ProbeWorldPosition(i);
        const float weight = ProbeEvalVisibility(i, position, normal) / (1.0 + dot(d, d));
        ProbeEvalAdd(sum, i, weight, normal, reflected, mip);
    }
    for (uint g = 0; g < NumGrids; ++g) {
        const uint4 p = GridParams[g];
        if (p.x == 0 || p.y == 0 || p.z == 0)
            continue;
        const float3 local = mul(float4(position, 1.0), GridInvTransforms[g]).xyz;
        if (any(abs(local) > 1.0 + 1e-4))
            continue;
        // Lattice coordinates: probe k of an axis of n sits at -1 + 2k / (n - 1); one probe
        // sits at the centre.
        const float3 n = float3(p.xyz);
        const float3 f = clamp((local * 0.5 + 0.5) * max(n - 1.0, 0.0), 0.0, max(n - 1.0, 0.0));
        const uint3 cell = uint3(min(floor(f), max(n - 2.0, 0.0)));
        const float3 t = f - float3(cell);
        for (uint c = 0; c < 8; ++c) {
            const uint3 corner = uint3(c & 1u, (c >> 1) & 1u, c >> 2);
            if (any(cell + corner >= p.xyz))
                continue;
            const float3 s = lerp(1.0 - t, t, float3(corner));
            const float trilinear = s.x * s.y * s.z;
            const uint3 q = cell + corner;
            const uint index = p.w + q.x + q.y * p.x + q.z * p.x * p.y;
            if (trilinear <= 0.0 || index >= NumProbesTotal)
                continue;
            ProbeEvalAdd(sum, index, trilinear * ProbeEvalVisibility(index, position, normal), normal, reflected, mip);
        }
    }
    return sum;
}

// The probe light of a surface; false when no probe reaches it.
bool ProbeEvalLight(DeferredShadingInput s, float3 position, out float3 light)
{
    light = float3(0.0, 0.0, 0.0);
    const float3 n = normalize(s.m_normal + 1e-8);
    const float3 r = reflect(-s.m_view, n);
    const ProbeEvalSum sum = ProbeEvalGather(position, n, r, s.m_roughness);
    if (sum.m_weight <= 0.0)
        return false;
    const float3 diffuse = sum.m_diffuse / sum.m_weight;
    const float3 specular = sum.m_specular / sum.m_weight;
    const float3 specularColour = lerp(s.m_specularity.xxx, s.m_albedo, s.m_metallicness);
    light = ProbeEvalDiffuseBrightness * s.m_albedo * (1.0 - s.m_metallicness) * diffuse +
            ProbeEvalSpecularBrightness * specularColour * specular;
    return true;
}

// ---- the layer pass -------------------------------------------------------------------------

// Every tile of the layer's list that holds a surface is lit while there are probes.
[numthreads(64, 1, 1)]
void AnalyseTilesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint index;
    DeferredTileInfo tile;
    if (NumProbesTotal == 0 || !GetCullingTile(group, thread, index, tile))
        return;
    uint capacity, stride;
    ProbeEvalRWActiveTiles.GetDimensions(capacity, stride);
    const uint slot = ProbeEvalRWActiveTiles.IncrementCounter();
    if (slot < capacity)
        ProbeEvalRWActiveTiles[slot] = index;
}

[numthreads(8, 8, 1)]
void EvaluateProbeLightingOctahedralCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint capacity, stride;
    ProbeEvalActiveTiles.GetDimensions(capacity, stride);
    const uint active = FoldedGroupIndex(group, DispatchFoldWidth);
    if (active >= min(ProbeEvalActiveTileCount.Load(0), capacity))
        return;
    const uint tileIndex = ProbeEvalActiveTiles[active];
    if (tileIndex >= LightingTileCount())
        return;
    const DeferredTileInfo tile = DeferredTileInfoBuffer[tileIndex];
    const uint position = (tile.m_tilePixelPosition[0] & 0xFFFFu) | (tile.m_tilePixelPosition[1] << 16);
    uint2 pixel;
    uint pixelIndex;
    if (!GetTilePixel(position, thread.xy, pixel, pixelIndex))
        return;
    const uint samples = max(LightingNumSamples, 1u);
    const uint mask = samples <= 1 ? 1u : GetLitSampleMask(pixelIndex);
    uint elements;
    RWLightingBuffer.GetDimensions(elements, stride);
    for (uint m = 0; m < samples; ++m) {
        if (((mask >> m) & 1u) == 0)
            continue;
        const LightingSample s = LoadLightingSample(pixel, m);
        if (!s.m_lit || !ProbeEvalLightsMaterial(s.m_materialIndex))
            continue;
        float3 light;
        const uint element = m * LightingPixelCount() + pixelIndex;
        if (element < elements && ProbeEvalLight(s.m_input, s.m_position, light))
            AddLighting(element, light);
    }
}

// ---- the sample pass ------------------------------------------------------------------------

[numthreads(256, 1, 1)]
void EvaluateProbeLightingOctahedralCSBuffersCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint index;
    if (!GetRayHitSampleIndex(group, thread, index))
        return;
    const RayHitSample s = LoadRayHitSample(index);
    if (!ProbeEvalLightsObject(s.m_objectId))
        return;
    float3 light;
    if (ProbeEvalLight(s.m_input, s.m_position, light))
        AddLighting(index, light);
}

// ---- display --------------------------------------------------------------------------------

struct ProbeDisplayVertex
{
    float3 m_position : POSITION;
};

struct ProbeDisplayOut
{
    float4 m_position : SV_Position;
    float3 m_normal : TEXCOORD0;
    nointerpolation uint m_probe : TEXCOORD1;
};

ProbeDisplayOut ProbeDisplaySphere(float3 vertex, uint probe)
{
    ProbeDisplayOut o;
    const float3 centre = ProbeWorldPosition(probe);
    o.m_position = mul(float4(centre + vertex * ProbeEvalDisplayRadius, 1.0), ProbeEvalViewProjection);
    o.m_normal = vertex;
    o.m_probe = probe;
    return o;
}

ProbeDisplayOut ProbeDisplayVS(ProbeDisplayVertex v, uint instance : SV_InstanceID)
{
    return ProbeDisplaySphere(v.m_position, instance);
}

ProbeDisplayOut ProbeGridDisplayVS(ProbeDisplayVertex v, uint instance : SV_InstanceID)
{
    const uint first = ProbeEvalGridDisplayIndex < NumGrids ? GridParams[ProbeEvalGridDisplayIndex].w : 0u;
    return ProbeDisplaySphere(v.m_position, first + instance);
}

float4 ProbeDisplayPS(ProbeDisplayOut i) : SV_Target
{
    const float3 n = normalize(i.m_normal + 1e-8);
    uint w, h, slices;
    float3 colour = float3(0.0, 0.0, 0.0);
    if (ProbeEvalShowProbes == 2) {
        ProbeMapAtlas.GetDimensions(w, h, slices);
        if (w != 0 && i.m_probe < slices)
            colour = ProbeMapAtlas.SampleLevel(ProbeEvalLinearClamp, float3(ProbeMapUV(n, w), i.m_probe), 0).rgb;
    } else {
        ProbeDiffuseMapAtlas.GetDimensions(w, h, slices);
        if (w != 0 && i.m_probe < slices)
            colour = ProbeDiffuseMapAtlas.SampleLevel(ProbeEvalLinearClamp, float3(ProbeMapUV(n, w), i.m_probe), 0).rgb;
    }
    return float4(colour, 1.0);
}

BlendState ProbeDisplayBlend
{
    BlendEnable[0] = FALSE;
    RenderTargetWriteMask[0] = 0x0F;
};

DepthStencilState ProbeDisplayDepth
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = LESS_EQUAL;
};

RasterizerState ProbeDisplayRaster
{
    CullMode = NONE;
    FillMode = SOLID;
};

technique11 AnalyseTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, AnalyseTilesCS())); } }
technique11 EvaluateProbeLightingOctahedral
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateProbeLightingOctahedralCS())); }
}
technique11 EvaluateProbeLightingOctahedralCSBuffers
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateProbeLightingOctahedralCSBuffersCS())); }
}

technique11 ProbeDisplay
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ProbeDisplayVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, ProbeDisplayPS()));
        SetBlendState(ProbeDisplayBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ProbeDisplayDepth, 0);
        SetRasterizerState(ProbeDisplayRaster);
    }
}

technique11 ProbeGridDisplay
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ProbeGridDisplayVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, ProbeDisplayPS()));
        SetBlendState(ProbeDisplayBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ProbeDisplayDepth, 0);
        SetRasterizerState(ProbeDisplayRaster);
    }
}

#endif
