// Lights generated from geometry: every triangle of a mesh becomes an area light, every vertex
// or live particle a point light. Each generated light starts from the template record
// CURRENTDEFERREDLIGHT (the mesh light's own settings) and takes its position, orientation,
// size and colour from the element. At most MAX_GENERATED_LIGHTS records are written: a slot
// past the end gives its counter step back, so the counter never exceeds the buffer.
#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"

#define MAX_GENERATED_LIGHTS 256
#define GROUP_SIZE 64

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;
RWStructuredBuffer<DeferredLight> LightBuffer : RWLIGHTBUFFER;

float4x4 MeshWorld : MESHWORLD;
uint NumMeshVertices : NUMMESHVERTICES;
uint NumPolygons : NUMPOLYGONS;
uint MeshUseVertexColours : MESHUSEVERTEXCOLOURS;
float4 MeshMaterialColour : MESHMATERIALCOLOUR;
float MeshColourTextureWeight : MESHCOLOURTEXTUREWEIGHT;
StructuredBuffer<float4> ObjVertexBuffer : OBJVERTEXBUFFER;
StructuredBuffer<float4> ObjNormalBuffer : OBJNORMALBUFFER;
StructuredBuffer<float2> ObjUVBuffer : OBJUVBUFFER;
StructuredBuffer<float4> ObjColourBuffer : OBJCOLOURBUFFER;
StructuredBuffer<uint> PolygonIndexBuffer : POLYGONINDEXBUFFER;
Texture2D<float4> MeshColourTexture : MESHCOLOURTEXTURE;
StructuredBuffer<float4> ParticlePositionBuffer : PARTICLEPOSITIONBUFFER;
StructuredBuffer<uint2> ParticleColourBuffer : PARTICLECOLOURBUFFER;
SamplerState LinearSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
    AddressV = Wrap;
};

// The element's colour: vertex colours when the mesh has them, else the material colour,
// blended towards the colour texture by its weight.
float4 ElementColour(uint vertex, float2 uv)
{
    float4 colour = MeshUseVertexColours != 0 ? ObjColourBuffer[vertex] : MeshMaterialColour;
    if (MeshColourTextureWeight > 0.0)
        colour = lerp(colour, colour * MeshColourTexture.SampleLevel(LinearSampler, uv, 0), MeshColourTextureWeight);
    return colour;
}

// Reserves a slot; false (with the counter step given back) when the buffer is full.
bool ReserveSlot(out uint slot)
{
    slot = LightBuffer.IncrementCounter();
    if (slot < MAX_GENERATED_LIGHTS)
        return true;
    LightBuffer.DecrementCounter();
    return false;
}

// The template record placed at `position` with its z axis along `normal`.
DeferredLight PlaceLight(float3 position, float3 normal, float4 colour)
{
    DeferredLight light = CurrentDeferredLight;
    float3 z = length(normal) > 1e-6 ? normalize(normal) : float3(0.0, 0.0, 1.0);
    float3 up = abs(z.y) < 0.99 ? float3(0.0, 1.0, 0.0) : float3(1.0, 0.0, 0.0);
    float3 x = normalize(cross(up, z));
    float3 y = cross(z, x);
    light.m_worldTransform = float4x4(float4(x, 0.0), float4(y, 0.0), float4(z, 0.0), float4(position, 1.0));
    light.m_position = position;
    light.m_direction = z;
    light.m_colour = float4(CurrentDeferredLight.m_colour.rgb * colour.rgb, CurrentDeferredLight.m_colour.a);
    return light;
}

[numthreads(GROUP_SIZE, 1, 1)] void GenerateLightsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= NumPolygons)
        return;
    uint i0 = PolygonIndexBuffer[id.x * 3 + 0];
    uint i1 = PolygonIndexBuffer[id.x * 3 + 1];
    uint i2 = PolygonIndexBuffer[id.x * 3 + 2];
    float3 p0 = mul(float4(ObjVertexBuffer[i0].xyz, 1.0), MeshWorld).xyz;
    float3 p1 = mul(float4(ObjVertexBuffer[i1].xyz, 1.0), MeshWorld).xyz;
    float3 p2 = mul(float4(ObjVertexBuffer[i2].xyz, 1.0), MeshWorld).xyz;
    float3 n = cross(p1 - p0, p2 - p0);
    float area = 0.5 * length(n);
    if (area <= 0.0)
        return; // a degenerate triangle emits nothing
    uint slot;
    if (!ReserveSlot(slot))
        return;
    float2 uv = (ObjUVBuffer[i0] + ObjUVBuffer[i1] + ObjUVBuffer[i2]) / 3.0;
    float4 colour = (ElementColour(i0, uv) + ElementColour(i1, uv) + ElementColour(i2, uv)) / 3.0;
    DeferredLight light = PlaceLight((p0 + p1 + p2) / 3.0, n, colour);
    float side = sqrt(area);
    light.m_areaLightScale = float3(side, side, 1.0);
    LightBuffer[slot] = light;
}

[numthreads(GROUP_SIZE, 1, 1)] void GeneratePointLightsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= NumMeshVertices)
        return;
    uint slot;
    if (!ReserveSlot(slot))
        return;
    float3 p = mul(float4(ObjVertexBuffer[id.x].xyz, 1.0), MeshWorld).xyz;
    float3 n = mul(float4(ObjNormalBuffer[id.x].xyz, 0.0), MeshWorld).xyz;
    LightBuffer[slot] = PlaceLight(p, n, ElementColour(id.x, ObjUVBuffer[id.x]));
}

uint NumParticles : NUMPARTICLES;

[numthreads(GROUP_SIZE, 1, 1)] void GenerateParticlePointLightsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= NumParticles)
        return;
    float4 particle = ParticlePositionBuffer[id.x];
    if (particle.w <= 0.0)
        return; // dead particles emit nothing
    uint slot;
    if (!ReserveSlot(slot))
        return;
    uint2 packed = ParticleColourBuffer[id.x];
    float4 colour = float4(f16tof32(packed.x), f16tof32(packed.x >> 16), f16tof32(packed.y), f16tof32(packed.y >> 16));
    float3 p = mul(float4(particle.xyz, 1.0), MeshWorld).xyz;
    LightBuffer[slot] = PlaceLight(p, float3(0.0, 0.0, 1.0), colour);
}

technique11 GenerateLights { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateLightsCS())); } }
technique11 GeneratePointLights { pass P0 { SetComputeShader(CompileShader(cs_5_0, GeneratePointLightsCS())); } }
technique11 GenerateParticlePointLights
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateParticlePointLightsCS())); }
}
