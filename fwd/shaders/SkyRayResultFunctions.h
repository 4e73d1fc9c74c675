// Built-in header: the evaluation of traced sky and shadow rays (one thread per ray, 64 a
// group over folded dispatches). A ray that misses adds its colour to its lighting element;
// an ambient-occlusion ray that hits takes its weight off the element's alpha, which holds
// the ambient-occlusion channel. Needs the lighting kernels' accumulation.
#ifndef SKYRAYRESULTFUNCTIONS_H
#define SKYRAYRESULTFUNCTIONS_H

StructuredBuffer<RayResult> SkyRayResults : RAYRESULTBUFFER;
StructuredBuffer<ShadowRay> SkyRays : RAYBUFFER;
StructuredBuffer<uint> SkyRayCount : RAYCOUNTBUFFER;

void EvaluateSkyRay(uint3 group, uint thread, bool ambientOcclusion)
{
    uint index = FoldedGroupIndex(group, DispatchFoldWidth) * 64 + thread;
    uint rays, results, elements, stride;
    SkyRays.GetDimensions(rays, stride);
    SkyRayResults.GetDimensions(results, stride);
    RWLightingBuffer.GetDimensions(elements, stride);
    if (index >= min(SkyRayCount[0], min(rays, results)))
        return;
    ShadowRay ray = SkyRays[index];
    if (ray.m_element >= elements)
        return;
    float4 c = UnpackLightingElement(RWLightingBuffer[ray.m_element]);
    if (SkyRayResults[index].m_instanceIndex == RAYRESULT_MISS)
        c.rgb += ray.m_colour.rgb;
    else if (ambientOcclusion)
        c.a -= ray.m_colour.a;
    RWLightingBuffer[ray.m_element] = PackLightingElement(c);
}

[numthreads(64, 1, 1)]
void EvaluateAmbientOcclusionRayResultsCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    EvaluateSkyRay(group, thread, true);
}

[numthreads(64, 1, 1)]
void EvaluateShadowRayResultsCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    EvaluateSkyRay(group, thread, false);
}

#endif
