// Built-in header: the sky light's importance sampling of an environment cube.
//
// The CDF cube is a six-slice R32G32 array with a full mip chain. Texel (x, y) of face f at
// mip 0 holds in red the weight of that texel, its luminance times its solid angle (zero
// below the horizon, y < 0, unless the light is omnidirectional); every texel of mip i holds
// the sum of its four texels of mip i - 1, so the top mip holds each face's total and the
// total of the six is the total of the distribution. A sample descends the chain: it picks
// a face by the top mip's weights, then one of the four texels of each finer mip by their
// weights, each choice with its own hashed random number, and finally a uniform point of
// the chosen texel; its density is the texel's weight over the total and the texel's solid
// angle. fwd/SkyLightSampling.h mirrors this on the CPU.
#ifndef SKYLIGHTSAMPLING_H
#define SKYLIGHTSAMPLING_H

static const float kSkyPi = 3.14159265;

// The direction of a face point (uv from the face's top-left corner), faces +X, -X, +Y,
// -Y, +Z, -Z.
float3 SkyCubeFaceDirection(uint face, float2 uv)
{
    const float2 c = uv * 2.0 - 1.0;
    float3 d;
    if (face == 0)
        d = float3(1.0, -c.y, -c.x);
    else if (face == 1)
        d = float3(-1.0, -c.y, c.x);
    else if (face == 2)
        d = float3(c.x, 1.0, c.y);
    else if (face == 3)
        d = float3(c.x, -1.0, -c.y);
    else if (face == 4)
        d = float3(c.x, -c.y, 1.0);
    else
        d = float3(-c.x, -c.y, -1.0);
    return normalize(d);
}

float SkyAreaElement(float x, float y)
{
    return atan2(x * y, sqrt(x * x + y * y + 1.0));
}

// The solid angle of texel (x, y) of a face of edge `size`.
float SkyTexelSolidAngle(uint x, uint y, uint size)
{
    const float inv = 1.0 / float(size);
    const float x0 = float(x) * 2.0 * inv - 1.0;
    const float y0 = float(y) * 2.0 * inv - 1.0;
    const float x1 = x0 + 2.0 * inv;
    const float y1 = y0 + 2.0 * inv;
    return SkyAreaElement(x0, y0) - SkyAreaElement(x0, y1) - SkyAreaElement(x1, y0) + SkyAreaElement(x1, y1);
}

float SkyLuminance(float3 c)
{
    return dot(c, float3(0.2126, 0.7152, 0.0722));
}

// The weight of a texel of the given colour: its luminance (plus a floor that keeps black
// skies samplable) times its solid angle; zero below the horizon unless omnidirectional.
float SkyTexelWeight(float3 colour, float3 direction, float solidAngle, uint omnidirectional)
{
    if (omnidirectional == 0 && direction.y < 0.0)
        return 0.0;
    return (max(SkyLuminance(colour), 0.0) + 1e-6) * solidAngle;
}

// A uniform number in [0, 1) for sample `index` and draw `draw`.
float SkySampleRandom(uint index, uint draw)
{
    uint state = (index * 64u + draw) * 747796405u + 2891336453u;
    uint word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
    word = (word >> 22u) ^ word;
    return float(word >> 8) * (1.0 / 16777216.0);
}

// The first of n weights whose running sum passes u times their total; a uniform pick when
// all are zero.
uint SkyPickWeighted(float w[6], uint n, float u)
{
    float total = 0.0;
    for (uint i = 0; i < n; ++i)
        total += w[i];
    if (!(total > 0.0))
        return min(uint(u * float(n)), n - 1);
    const float target = u * total;
    float sum = 0.0;
    uint last = 0;
    for (uint k = 0; k < n; ++k) {
        if (w[k] > 0.0)
            last = k;
        sum += w[k];
        if (target < sum)
            return k;
    }
    return last;
}

// The draw index of a traced sky ray: one per lighting element and frame, spread over the
// hash's range so that neighbouring pixels and passes take unrelated draws.
uint SkyRaySampleIndex(uint element, uint frame)
{
    uint h = element * 0x9E3779B1u + frame * 0x7FEB352Du + 0x165667B1u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// With SKY_CDF_TEXTURE naming the effect's CDF cube (a Texture2DArray<float2> declared
// before the include), the descent itself.
#ifdef SKY_CDF_TEXTURE

// The weight of texel (x, y) of a face at a mip of a CDF whose mip 0 has edge `edge`; zero
// outside the face.
float SkyCDFWeight(uint edge, uint mip, uint face, uint x, uint y)
{
    const uint e = max(edge >> mip, 1u);
    if (x >= e || y >= e)
        return 0.0;
    return SKY_CDF_TEXTURE.Load(int4(int(x), int(y), int(face), int(mip))).x;
}

struct SkyCDFSample
{
    float3 m_direction; // in the sky's own space
    float m_pdf;        // per steradian; 0 when the distribution holds nothing
    uint m_face;        // the texel drawn at mip 0
    uint2 m_texel;
};

// Sample `index` of the CDF (edge `edge` at mip 0, `levels` mips, total `total`): a face by
// the top mip, a child per finer mip and a uniform point of the texel, with the draws of the
// node's sample points. The density is the texel's weight over the total and its solid
// angle.
SkyCDFSample SkySampleCDF(uint index, uint edge, uint levels, float total)
{
    SkyCDFSample s;
    s.m_direction = float3(0.0, 1.0, 0.0);
    s.m_pdf = 0.0;
    s.m_face = 2;
    s.m_texel = uint2(0, 0);
    if (levels == 0 || edge == 0 || !(total > 0.0))
        return s;
    const uint top = levels - 1u;
    float faces[6];
    for (uint f = 0; f < 6; ++f)
        faces[f] = SkyCDFWeight(edge, top, f, 0, 0);
    const uint face = SkyPickWeighted(faces, 6, SkySampleRandom(index, 0));
    uint x = 0;
    uint y = 0;
    for (uint m = top; m-- > 0;) {
        float w[6] = {SkyCDFWeight(edge, m, face, 2 * x, 2 * y), SkyCDFWeight(edge, m, face, 2 * x + 1, 2 * y),
                      SkyCDFWeight(edge, m, face, 2 * x, 2 * y + 1), SkyCDFWeight(edge, m, face, 2 * x + 1, 2 * y + 1),
                      0.0, 0.0};
        const uint child = SkyPickWeighted(w, 4, SkySampleRandom(index, 1 + m));
        x = 2 * x + (child & 1u);
        y = 2 * y + (child >> 1);
    }
    const float2 uv = (float2(x, y) + float2(SkySampleRandom(index, 40), SkySampleRandom(index, 41))) / float(edge);
    s.m_direction = SkyCubeFaceDirection(face, uv);
    s.m_face = face;
    s.m_texel = uint2(x, y);
    const float weight = SkyCDFWeight(edge, 0, face, x, y);
    const float solidAngle = SkyTexelSolidAngle(x, y, edge);
    s.m_pdf = solidAngle > 0.0 ? max(weight, 0.0) / (total * solidAngle) : 0.0;
    return s;
}

#endif

#endif
