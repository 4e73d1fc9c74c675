// Built-in header: the layout of a probe's maps in the probe lighting atlases, and the
// depth encoding of the depth atlas. fwd/ProbeLightingMapping.h mirrors it on the CPU.
//
// Octahedral maps: a direction d is folded onto the octahedron |x| + |y| + |z| = 1 and the
// octahedron unfolded onto the square [-1, 1]^2 (the upper half, z >= 0, in the inner
// diamond; the lower half folded out into the corners). A map of edge S keeps a one-texel
// border for seamless bilinear filtering: the interior texels 1 .. S - 2 cover the square,
// and each border texel repeats the interior texel that lies beside it across the fold
// (mirrored along the edge; a corner repeats the opposite interior corner).
//
// The depth maps (D x D) and the colour maps (2D x 2D) cover the same square, each with its
// own border; ProbeMapDepthTexel gives the depth texel of a colour texel.
//
// Depth: the depth atlas holds per texel the distance from the probe to the nearest surface
// seen in that direction, as an unsigned integer that grows as the surface comes nearer, so
// that an atomic maximum keeps the nearest. 0 (the cleared value) means nothing was seen.
#ifndef PROBELIGHTINGFUNCTIONS_H
#define PROBELIGHTINGFUNCTIONS_H

// The direction on the unit sphere of a point of the square [-1, 1]^2.
float3 ProbeOctDecode(float2 e)
{
    float3 d = float3(e.x, e.y, 1.0 - abs(e.x) - abs(e.y));
    if (d.z < 0.0) {
        const float2 folded = (1.0 - abs(d.yx)) * float2(d.x >= 0.0 ? 1.0 : -1.0, d.y >= 0.0 ? 1.0 : -1.0);
        d.x = folded.x;
        d.y = folded.y;
    }
    return normalize(d);
}

// The point of the square [-1, 1]^2 of a direction (need not be unit length, not zero).
float2 ProbeOctEncode(float3 d)
{
    const float3 n = d / (abs(d.x) + abs(d.y) + abs(d.z));
    float2 e = n.xy;
    if (n.z < 0.0)
        e = (1.0 - abs(n.yx)) * float2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);
    return e;
}

// Texture coordinates (0..1 over the whole map of edge `size`, border included) of a direction.
float2 ProbeMapUV(float3 d, uint size)
{
    const float s = float(size);
    return ((ProbeOctEncode(d) * 0.5 + 0.5) * (s - 2.0) + 1.0) / s;
}

// The point of the square [-1, 1]^2 at the centre of an interior texel of a map of edge `size`.
float2 ProbeMapTexelPoint(uint2 texel, uint size)
{
    return ((float2(texel) - 1.0 + 0.5) / float(size - 2u)) * 2.0 - 1.0;
}

// The interior texel holding a point of the square [-1, 1]^2.
uint2 ProbeMapPointTexel(float2 e, uint size)
{
    const float2 t = floor((e * 0.5 + 0.5) * float(size - 2u) + 1.0);
    return uint2(clamp(t, 1.0, float(size - 2u)));
}

// The interior texel holding a direction.
uint2 ProbeMapTexel(float3 d, uint size)
{
    return ProbeMapPointTexel(ProbeOctEncode(d), size);
}

// The direction through the centre of an interior texel of a map of edge `size`.
float3 ProbeMapTexelDirection(uint2 texel, uint size)
{
    return ProbeOctDecode(ProbeMapTexelPoint(texel, size));
}

bool ProbeMapIsBorderTexel(uint2 texel, uint size)
{
    return texel.x == 0u || texel.y == 0u || texel.x == size - 1u || texel.y == size - 1u;
}

// The interior texel a texel repeats (itself when interior).
uint2 ProbeMapBorderSource(uint2 texel, uint size)
{
    uint2 t = texel;
    if (t.x == 0u) {
        t.x = 1u;
        t.y = size - 1u - t.y;
    } else if (t.x == size - 1u) {
        t.x = size - 2u;
        t.y = size - 1u - t.y;
    }
    if (t.y == 0u) {
        t.y = 1u;
        t.x = size - 1u - t.x;
    } else if (t.y == size - 1u) {
        t.y = size - 2u;
        t.x = size - 1u - t.x;
    }
    return t;
}

// The border texels that repeat an interior texel (BorderSource of each is the texel): one
// beside each edge it touches and, at an interior corner, the opposite border corner. Answers
// how many of the three entries are filled.
uint ProbeMapBorderCopies(uint2 texel, uint size, out uint2 copies[3])
{
    uint n = 0u;
    copies[0] = texel;
    copies[1] = texel;
    copies[2] = texel;
    const bool left = texel.x == 1u, right = texel.x == size - 2u;
    const bool top = texel.y == 1u, bottom = texel.y == size - 2u;
    if (left || right)
        copies[n++] = uint2(left ? 0u : size - 1u, size - 1u - texel.y);
    if (top || bottom)
        copies[n++] = uint2(size - 1u - texel.x, top ? 0u : size - 1u);
    if ((left || right) && (top || bottom))
        copies[n++] = uint2(left ? size - 1u : 0u, top ? size - 1u : 0u);
    return n;
}

// The depth-map texel (map edge depthSize) that covers a texel of a map of edge mapSize: both
// maps cover the same square, so the texel's centre point decides (a border texel answers for
// the interior texel it repeats).
uint2 ProbeMapDepthTexel(uint2 texel, uint mapSize, uint depthSize)
{
    return ProbeMapPointTexel(ProbeMapTexelPoint(ProbeMapBorderSource(texel, mapSize), mapSize), depthSize);
}

// Distance to the depth atlas's encoding: 1 / (1 + distance) as float bits, which order like
// the floats themselves, larger for nearer surfaces.
uint ProbeEncodeDepth(float distance)
{
    return asuint(1.0 / (1.0 + max(distance, 0.0)));
}

// The distance of an encoded texel; 1e30 when nothing was seen.
float ProbeDecodeDepth(uint encoded)
{
    if (encoded == 0u)
        return 1e30;
    return 1.0 / asfloat(encoded) - 1.0;
}

#endif
