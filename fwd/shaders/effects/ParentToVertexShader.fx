// The parent-to-vertex node's two small passes. "CopyVertex" copies one point of a source
// buffer through OBJECTWORLD into the one-element result, keeping the source's w (a
// particle's life, a blob's validity). "CreateTransformMatrix" turns the copied point into
// a translation matrix and its inverse transpose for the children drawn instanced by it.
StructuredBuffer<float4> VertexBuffer : VERTEXBUFFER;
RWStructuredBuffer<float4> RWVertexBuffer : RWVERTEXBUFFER;
RWStructuredBuffer<float4x4> RWMatrixTransformBuffer : RWMATRIXTRANSFORMBUFFER;
RWStructuredBuffer<float4x4> RWInverseTransposeTransformBuffer : RWINVERSETRANSPOSETRANSFORMBUFFER;
uint VertexIndex : VERTEXINDEX;
float4x4 ObjectWorld : OBJECTWORLD;

[numthreads(1, 1, 1)]
void CopyVertexCS(uint3 id : SV_DispatchThreadID)
{
    const float4 source = VertexBuffer[VertexIndex];
    const float3 position = mul(float4(source.xyz, 1.0), ObjectWorld).xyz;
    RWVertexBuffer[0] = float4(position, source.w);
}

[numthreads(1, 1, 1)]
void CreateTransformMatrixCS(uint3 id : SV_DispatchThreadID)
{
    const float3 p = VertexBuffer[0].xyz;
    // Row vectors: the translation sits in the fourth row.
    const float4x4 translation = float4x4(1, 0, 0, 0,
                                          0, 1, 0, 0,
                                          0, 0, 1, 0,
                                          p.x, p.y, p.z, 1);
    // The inverse of a translation is the opposite one; its transpose moves it to the
    // fourth column.
    const float4x4 inverseTranspose = float4x4(1, 0, 0, -p.x,
                                               0, 1, 0, -p.y,
                                               0, 0, 1, -p.z,
                                               0, 0, 0, 1);
    RWMatrixTransformBuffer[0] = translation;
    RWInverseTransposeTransformBuffer[0] = inverseTranspose;
}

technique11 CopyVertex { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyVertexCS())); } }
technique11 CreateTransformMatrix { pass P0 { SetComputeShader(CompileShader(cs_5_0, CreateTransformMatrixCS())); } }
