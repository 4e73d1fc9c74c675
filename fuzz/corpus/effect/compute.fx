// Compute work: indirect-argument generation from typed, structured and raw buffers, a
// box-filter mip level from Load, and appending to a buffer with a hidden counter.
RWBuffer<uint> RWDispatchBuffer : RWDISPATCHBUFFER;
RWStructuredBuffer<uint> RWDataCountBuffer : RWDATACOUNTBUFFER;
StructuredBuffer<uint> CountBuffer : COUNTBUFFER;
ByteAddressBuffer RawCountBuffer : RAWCOUNTBUFFER;
uint CountBufferElemIndex : COUNTBUFFERELEMINDEX;
uint ElementsPerGroup : ELEMENTSPERGROUP;
uint MaxElements : MAXELEMENTS;

uint Groups(uint count)
{
    const uint n = min(count, MaxElements);
    const uint g = n / ElementsPerGroup;
    return g * ElementsPerGroup < n ? g + 1 : g;
}

[numthreads(1, 1, 1)]
void GenerateDispatchCS()
{
    RWDispatchBuffer[0] = Groups(CountBuffer[CountBufferElemIndex]);
    RWDispatchBuffer[1] = 1;
    RWDispatchBuffer[2] = 1;
}

[numthreads(1, 1, 1)]
void GenerateDispatchRawCS()
{
    RWDispatchBuffer[0] = Groups(RawCountBuffer.Load(CountBufferElemIndex));
    RWDispatchBuffer[1] = 1;
    RWDispatchBuffer[2] = 1;
}

[numthreads(1, 1, 1)]
void DummyDispatchCS()
{
    RWDataCountBuffer[0] = 1;
    RWDataCountBuffer[1] = 0;
    RWDataCountBuffer[2] = 0;
    RWDataCountBuffer[3] = 0;
}

Texture2D<float4> SrcTexture : SRCTEXTURE;
RWTexture2D<float4> RWDstTexture : RWDSTTEXTURE;
uint2 DstSize : DSTSIZE;
float2 SrcSize : SRCSIZE;

[numthreads(8, 8, 1)]
void GenerateMipCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= DstSize.x || id.y >= DstSize.y)
        return;
    const int2 s = int2(floor(float2(id.xy) / float2(DstSize) * SrcSize));
    const float4 sum = SrcTexture.Load(int3(s, 0)) + SrcTexture.Load(int3(s + int2(1, 0), 0)) +
                       SrcTexture.Load(int3(s + int2(0, 1), 0)) + SrcTexture.Load(int3(s + int2(1, 1), 0));
    RWDstTexture[id.xy] = sum * 0.25;
}

struct Item
{
    float4 value;
};

AppendStructuredBuffer<Item> AppendItems : APPENDITEMS;
RWTexture2D<uint> Histogram : register(u5);
uint ItemCount;

[numthreads(64, 1, 1)]
void AppendCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x < ItemCount) {
        Item item;
        item.value = float4(id.x, 0, 0, 1);
        AppendItems.Append(item);
        InterlockedAdd(Histogram[uint2(id.x % 4, 0)], 1);
    }
}

technique11 GenerateDispatch { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDispatchCS())); } }
technique11 GenerateDispatchRaw { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDispatchRawCS())); } }
technique11 DummyDispatch { pass P0 { SetComputeShader(CompileShader(cs_5_0, DummyDispatchCS())); } }
technique11 GenerateMipBoxFilter { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateMipCS())); } }
technique11 AppendItemsTechnique { pass P0 { SetComputeShader(CompileShader(cs_5_0, AppendCS())); } }
