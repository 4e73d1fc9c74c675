// Built-in header: fast noise over small lookup textures, read with linear sampling and wrap.
// NOISE3DTEXTURE is an 8 x 8 x 8 volume of hashed values in 0 .. 1 (four per texel);
// HASHNOISETEXTURE is a 256 x 256 value-noise table whose green channel repeats red offset by
// (37, 17) texels, so that one fetch gives two neighbouring layers of 3D value noise.
#ifndef FASTPERLINSHADER_H
#define FASTPERLINSHADER_H

Texture3D Noise3DTexture : NOISE3DTEXTURE;
Texture2D HashNoiseTexture : HASHNOISETEXTURE;

SamplerState FastNoiseSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = WRAP;
    AddressV = WRAP;
    AddressW = WRAP;
};

// Four smooth noise values in 0 .. 1 at a point (one lattice cell per unit).
float4 FastNoise3D(float3 p) { return Noise3DTexture.SampleLevel(FastNoiseSampler, p * (1.0 / 8.0), 0); }

// Value noise of a 3D point in 0 .. 1 from the hash table.
float HashNoise3D(float3 x)
{
    const float3 p = floor(x);
    float3 f = frac(x);
    f = f * f * (3.0 - 2.0 * f);
    const float2 uv = (p.xy + float2(37.0, 17.0) * p.z) + f.xy;
    const float2 rg = HashNoiseTexture.SampleLevel(FastNoiseSampler, (uv + 0.5) / 256.0, 0).yx;
    return lerp(rg.x, rg.y, f.z);
}

#endif // FASTPERLINSHADER_H
