// The block grid's displacement pass. One thread per vertex: the first DYNAMICPOINTCOUNT
// vertices are the cells' top corners (four a cell, cell c = n / 4 of a GRIDWIDTH-wide
// grid), pushed towards -z by the mean of red, green and blue of SOURCETEXTURE under the
// cell's centre; the rest are their base copies, left in the plane z = 0. Corners: bit 0
// of n picks the cell's far side in x, bit 1 the far side in y.
Texture2D SourceTexture : SOURCETEXTURE;
StructuredBuffer<float4> NormalBuffer : NORMALBUFFER;
StructuredBuffer<float2> SourceUVBuffer : SOURCEUVBUFFER;
RWStructuredBuffer<float4> RWVertexBuffer : RWVERTEXBUFFER;
uint PointCount : POINTCOUNT = 0;
uint DynamicPointCount : DYNAMICPOINTCOUNT = 0;
uint GridWidth : GRIDWIDTH = 32;
uint GridHeight : GRIDHEIGHT = 32;

SamplerState LinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    const uint n = id.x;
    if (n >= PointCount)
        return;
    const bool top = n < DynamicPointCount;
    const uint k = top ? n : n - DynamicPointCount;
    const uint c = k / 4;
    const uint row = c / GridWidth;
    const uint column = c % GridWidth;
    const float2 corner = float2(k % 2, (k / 2) % 2);
    const float2 size = float2(GridWidth, GridHeight);
    const float2 xy = 2.0 * (float2(column, row) + corner) / size - 1.0;
    float z = 0.0;
    if (top) {
        const float2 centre = (float2(column, row) + 0.5) / size;
        const float3 colour = SourceTexture.SampleLevel(LinearClamp, centre, 0).rgb;
        z = -(colour.r + colour.g + colour.b) / 3.0;
    }
    RWVertexBuffer[n] = float4(xy, z, 1.0);
}

technique11 ApplyDisplacement { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyDisplacementCS())); } }
