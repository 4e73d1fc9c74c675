// Built-in header: simplex noise in four dimensions and its fractal sum.
#ifndef SIMPLEXNOISE_H
#define SIMPLEXNOISE_H

float4 SnoiseMod289(float4 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
float SnoiseMod289f(float x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
float4 SnoisePermute(float4 x) { return SnoiseMod289(((x * 34.0) + 1.0) * x); }
float SnoisePermutef(float x) { return SnoiseMod289f(((x * 34.0) + 1.0) * x); }
float4 SnoiseTaylorInvSqrt(float4 r) { return 1.79284291400159 - 0.85373472095314 * r; }
float SnoiseTaylorInvSqrtf(float r) { return 1.79284291400159 - 0.85373472095314 * r; }

// One of the lattice gradients, picked by the permuted hash j.
float4 SnoiseGrad4(float j, float4 ip)
{
    float4 p;
    p.xyz = floor(frac(j * ip.xyz) * 7.0) * ip.z - 1.0;
    p.w = 1.5 - dot(abs(p.xyz), float3(1.0, 1.0, 1.0));
    float4 s = float4(p.x < 0.0 ? 1.0 : 0.0, p.y < 0.0 ? 1.0 : 0.0, p.z < 0.0 ? 1.0 : 0.0, p.w < 0.0 ? 1.0 : 0.0);
    p.xyz = p.xyz + (s.xyz * 2.0 - 1.0) * s.www;
    return p;
}

// Simplex noise of a point in four dimensions, about -1 .. 1.
float Snoise4(float4 v)
{
    const float4 C = float4(0.138196601125011, 0.276393202250021, 0.414589803375032, -0.447213595499958);
    const float F4 = 0.309016994374947451;
    float4 i = floor(v + dot(v, float4(F4, F4, F4, F4)));
    float4 x0 = v - i + dot(i, C.xxxx);

    // The simplex corner order from the ranks of x0's components.
    float4 i0;
    float3 isX = step(x0.yzw, x0.xxx);
    float3 isYZ = step(x0.zww, x0.yyz);
    i0.x = isX.x + isX.y + isX.z;
    i0.yzw = 1.0 - isX;
    i0.y += isYZ.x + isYZ.y;
    i0.zw += 1.0 - isYZ.xy;
    i0.z += isYZ.z;
    i0.w += 1.0 - isYZ.z;
    float4 i3 = saturate(i0);
    float4 i2 = saturate(i0 - 1.0);
    float4 i1 = saturate(i0 - 2.0);

    float4 x1 = x0 - i1 + C.xxxx;
    float4 x2 = x0 - i2 + C.yyyy;
    float4 x3 = x0 - i3 + C.zzzz;
    float4 x4 = x0 + C.wwww;

    i = SnoiseMod289(i);
    float j0 = SnoisePermutef(SnoisePermutef(SnoisePermutef(SnoisePermutef(i.w) + i.z) + i.y) + i.x);
    float4 j1 = SnoisePermute(
        SnoisePermute(SnoisePermute(SnoisePermute(i.w + float4(i1.w, i2.w, i3.w, 1.0)) + i.z + float4(i1.z, i2.z, i3.z, 1.0)) +
                      i.y + float4(i1.y, i2.y, i3.y, 1.0)) +
        i.x + float4(i1.x, i2.x, i3.x, 1.0));

    float4 ip = float4(1.0 / 294.0, 1.0 / 49.0, 1.0 / 7.0, 0.0);
    float4 p0 = SnoiseGrad4(j0, ip);
    float4 p1 = SnoiseGrad4(j1.x, ip);
    float4 p2 = SnoiseGrad4(j1.y, ip);
    float4 p3 = SnoiseGrad4(j1.z, ip);
    float4 p4 = SnoiseGrad4(j1.w, ip);
    float4 norm = SnoiseTaylorInvSqrt(float4(dot(p0, p0), dot(p1, p1), dot(p2, p2), dot(p3, p3)));
    p0 *= norm.x;
    p1 *= norm.y;
    p2 *= norm.z;
    p3 *= norm.w;
    p4 *= SnoiseTaylorInvSqrtf(dot(p4, p4));

    float3 m0 = max(0.6 - float3(dot(x0, x0), dot(x1, x1), dot(x2, x2)), 0.0);
    float2 m1 = max(0.6 - float2(dot(x3, x3), dot(x4, x4)), 0.0);
    m0 = m0 * m0;
    m1 = m1 * m1;
    return 49.0 * (dot(m0 * m0, float3(dot(p0, x0), dot(p1, x1), dot(p2, x2))) +
                   dot(m1 * m1, float2(dot(p3, x3), dot(p4, x4))));
}

// Fractal sum of simplex noise: each octave's frequency times lacunarity, amplitude times gain.
float FbmSnoise4(float4 p, int octaves, float lacunarity, float gain)
{
    float sum = 0.0;
    float amplitude = 1.0;
    for (int i = 0; i < octaves; ++i) {
        sum += Snoise4(p) * amplitude;
        p *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

#endif // SIMPLEXNOISE_H
