// Built-in header: improved Perlin noise over the permutation textures. PERMTEXTURE holds the
// permutation in every channel, PERMTEXTURE2D the four hashed corners of a lattice cell,
// PERMGRADTEXTURE the gradient of each permutation entry encoded as (g * 0.5 + 0.5),
// GRADTEXTURE4D the 32 gradients of 4D noise; all are read with point sampling and wrap.
#ifndef PERLINSHADER_H
#define PERLINSHADER_H

Texture2D PermTexture : PERMTEXTURE;
Texture2D PermTexture2D : PERMTEXTURE2D;
Texture2D PermGradTexture : PERMGRADTEXTURE;
Texture2D GradTexture4D : GRADTEXTURE4D;

SamplerState PermSampler
{
    Filter = MIN_MAG_MIP_POINT;
    AddressU = WRAP;
    AddressV = WRAP;
};

float3 PerlinFade(float3 t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

float PerlinPerm(float x) { return PermTexture.SampleLevel(PermSampler, float2(x, 0.0), 0).x; }

float4 PerlinPerm2D(float2 p) { return PermTexture2D.SampleLevel(PermSampler, p, 0); }

float PerlinGradPerm(float x, float3 p)
{
    return dot(PermGradTexture.SampleLevel(PermSampler, float2(x, 0.0), 0).xyz * 2.0 - 1.0, p);
}

float PerlinGrad4(float x, float4 p)
{
    return dot(GradTexture4D.SampleLevel(PermSampler, float2(x, 0.0), 0) * 2.0 - 1.0, p);
}

// Improved noise of a 3D point, about -1 .. 1.
float PerlinNoise3D(float3 p)
{
    float3 P = fmod(floor(p), 256.0);
    p -= floor(p);
    const float3 f = PerlinFade(p);
    P = P / 256.0;
    const float one = 1.0 / 256.0;
    const float4 AA = PerlinPerm2D(P.xy) + P.z;
    return lerp(lerp(lerp(PerlinGradPerm(AA.x, p), PerlinGradPerm(AA.z, p + float3(-1, 0, 0)), f.x),
                     lerp(PerlinGradPerm(AA.y, p + float3(0, -1, 0)), PerlinGradPerm(AA.w, p + float3(-1, -1, 0)), f.x),
                     f.y),
                lerp(lerp(PerlinGradPerm(AA.x + one, p + float3(0, 0, -1)),
                          PerlinGradPerm(AA.z + one, p + float3(-1, 0, -1)), f.x),
                     lerp(PerlinGradPerm(AA.y + one, p + float3(0, -1, -1)),
                          PerlinGradPerm(AA.w + one, p + float3(-1, -1, -1)), f.x),
                     f.y),
                f.z);
}

#endif // PERLINSHADER_H
