// Built-in header: the shadow of a spot or point light at a surface point from its shadow
// maps (PCF over the Poisson disc, exponential variance moments, or the captured triangles
// of a sharp map). The including effect declares "PoissonSamplesBuffer" first.
#ifndef SHADOWMAPEVALUATION_H
#define SHADOWMAPEVALUATION_H

float2 EVSMExponents : EVSMEXPONENTS = float2(EVSM_POSITIVE_EXPONENT, EVSM_NEGATIVE_EXPONENT);
float ShadowZBias : SHADOWZBIAS = 0.0;
float ShadowNormalBias : SHADOWNORMALBIAS = 0.001;

// Spot maps: world to (u, v, biased depth, light-space depth) through the shadow matrix.
float4x4 ShadowTransform : SHADOWTRANSFORM;
Texture2D<float> ShadowMapBuffer : SHADOWMAPBUFFER;
Texture2D<float4> VarianceShadowMapBuffer : VARIANCESHADOWMAPBUFFER;
Texture2D<uint> RayShadowBuffer : RAYSHADOWBUFFER;
// Point maps: six faces, +x, -x, +y, -y, +z, -z.
float4x4 PointShadowFaceMatrices[6];
Texture2DArray<float> PointShadowMapBuffer : POINTSHADOWMAPBUFFER;
Texture2DArray<float4> VariancePointShadowMapBuffer : VARIANCEPOINTSHADOWMAPBUFFER;
Texture2DArray<uint> RayPointShadowBuffer : RAYPOINTSHADOWBUFFER;
StructuredBuffer<SharpShadowTriangle> RayShadowTriangleBuffer : RAYSHADOWTRIANGLEBUFFER;

SamplerState ShadowLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

#define POINT_SHADOW_NEAR 0.002
#define PCF_TAPS 16
#define SHARP_LIST_LIMIT 256

// The light-space distance of a stored depth (near n, far f).
float ShadowViewDepth(float depth, float n, float f)
{
    float a = f / (f - n);
    return -n * a / min(depth - a, -1e-7);
}

// Bias in light-space units: grows with the distance so that surfaces do not shadow
// themselves, plus the light's own z bias.
float ShadowBias(float lightDepth)
{
    return 0.02 + 0.01 * lightDepth + ShadowZBias;
}

float PCFRadiusTexels(DeferredLight light)
{
    return 1.0 + 4.0 * max(light.m_shadowBluriness, 0.0);
}

float Chebyshev(float mean, float meanSquare, float t)
{
    if (t <= mean)
        return 1.0;
    float variance = max(meanSquare - mean * mean, 1e-6 * max(mean * mean, 1e-6));
    float d = t - mean;
    return variance / (variance + d * d);
}

// Lit fraction from EVSM moments for a depth in 0..1.
float EVSMVisibility(float4 moments, float depth)
{
    float4 t = EncodeEVSMMoments(saturate(depth - 0.002), EVSMExponents);
    return min(Chebyshev(moments.x, moments.y, t.x), Chebyshev(moments.z, moments.w, t.z));
}

float3 UnpackHalf2(uint w)
{
    return float3(f16tof32(w & 0xFFFFu), f16tof32(w >> 16), 0.0);
}

// Whether the segment from p (towards the light, length maxT) hits a captured triangle.
bool SegmentHitsTriangle(float3 p, float3 dir, float maxT, SharpShadowTriangle tri)
{
    float3 v0 = float3(tri.m_position0X, tri.m_position0Y, tri.m_position0Z);
    float3 e1 = float3(f16tof32(tri.m_edge1XY & 0xFFFFu), f16tof32(tri.m_edge1XY >> 16), f16tof32(tri.m_edge1ZEdge2X & 0xFFFFu));
    float3 e2 = float3(f16tof32(tri.m_edge1ZEdge2X >> 16), f16tof32(tri.m_edge2YZ & 0xFFFFu), f16tof32(tri.m_edge2YZ >> 16));
    float3 h = cross(dir, e2);
    float a = dot(e1, h);
    if (abs(a) < 1e-9)
        return false;
    float f = 1.0 / a;
    float3 s = p - v0;
    float u = f * dot(s, h);
    if (u < 0.0 || u > 1.0)
        return false;
    float3 q = cross(s, e1);
    float v = f * dot(dir, q);
    if (v < 0.0 || u + v > 1.0)
        return false;
    float t = f * dot(e2, q);
    return t > 1e-4 && t < maxT;
}

bool SharpListHits(uint head, float3 p, float3 dir, float maxT)
{
    uint count, stride;
    RayShadowTriangleBuffer.GetDimensions(count, stride);
    uint link = head;
    for (uint i = 0; i < SHARP_LIST_LIMIT && link != 0 && link <= count; ++i) {
        SharpShadowTriangle tri = RayShadowTriangleBuffer[link - 1];
        if (SegmentHitsTriangle(p, dir, maxT, tri))
            return true;
        link = tri.m_next;
    }
    return false;
}

#define SHADOW_PCF 0
#define SHADOW_VARIANCE 1
#define SHADOW_SHARP 2

