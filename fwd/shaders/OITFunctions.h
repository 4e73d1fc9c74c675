// Built-in header: the transparency records shared by the transparent passes and the
// deferred effects.
//
// Alpha fragments (the AlphaOIT pass): a fragment of pixel (x, y) that is visible enough
// (alpha above 0.0001) and in front of the layer's opaque depth adds 1 to the pixel's count
// in RWOITACCUMULATIONCOUNTTEXTURE and, when the previous count k is below 8, stores itself
// into slot (y * width + x) * 8 + k of RWOITSAMPLEBUFFER: word 0 its colour as RGBA8, word 1
// its projected depth as float bits. The count goes on past 8; readers take min(count, 8).
//
// Multisample transparency: one 12-byte OIT sample per transparent sample (its colour as
// RGBA8, its normal packed as two 16-bit snorm values, its projected depth), placed at the
// offsets the offset pass makes. Per-pixel and per-tile offset/count texels are
// (first sample, sample count); offsets never pass the sample buffer's capacity of
// width x height x 4 samples, and counts are cut so that offset + count stays inside it.
#ifndef OIT_FUNCTIONS_H
#define OIT_FUNCTIONS_H

#define OIT_ALPHA_SLOTS 8
#define OIT_MIN_ALPHA 0.0001
#define OIT_SAMPLES_PER_PIXEL 4

struct OITSample
{
    uint m_colour; // RGBA8
    uint m_normal; // x, y as 16-bit snorm, z sign in the lowest bit of y
    float m_depth; // projected depth
};

struct OITAlphaFragment
{
    uint m_colour; // RGBA8
    uint m_depth;  // float bits
};

// RGBA8: each channel clamped to 0..1, times 255, truncated, red in the low byte.
uint PackOITColour(float4 colour)
{
    uint4 c = uint4(saturate(colour) * 255.0);
    return c.r | (c.g << 8) | (c.b << 16) | (c.a << 24);
}

float4 UnpackOITColour(uint packed)
{
    return float4(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF, packed >> 24) / 255.0;
}

// Whether an alpha fragment of this colour and projected depth takes part in front of the
// opaque depth of its pixel.
bool IsAlphaOITFragmentVisible(float4 colour, float depth, float opaqueDepth)
{
    return colour.a > OIT_MIN_ALPHA && depth < opaqueDepth;
}

#ifdef OIT_ALPHA_FRAGMENT_WRITER
RWTexture2D<uint> OITAlphaFragmentCounts : RWOITACCUMULATIONCOUNTTEXTURE;
RWStructuredBuffer<OITAlphaFragment> OITAlphaFragments : RWOITSAMPLEBUFFER;
Texture2D<float> OITCurrentLayerDepth : CURRENTLAYERDEPTHBUFFER;

// Counts and stores one alpha fragment of a pixel; the pixel stage of every AlphaOIT
// technique calls this with its shaded colour and its projected depth.
void StoreAlphaOITFragment(uint2 pixel, float4 colour, float depth)
{
    float opaqueDepth = OITCurrentLayerDepth.Load(int3(pixel, 0));
    if (!IsAlphaOITFragmentVisible(colour, depth, opaqueDepth))
        return;
    uint width = 0;
    uint height = 0;
    OITAlphaFragmentCounts.GetDimensions(width, height);
    uint previous = 0;
    InterlockedAdd(OITAlphaFragmentCounts[pixel], 1u, previous);
    if (previous < OIT_ALPHA_SLOTS) {
        OITAlphaFragment f;
        f.m_colour = PackOITColour(colour);
        f.m_depth = asuint(depth);
        OITAlphaFragments[(pixel.y * width + pixel.x) * OIT_ALPHA_SLOTS + previous] = f;
    }
}
#endif

#endif // OIT_FUNCTIONS_H
