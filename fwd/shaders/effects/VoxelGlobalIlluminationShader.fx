// Voxel global illumination: six illumination volumes, one per signed axis direction
// (ADVECTDIRECTION), each holding the light that arrives from that direction.
//
// - "GenerateVoxelIlluminationTexture" (and its R = 128 twin "...Half") injects the light
//   that the scene's surfaces send along the axis into a fresh volume. The light comes from
//   the triangle octree's lit cells; until the octree binds its cells nothing is injected.
// - "VoxelIlluminationAdvectIterativeX" / "...Y" / "...YHalf" carry a persistent volume one
//   voxel against the axis direction per update, spreading it sideways like a sweep step.
// - "SampleVoxelIlluminationAxisMap" adds one volume's light, weighted by how much a surface
//   faces the axis direction, into a screen target (positions from DEPTHBUFFER) or a
//   lightmap (positions from WORLDSPACEPOSITIONBUFFER).
// - "BlendVoxelIllumination" mixes this frame's lightmap with the previous result.
// - "OutputVoxelIllumination" adds the screen result, tinted by the surface colour, to the
//   layer's composite target.
//
// Grid space is the octree box's [-1, 1]^3 (WORLDTOGRIDTRANSFORM); a volume's texel
// centres cover it evenly.
#include "ShaderSharedStructures.h"

Texture3D<float4> VoxelIllumination : VOXELILLUMINATIONTEXTURE;
[[spv::format_rgba16f]] RWTexture3D<float4> RWVoxelIllumination : RWVOXELILLUMINATIONTEXTURE;
Texture2D<float4> NormalBuffer : NORMALBUFFER;
Texture2D<float> DepthBuffer : DEPTHBUFFER;
Texture2D<float4> WorldSpacePositionBuffer : WORLDSPACEPOSITIONBUFFER;
Texture2D<float4> ColourBuffer : COLOURBUFFER;
Texture2D<float4> SpecularBuffer : SPECULARBUFFER;
Texture2D<float4> CurrentLightmap : CURRENTLIGHTMAP;
Texture2D<float4> PreviousResultLightmap : PREVIOUSRESULTLIGHTMAP;
Texture2D<float4> IndirectLightmap : INDIRECTLIGHTMAP;
Texture2D<float4> PhotonMap : PHOTONMAP;
RWStructuredBuffer<float4> RWTileAccumulation : RWTILEACCUMULATIONBUFFER;
StructuredBuffer<float4> TileAccumulation : TILEACCUMULATIONBUFFER;

float4x4 WorldToGridTransform : WORLDTOGRIDTRANSFORM;
float4x4 ViewProjectionInverse : VIEWPROJECTIONINVERSE;
float3 AdvectDirection : ADVECTDIRECTION = float3(-1, 0, 0);
int3 AdvectAxisDirection : ADVECTAXISDIRECTION = int3(-1, 0, 0);
int3 LatDirection : LATDIRECTION = int3(0, 1, 0);
int3 UpDirection : UPDIRECTION = int3(0, 0, 1);
uint UseWorldSpacePositionBuffer : USEWORLDSPACEPOSITIONBUFFER = 0;
int AmbientOcclusionOnly : AMBIENTOCCLUSIONONLY = 0;
uint AffectingObjectMask : AFFECTINGOBJECTMASK = 0xFFFFFFFF;
uint LightmapWidth : LIGHTMAPWIDTH = 1;
uint LightmapHeight : LIGHTMAPHEIGHT = 1;
float PreviousFrameWeight : PREVIOUSFRAMEWEIGHT = 0.0;
float DirectIlluminationScale : DIRECTILLUMINATIONSCALE = 1.0;
float IndirectIlluminationScale : INDIRECTILLUMINATIONSCALE = 1.0;

SamplerState VoxelLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
    AddressW = Clamp;
};

BlendState VoxelNoBlend
{
    BlendEnable[0] = FALSE;
};

BlendState VoxelAddBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ZERO;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};

DepthStencilState VoxelNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState VoxelNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

// ---- volumes ----------------------------------------------------------------------------------

uint VolumeSize()
{
    uint w, h, d;
    RWVoxelIllumination.GetDimensions(w, h, d);
    return w;
}

// The light the octree's cells send along the axis into a voxel (see the file comment).
float4 InjectedLight(int3 voxel)
{
    return float4(0, 0, 0, 0);
}

void Inject(uint3 id)
{
    const uint size = VolumeSize();
    if (any(id >= size))
        return;
    RWVoxelIllumination[id] = InjectedLight(int3(id));
}

[numthreads(4, 4, 4)]
void GenerateVoxelIlluminationTextureCS(uint3 id : SV_DispatchThreadID) { Inject(id); }

[numthreads(4, 4, 4)]
void GenerateVoxelIlluminationTextureHalfCS(uint3 id : SV_DispatchThreadID) { Inject(id); }

float4 VolumeTexel(int3 voxel, int size)
{
    if (any(voxel < 0) || any(voxel >= size))
        return float4(0, 0, 0, 0);
    return VoxelIllumination.Load(int4(voxel, 0));
}

