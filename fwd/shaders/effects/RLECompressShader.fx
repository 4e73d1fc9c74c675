// Run-length coding of a frame in the line format of the QuickTime Animation codec (depth
// 24 or 32): per line a skip code 1, then literal runs of one pixel (code 1) and repeat
// runs of 2 to 120 pixels (code 256 - n), each followed by the pixel as R, G, B or, in the
// RGBA form, A, R, G, B; 0xFF ends the line.
//
// Three passes, one thread per group: the lines are coded one byte per element into a
// scratch buffer, the line offsets are summed, and the lines are packed four bytes per
// word into the output at their offsets.

Texture2D<float4> InputBuffer : INPUTBUFFER;
uint ImageWidth : IMAGEWIDTH;
uint ImageHeight : IMAGEHEIGHT;

RWStructuredBuffer<uint> RWLineRLELengthBuffer : RWLINERLELENGTHBUFFER;
RWStructuredBuffer<uint> RWLineRLEBuffer : RWLINERLEBUFFER;
StructuredBuffer<uint> LineRLELengthBuffer : LINERLELENGTHBUFFER;
StructuredBuffer<uint> LineRLEBuffer : LINERLEBUFFER;
RWStructuredBuffer<uint> RWLineRLEOffsetBuffer : RWLINERLEOFFSETBUFFER;
RWStructuredBuffer<uint> RWTotalSizeBuffer : RWTOTALSIZEBUFFER;
StructuredBuffer<uint> LineRLEOffsetBuffer : LINERLEOFFSETBUFFER;
RWStructuredBuffer<uint> RWOutputBuffer : RWOUTPUTBUFFER;

// The pixel as 8-bit values: each channel clamped to 0..1, times 255, truncated.
uint4 ReadPixel(uint x, uint y)
{
    float4 colour = saturate(InputBuffer.Load(int3(int(x), int(y), 0)));
    return uint4(colour * 255.0);
}

bool SamePixel(uint4 a, uint4 b, bool rgba)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && (!rgba || a.a == b.a);
}

void CompressLine(uint y, bool rgba)
{
    uint base = y * ImageWidth * 8;
    uint n = 0;
    RWLineRLEBuffer[base + n++] = 1;
    uint x = 0;
    while (x < ImageWidth) {
        uint limit = min(ImageWidth - x, 120u);
        uint4 pixel = ReadPixel(x, y);
        uint run = 1;
        while (run < limit && SamePixel(ReadPixel(x + run, y), pixel, rgba))
            run++;
        RWLineRLEBuffer[base + n++] = run > 1 ? 256 - run : 1;
        if (rgba)
            RWLineRLEBuffer[base + n++] = pixel.a;
        RWLineRLEBuffer[base + n++] = pixel.r;
        RWLineRLEBuffer[base + n++] = pixel.g;
        RWLineRLEBuffer[base + n++] = pixel.b;
        x += run;
    }
    RWLineRLEBuffer[base + n++] = 0xFF;
    RWLineRLELengthBuffer[y] = n;
}

[numthreads(1, 1, 1)]
void CompressLinesRGBACS(uint3 group : SV_GroupID)
{
    if (group.y < ImageHeight)
        CompressLine(group.y, true);
}

[numthreads(1, 1, 1)]
void CompressLinesCS(uint3 group : SV_GroupID)
{
    if (group.y < ImageHeight)
        CompressLine(group.y, false);
}

[numthreads(1, 1, 1)]
void GenerateLineOffsetsCS()
{
    uint offset = 0;
    for (uint y = 0; y < ImageHeight; y++) {
        RWLineRLEOffsetBuffer[y] = offset;
        offset += LineRLELengthBuffer[y];
    }
    RWTotalSizeBuffer[0] = offset;
}

// Lines start and end inside words that their neighbours share: those words are merged
// with an atomic OR into the cleared output, the words wholly inside a line are stored.
[numthreads(1, 1, 1)]
void CompactLinesCS(uint3 group : SV_GroupID)
{
    uint y = group.y;
    if (y >= ImageHeight)
        return;
    uint base = y * ImageWidth * 8;
    uint start = LineRLEOffsetBuffer[y];
    uint length = LineRLELengthBuffer[y];
    uint end = start + length;
    uint k = 0;
    while (k < length) {
        uint position = start + k;
        uint word = position / 4;
        uint wordStart = word * 4;
        uint value = 0;
        uint p = position;
        for (; p < wordStart + 4 && p < end; p++)
            value |= (LineRLEBuffer[base + (p - start)] & 0xFF) << (8 * (p - wordStart));
        if (wordStart >= start && wordStart + 4 <= end)
            RWOutputBuffer[word] = value;
        else
            InterlockedOr(RWOutputBuffer[word], value);
        k = p - start;
    }
}

technique11 RLECompressLinesRGBA { pass P0 { SetComputeShader(CompileShader(cs_5_0, CompressLinesRGBACS())); } }
technique11 RLECompressLines { pass P0 { SetComputeShader(CompileShader(cs_5_0, CompressLinesCS())); } }
technique11 GenerateLineOffsets { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateLineOffsetsCS())); } }
technique11 CompactLines { pass P0 { SetComputeShader(CompileShader(cs_5_0, CompactLinesCS())); } }
