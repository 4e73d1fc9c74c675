// Probe lighting: light probes whose octahedral maps see the scene around them, evaluated
// over the lit pixels of a render layer or over a list of ray hits.
//
// Probes 0 .. NUMPROBES - 1 are point probes at PROBEPOSITIONBUFFER; the probes of grid g
// follow from GRIDPARAMBUFFER[g].w on, a width x height x depth lattice over the grid node's
// unit box (-1..1), x fastest. Slice i of each atlas holds probe i: PROBEMAPATLAS its light
// (2D x 2D, mips), PROBEDIFFUSEMAPATLAS its light blurred over the hemisphere (2D x 2D),
// the depth atlas its nearest distances (D x D). The map layout and the depth encoding are
// in ProbeLightingFunctions.h.
//
// The map techniques (capture, rasterisation, resolve, blur) are in ProbeLightingMaps.h;
// the evaluation and display techniques in ProbeLightingEvaluation.h.

#include "ProbeLightingFunctions.h"

StructuredBuffer<float4> ProbePositions : PROBEPOSITIONBUFFER;
uint NumGrids : NUMGRIDS = 0;
StructuredBuffer<uint4> GridParams : GRIDPARAMBUFFER;
StructuredBuffer<float4x4> GridInvTransforms : GRIDINVTRANSFORMBUFFER;
StructuredBuffer<float4x4> GridTransforms : GRIDTRANSFORMBUFFER;
uint ProbeMapSize : PROBEMAPSIZE = 128;
Texture2DArray<float4> ProbeMapAtlas : PROBEMAPATLAS;
Texture2DArray<float4> ProbeDiffuseMapAtlas : PROBEDIFFUSEMAPATLAS;
uint NumProbes : NUMPROBES = 0;
uint NumProbesTotal : NUMPROBESTOTAL = 0;

// The world position of probe `index` (a point probe or a grid lattice point).
float3 ProbeWorldPosition(uint index)
{
    if (index < NumProbes)
        return ProbePositions[index].xyz;
    for (uint g = 0; g < NumGrids; ++g) {
        const uint4 p = GridParams[g];
        const uint count = p.x * p.y * p.z;
        if (index >= p.w && index < p.w + count) {
            const uint local = index - p.w;
            const uint3 cell = uint3(local % p.x, (local / p.x) % p.y, local / (p.x * p.y));
            const float3 extent = max(float3(p.xyz) - 1.0, 1.0);
            const float3 unit = float3(p.x > 1u ? cell.x / extent.x : 0.5, p.y > 1u ? cell.y / extent.y : 0.5,
                                       p.z > 1u ? cell.z / extent.z : 0.5) * 2.0 - 1.0;
            // The grid buffers hold the matrices transposed and structured-buffer matrices are
            // read column by column, so the shader sees the world matrix itself.
            return mul(float4(unit, 1.0), GridTransforms[g]).xyz;
        }
    }
    return float3(0.0, 0.0, 0.0);
}

#include "ProbeLightingMaps.h"
#include "ProbeLightingEvaluation.h"
