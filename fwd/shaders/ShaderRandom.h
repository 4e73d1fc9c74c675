// Random numbers, hash noise and fractal noise. RandomHash is the program's counter hash
// (the same function as on the CPU), so effects and the program draw equal sequences.
#ifndef SHADER_RANDOM_H
#define SHADER_RANDOM_H

// The 32-bit counter hash: all arithmetic modulo 2^32.
uint RandomHash(uint n)
{
    uint b = (n ^ 0xBC602Fu) * 0x9E3779B9u;
    b = b ^ ((b << 6) | (b >> 26));
    b = b * 0x9E3779B9u;
    return b + ((b >> 12) ^ (b << 5));
}

// 0 .. 2^31 - 1.
int IRand(uint n)
{
    return (int)(RandomHash(n) >> 1);
}

// 0 .. 1.
float NormalisedRand(uint n)
{
    return (float)IRand(n) / 2147483647.0;
}

// a .. b, from the full 32 bits.
float RandRange(uint n, float a, float b)
{
    return (b - a) * ((float)RandomHash(n) / 4294967295.0) + a;
}

float3 RandRange3(uint n, float a, float b)
{
    return float3(RandRange(n, a, b), RandRange(n + 1, a, b), RandRange(n + 2, a, b));
}

// -1 .. 1 at an integer lattice point.
float LatticeValue(int3 c)
{
    uint h = RandomHash((uint)c.x + RandomHash((uint)c.y + RandomHash((uint)c.z)));
    return (float)h * (2.0 / 4294967295.0) - 1.0;
}

// Value noise over the hashed lattice, smoothly interpolated; -1 .. 1.
float HashNoise(float3 p)
{
    float3 f = floor(p);
    int3 c = (int3)f;
    float3 t = p - f;
    t = t * t * (3.0 - 2.0 * t);
    float v000 = LatticeValue(c);
    float v100 = LatticeValue(c + int3(1, 0, 0));
    float v010 = LatticeValue(c + int3(0, 1, 0));
    float v110 = LatticeValue(c + int3(1, 1, 0));
    float v001 = LatticeValue(c + int3(0, 0, 1));
    float v101 = LatticeValue(c + int3(1, 0, 1));
    float v011 = LatticeValue(c + int3(0, 1, 1));
    float v111 = LatticeValue(c + int3(1, 1, 1));
    float a = lerp(lerp(v000, v100, t.x), lerp(v010, v110, t.x), t.y);
    float b = lerp(lerp(v001, v101, t.x), lerp(v011, v111, t.x), t.y);
    return lerp(a, b, t.z);
}

// Fractal sum of hash noise: frequency times lacunarity and amplitude times gain per octave.
float Fbm(float3 p, int octaves, float lacunarity, float gain)
{
    float sum = 0.0;
    float amplitude = 1.0;
    for (int i = 0; i < octaves; ++i) {
        sum += HashNoise(p) * amplitude;
        p *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

// Sum of the absolute noise over octaves of doubling frequency and halving amplitude; 0 .. 2.
float Turbulence(float3 p, int octaves)
{
    float sum = 0.0;
    float amplitude = 1.0;
    for (int i = 0; i < octaves; ++i) {
        sum += abs(HashNoise(p)) * amplitude;
        p *= 2.0;
        amplitude *= 0.5;
    }
    return sum;
}

// Ridged multifractal: each octave's ridge (1 - |noise|)^2 weighted by the previous one.
float RidgedMf(float3 p, int octaves, float lacunarity, float gain)
{
    float sum = 0.0;
    float amplitude = 1.0;
    float weight = 1.0;
    for (int i = 0; i < octaves; ++i) {
        float ridge = 1.0 - abs(HashNoise(p));
        ridge *= ridge * weight;
        weight = saturate(ridge * 2.0);
        sum += ridge * amplitude;
        p *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

#endif // SHADER_RANDOM_H
