// Lights generated from geometry: every polygon of a mesh becomes an area light, every vertex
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
// Vertex colours as the object layer keeps them: RGBA8, red in the low byte.
StructuredBuffer<uint> ObjColourBuffer : OBJCOLOURBUFFER;
// The polygon list: (first corner, corner count) per polygon and a vertex per corner.
uint UsePolygonList : USEPOLYGONLIST;
StructuredBuffer<uint2> PolygonOffsetCountBuffer : POLYGONOFFSETCOUNTBUFFER;
StructuredBuffer<uint> PolygonIndexBuffer : POLYGONINDEXBUFFER;
// Without a polygon list: three vertices per triangle.
StructuredBuffer<uint> TriangleIndexBuffer : TRIANGLEINDEXBUFFER;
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
    uint packed = MeshUseVertexColours != 0 ? ObjColourBuffer[vertex] : 0u;
    float4 colour = MeshUseVertexColours != 0
                        ? float4(packed & 0xFFu, (packed >> 8) & 0xFFu, (packed >> 16) & 0xFFu, packed >> 24) / 255.0
                        : MeshMaterialColour;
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

#define MAX_POLYGON_CORNERS 64

// The vertex of a corner of the element: a polygon's corners from the polygon list, else a
// triangle's three.
uint CornerVertex(uint element, uint first, uint corner)
{
    return UsePolygonList != 0 ? PolygonIndexBuffer[first + corner] : TriangleIndexBuffer[element * 3 + corner];
}

// One area light per polygon (or triangle): at the mean of its corners, facing along its
// normal, sized by its area (a fan from the first corner), coloured by its corners.
[numthreads(GROUP_SIZE, 1, 1)] void GenerateLightsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= NumPolygons)
        return;
    uint first = 0;
    uint corners = 3;
    if (UsePolygonList != 0) {
        uint2 offsetCount = PolygonOffsetCountBuffer[id.x];
        first = offsetCount.x;
        corners = min(offsetCount.y, (uint)MAX_POLYGON_CORNERS);
    }
    if (corners < 3)
        return; // points and lines emit nothing
    uint v0 = CornerVertex(id.x, first, 0);
    float3 p0 = mul(float4(ObjVertexBuffer[v0].xyz, 1.0), MeshWorld).xyz;
    float3 centre = p0;
    float2 uv = ObjUVBuffer[v0];
    float3 n = float3(0.0, 0.0, 0.0);
    float3 previous = mul(float4(ObjVertexBuffer[CornerVertex(id.x, first, 1)].xyz, 1.0), MeshWorld).xyz;
    [loop] for (uint k = 1; k < corners; ++k) {
        uint v = CornerVertex(id.x, first, k);
        float3 p = mul(float4(ObjVertexBuffer[v].xyz, 1.0), MeshWorld).xyz;
        centre += p;
        uv += ObjUVBuffer[v];
        if (k >= 2)
            n += cross(previous - p0, p - p0);
        previous = p;
    }
    float area = 0.5 * length(n);
    if (area <= 0.0)
        return; // a degenerate polygon emits nothing
    uint slot;
    if (!ReserveSlot(slot))
        return;
    centre /= corners;
    uv /= corners;
    float4 colour = float4(0.0, 0.0, 0.0, 0.0);
    [loop] for (uint c = 0; c < corners; ++c)
        colour += ElementColour(CornerVertex(id.x, first, c), uv);
    DeferredLight light = PlaceLight(centre, n, colour / corners);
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
