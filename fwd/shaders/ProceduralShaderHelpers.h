// Built-in header: grid, gradient and fractal-noise evaluation for procedural shaders.
#ifndef PROCEDURALSHADERHELPERS_H
#define PROCEDURALSHADERHELPERS_H

// Hash of a lattice point to 0..1.
float ProceduralHash(float3 p)
{
    p = frac(p * 0.3183099 + 0.1);
    p *= 17.0;
    return frac(p.x * p.y * p.z * (p.x + p.y + p.z));
}

// Value noise in 0..1, smooth between lattice points.
float ProceduralValueNoise(float3 p)
{
    float3 cell = floor(p);
    float3 f = frac(p);
    float3 u = f * f * (3.0 - 2.0 * f);
    return lerp(lerp(lerp(ProceduralHash(cell + float3(0, 0, 0)), ProceduralHash(cell + float3(1, 0, 0)), u.x),
                     lerp(ProceduralHash(cell + float3(0, 1, 0)), ProceduralHash(cell + float3(1, 1, 0)), u.x), u.y),
                lerp(lerp(ProceduralHash(cell + float3(0, 0, 1)), ProceduralHash(cell + float3(1, 0, 1)), u.x),
                     lerp(ProceduralHash(cell + float3(0, 1, 1)), ProceduralHash(cell + float3(1, 1, 1)), u.x), u.y),
                u.z);
}

// Fractal sum of value-noise octaves, normalised to 0..1.
float ProceduralFractalNoise(float3 p, uint octaves, float lacunarity, float gain)
{
    float sum = 0.0;
    float amplitude = 1.0;
    float total = 0.0;
    for (uint i = 0; i < min(octaves, 12u); ++i) {
        sum += ProceduralValueNoise(p) * amplitude;
        total += amplitude;
        p *= lacunarity;
        amplitude *= gain;
    }
    return total > 0.0 ? sum / total : 0.0;
}

// 1 on grid lines of the given spacing and width (in the same units), 0 between them; the
// edges are softened over filterWidth (a pixel shader passes fwidth(p)).
float ProceduralGrid(float3 p, float spacing, float width, float3 filterWidth)
{
    float3 d = abs(frac(p / spacing + 0.5) - 0.5) * spacing;
    float3 lines = 1.0 - smoothstep(width * 0.5, width * 0.5 + filterWidth + 1e-5, d);
    return saturate(max(lines.x, max(lines.y, lines.z)));
}

// Linear gradient position (0..1) of a point between two points.
float ProceduralLinearGradient(float3 p, float3 start, float3 end)
{
    float3 axis = end - start;
    return saturate(dot(p - start, axis) / max(dot(axis, axis), 1e-8));
}

// Radial gradient position (0..1) of a point around a centre.
float ProceduralRadialGradient(float3 p, float3 centre, float radius)
{
    return saturate(length(p - centre) / max(radius, 1e-8));
}

#endif // PROCEDURALSHADERHELPERS_H