// The neighbour one voxel towards the axis direction (where the light comes from), spread
// along LATDIRECTION.
[numthreads(8, 8, 1)]
void VoxelIlluminationAdvectIterativeXCS(uint3 id : SV_DispatchThreadID)
{
    const int size = int(VolumeSize());
    if (any(int3(id) >= size))
        return;
    const int3 from = int3(id) + AdvectAxisDirection;
    RWVoxelIllumination[id] = 0.25 * VolumeTexel(from - LatDirection, size) + 0.5 * VolumeTexel(from, size) +
                              0.25 * VolumeTexel(from + LatDirection, size);
}

// The carried light spread along UPDIRECTION, plus the voxel's injected light.
void AdvectIterativeY(uint3 id)
{
    const int size = int(VolumeSize());
    if (any(int3(id) >= size))
        return;
    const int3 v = int3(id);
    RWVoxelIllumination[id] = 0.25 * VolumeTexel(v - UpDirection, size) + 0.5 * VolumeTexel(v, size) +
                              0.25 * VolumeTexel(v + UpDirection, size) + InjectedLight(v);
}

[numthreads(8, 8, 1)]
void VoxelIlluminationAdvectIterativeYCS(uint3 id : SV_DispatchThreadID) { AdvectIterativeY(id); }

[numthreads(8, 8, 1)]
void VoxelIlluminationAdvectIterativeYHalfCS(uint3 id : SV_DispatchThreadID) { AdvectIterativeY(id); }

// ---- full-screen passes -----------------------------------------------------------------------

struct VoxelVertex
{
    float3 pos : POSITION;
};

struct VoxelOut
{
    float4 pos : SV_Position;
};

VoxelOut VoxelQuadVS(VoxelVertex v)
{
    VoxelOut o;
    o.pos = float4(v.pos.xy, 0.0, 1.0);
    return o;
}

float4 SampleAxisMapPS(VoxelOut i) : SV_Target
{
    const int2 pixel = int2(i.pos.xy);
    const float4 normalTexel = NormalBuffer.Load(int3(pixel, 0));
    if (!GBufferHasSurface(normalTexel))
        return float4(0, 0, 0, 0);
    float3 world;
    if (UseWorldSpacePositionBuffer != 0) {
        world = WorldSpacePositionBuffer.Load(int3(pixel, 0)).xyz;
    } else {
        uint w, h;
        DepthBuffer.GetDimensions(w, h);
        const float2 uv = (float2(pixel) + 0.5) / float2(w, h);
        world = DecodeGBufferWorldPosition(uv, DepthBuffer.Load(int3(pixel, 0)), ViewProjectionInverse);
    }
    const float3 grid = mul(float4(world, 1.0), WorldToGridTransform).xyz;
    if (any(abs(grid) > 1.0))
        return float4(0, 0, 0, 0);
    const float facing = saturate(dot(normalize(DecodeGBufferNormal(normalTexel)), AdvectDirection));
    const float4 light = VoxelIllumination.SampleLevel(VoxelLinearClamp, grid * 0.5 + 0.5, 0) * facing;
    if (AmbientOcclusionOnly != 0)
        return float4(light.aaa, 0.0);
    return float4(light.rgb * IndirectIlluminationScale, 0.0);
}

float4 BlendPS(VoxelOut i) : SV_Target
{
    const int3 pixel = int3(int2(i.pos.xy), 0);
    return lerp(CurrentLightmap.Load(pixel), PreviousResultLightmap.Load(pixel), PreviousFrameWeight);
}

float4 OutputPS(VoxelOut i) : SV_Target
{
    const int3 pixel = int3(int2(i.pos.xy), 0);
    const float3 light = CurrentLightmap.Load(pixel).rgb;
    if (AmbientOcclusionOnly != 0)
        return float4(light, 0.0);
    return float4(light * ColourBuffer.Load(pixel).rgb, 0.0);
}

// ---- techniques -------------------------------------------------------------------------------

technique11 GenerateVoxelIlluminationTexture
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateVoxelIlluminationTextureCS())); }
}

technique11 GenerateVoxelIlluminationTextureHalf
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateVoxelIlluminationTextureHalfCS())); }
}

technique11 VoxelIlluminationAdvectIterativeX
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, VoxelIlluminationAdvectIterativeXCS())); }
}

technique11 VoxelIlluminationAdvectIterativeY
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, VoxelIlluminationAdvectIterativeYCS())); }
}

technique11 VoxelIlluminationAdvectIterativeYHalf
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, VoxelIlluminationAdvectIterativeYHalfCS())); }
}

technique11 SampleVoxelIlluminationAxisMap
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VoxelQuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, SampleAxisMapPS()));
        SetBlendState(VoxelAddBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(VoxelNoDepth, 0);
        SetRasterizerState(VoxelNoCull);
    }
}

technique11 BlendVoxelIllumination
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VoxelQuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, BlendPS()));
        SetBlendState(VoxelNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(VoxelNoDepth, 0);
        SetRasterizerState(VoxelNoCull);
    }
}

technique11 OutputVoxelIllumination
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VoxelQuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, OutputPS()));
        SetBlendState(VoxelAddBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(VoxelNoDepth, 0);
        SetRasterizerState(VoxelNoCull);
    }
}
