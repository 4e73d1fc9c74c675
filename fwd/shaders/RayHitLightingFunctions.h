// Built-in header: what the kernels over ray-hit samples share. A sample is either a
// DeferredGBufferSample ("DEFERREDGBUFFER") or, with "USEPBGIBUFFER", a point of a
// point-based GI cloud ("DEFERREDPBGIGBUFFER"); "DEFERREDGCOUNTBUFFER" element 0 holds the
// count, which may exceed the buffers and is cut to them. Sample kernels run 256 threads a
// group over folded dispatches, one thread per sample, and add into element i of the
// caller's lighting buffer ("RWLIGHTINGMSAABUFFER", RGBA16).
#ifndef RAYHITLIGHTINGFUNCTIONS_H
#define RAYHITLIGHTINGFUNCTIONS_H

#define RAYHIT_SAMPLES_PER_GROUP 256

StructuredBuffer<DeferredGBufferSample> RayHitGBufferSamples : DEFERREDGBUFFER;
StructuredBuffer<PBGIPoint> RayHitPBGISamples : DEFERREDPBGIGBUFFER;
StructuredBuffer<uint> RayHitSampleCount : DEFERREDGCOUNTBUFFER;
bool UsePBGIBuffer : USEPBGIBUFFER = false;
float4x4 RayHitGridToWorld : GRIDTOWORLD;

struct RayHitSample
{
    DeferredShadingInput m_input;
    float3 m_position;
    float3 m_faceNormal;
    float3 m_emissive;
    float3 m_baked;
    uint m_objectId;
};

uint RayHitSampleTotal()
{
    uint capacity, stride, outCapacity;
    if (UsePBGIBuffer)
        RayHitPBGISamples.GetDimensions(capacity, stride);
    else
        RayHitGBufferSamples.GetDimensions(capacity, stride);
    RWLightingBuffer.GetDimensions(outCapacity, stride);
    return min(RayHitSampleCount[0], min(capacity, outCapacity));
}

// The sample of a thread; false past the count.
bool GetRayHitSampleIndex(uint3 group, uint thread, out uint index)
{
    index = FoldedGroupIndex(group, DispatchFoldWidth) * RAYHIT_SAMPLES_PER_GROUP + thread;
    return index < RayHitSampleTotal();
}

RayHitSample LoadRayHitSample(uint index)
{
    RayHitSample s;
    if (UsePBGIBuffer) {
        // Points take diffuse light only: the normal stands in for the view direction.
        PBGIPoint p = RayHitPBGISamples[index];
        s.m_position = mul(float4(DecodePBGIPointGridPosition(p), 1.0), RayHitGridToWorld).xyz;
        s.m_input.m_albedo = Unpack10BitUnorm3(p.m_colour);
        s.m_input.m_normal = normalize(Unpack10BitUnorm3(p.m_normal) * 2.0 - 1.0 + 1e-8);
        s.m_input.m_view = s.m_input.m_normal;
        s.m_input.m_metallicness = 0.0;
        s.m_input.m_roughness = 1.0;
        s.m_input.m_specularity = 0.0;
        s.m_faceNormal = s.m_input.m_normal;
        s.m_emissive = float3(0.0, 0.0, 0.0);
        s.m_baked = float3(0.0, 0.0, 0.0);
        s.m_objectId = DecodePBGIObjectIndex(p);
        return s;
    }
    DeferredGBufferSample g = RayHitGBufferSamples[index];
    float4 specular = UnpackRGBA16(g.m_specularColour);
    s.m_position = g.m_worldPosition;
    s.m_input.m_albedo = UnpackRGBA16(g.m_diffuseColour).rgb;
    s.m_input.m_normal = normalize(g.m_worldNormal + 1e-8);
    s.m_input.m_view = normalize(g.m_viewDirection + 1e-8);
    s.m_input.m_metallicness = g.m_metallicness;
    s.m_input.m_roughness = g.m_roughness;
    s.m_input.m_specularity = specular.a;
    s.m_faceNormal = normalize(Unpack10BitUnorm3(g.m_faceNormal) * 2.0 - 1.0 + 1e-8);
    s.m_emissive = s.m_input.m_albedo * g.m_emissiveness;
    s.m_baked = UnpackRGBA16(g.m_bakedLightingColour).rgb;
    s.m_objectId = g.m_objectId;
    return s;
}

float RayHitSpecularScale()
{
    return UsePBGIBuffer ? 0.0 : LightingSpecularScale;
}

#endif
