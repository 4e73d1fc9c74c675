// Built-in header: camera projections. Clip-space positions follow the device's
// conventions: depth 0 at the near plane, 1 at the far plane, y up in normalised device
// coordinates and row 0 of a target at the top.
#ifndef CAMERAPROJECTIONHELPERS_H
#define CAMERAPROJECTIONHELPERS_H

// Normalised device coordinates of a clip-space position.
float3 ClipToNdc(float4 clip)
{
    return clip.xyz / (abs(clip.w) > 1e-8 ? clip.w : 1e-8);
}

// Texture coordinates (0,0 top left) of a clip-space position.
float2 ClipToScreenUv(float4 clip)
{
    float2 ndc = ClipToNdc(clip).xy;
    return float2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
}

// Screen-space motion between two clip-space positions of one point, in texture
// coordinates (current minus previous).
float2 ScreenMotion(float4 currentClip, float4 previousClip)
{
    return ClipToScreenUv(currentClip) - ClipToScreenUv(previousClip);
}

// View-space depth of a device depth value under a perspective projection with the given
// near and far planes.
float LinearDepthFromDevice(float deviceDepth, float nearPlane, float farPlane)
{
    return nearPlane * farPlane / max(farPlane - deviceDepth * (farPlane - nearPlane), 1e-8);
}

// The view-space position a pixel's texture coordinates and view depth describe, given the
// inverse projection scale (x = 1 / projection[0][0], y = 1 / projection[1][1]).
float3 ViewPositionFromDepth(float2 uv, float viewDepth, float2 inverseProjectionScale)
{
    float2 ndc = float2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    return float3(ndc * inverseProjectionScale * viewDepth, viewDepth);
}

// Equirectangular coordinates (0..1) of a direction, for panorama and UV cameras.
float2 DirectionToEquirectangular(float3 direction)
{
    float3 d = normalize(direction);
    return float2(atan2(d.x, d.z) / 6.2831853 + 0.5, acos(clamp(d.y, -1.0, 1.0)) / 3.1415927);
}

#endif // CAMERAPROJECTIONHELPERS_H