float SpotShadow(DeferredLight light, float3 position, float3 normal, uint kind)
{
    float4 p = mul(float4(position, 1.0), ShadowTransform);
    if (p.w <= 0.0)
        return 1.0;
    float2 uv = p.xy / p.w;
    if (any(uv < 0.0) || any(uv > 1.0))
        return 1.0;
    float lightDepth = p.w;
    float4 bp = light.m_backProjectProperties;
    if (kind == SHADOW_VARIANCE) {
        float4 moments = VarianceShadowMapBuffer.SampleLevel(ShadowLinearClamp, uv, 0);
        return EVSMVisibility(moments, lightDepth / max(bp.w, 1e-6));
    }
    uint w, h;
    ShadowMapBuffer.GetDimensions(w, h);
    float2 size = float2(max(w, 1u), max(h, 1u));
    if (kind == SHADOW_SHARP) {
        uint tw, th;
        RayShadowBuffer.GetDimensions(tw, th);
        if (tw > 0) {
            int2 texel = clamp(int2(uv * float2(tw, th)), int2(0, 0), int2(tw, th) - 1);
            float3 toLight = light.m_position - position;
            float len = length(toLight);
            float3 dir = toLight / max(len, 1e-6);
            float3 start = position + normal * (ShadowNormalBias + 0.01 * len * 0.01);
            return SharpListHits(RayShadowBuffer.Load(int3(texel, 0)), start, dir, len) ? 0.0 : 1.0;
        }
        int2 texel = clamp(int2(uv * size), int2(0, 0), int2(size) - 1);
        float stored = ShadowViewDepth(ShadowMapBuffer.Load(int3(texel, 0)), bp.z, bp.w);
        return stored >= lightDepth - ShadowBias(lightDepth) ? 1.0 : 0.0;
    }
    float radius = PCFRadiusTexels(light);
    float lit = 0.0;
    [loop] for (uint i = 0; i < PCF_TAPS; ++i) {
        float2 offset = PoissonSamples[i].xy * radius;
        int2 texel = clamp(int2(floor(uv * size + offset)), int2(0, 0), int2(size) - 1);
        float stored = ShadowViewDepth(ShadowMapBuffer.Load(int3(texel, 0)), bp.z, bp.w);
        lit += stored >= lightDepth - ShadowBias(lightDepth) ? 1.0 : 0.0;
    }
    return lit / PCF_TAPS;
}

// The face of a direction from the light and its (u, v, light-space depth).
uint PointFace(float3 d)
{
    float3 a = abs(d);
    if (a.x >= a.y && a.x >= a.z)
        return d.x >= 0.0 ? 0u : 1u;
    if (a.y >= a.z)
        return d.y >= 0.0 ? 2u : 3u;
    return d.z >= 0.0 ? 4u : 5u;
}

float PointShadow(DeferredLight light, float3 position, float3 normal, uint kind)
{
    float3 d = position - light.m_position;
    uint face = PointFace(d);
    float4 clip = mul(float4(position, 1.0), PointShadowFaceMatrices[face]);
    if (clip.w <= 0.0)
        return 1.0;
    float2 uv = float2(clip.x / clip.w * 0.5 + 0.5, 0.5 - clip.y / clip.w * 0.5);
    float lightDepth = clip.w;
    if (kind == SHADOW_VARIANCE) {
        float4 moments = VariancePointShadowMapBuffer.SampleLevel(ShadowLinearClamp, float3(uv, face), 0);
        return EVSMVisibility(moments, length(d) / (light.m_attenuationOuter + 0.001));
    }
    if (kind == SHADOW_SHARP) {
        uint tw, th, tn;
        RayPointShadowBuffer.GetDimensions(tw, th, tn);
        if (tw > 0) {
            int2 texel = clamp(int2(uv * float2(tw, th)), int2(0, 0), int2(tw, th) - 1);
            float len = length(d);
            float3 dir = -d / max(len, 1e-6);
            float3 start = position + normal * (ShadowNormalBias + 0.0001 * len);
            return SharpListHits(RayPointShadowBuffer.Load(int4(texel, face, 0)), start, dir, len) ? 0.0 : 1.0;
        }
    }
    uint w, h, n;
    PointShadowMapBuffer.GetDimensions(w, h, n);
    float2 size = float2(max(w, 1u), max(h, 1u));
    float f = 2.0 * light.m_attenuationOuter + 10.0;
    float radius = kind == SHADOW_SHARP ? 0.0 : PCFRadiusTexels(light);
    uint taps = kind == SHADOW_SHARP ? 1u : PCF_TAPS;
    float lit = 0.0;
    [loop] for (uint i = 0; i < taps; ++i) {
        float2 offset = PoissonSamples[i].xy * radius;
        int2 texel = clamp(int2(floor(uv * size + offset)), int2(0, 0), int2(size) - 1);
        float stored = ShadowViewDepth(PointShadowMapBuffer.Load(int4(texel, face, 0)), POINT_SHADOW_NEAR, f);
        lit += stored >= lightDepth - ShadowBias(lightDepth) ? 1.0 : 0.0;
    }
    return lit / taps;
}

#endif
