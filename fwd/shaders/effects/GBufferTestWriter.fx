// A test effect: fills the G-buffer with given values through the same encoding the object
// shaders use. Technique "WriteGBuffer" draws one triangle over the bound targets (colour,
// normal, specular, baked light, face normal, motion or world position, in slot order);
// pixel (x, y) writes entry (y * GBUFFERTESTWIDTH + x) modulo the entry count of
// GBUFFERTESTVALUES, and its depth to the bound depth-stencil (always passing).
#include "ShaderSharedStructures.h"

struct GBufferTestValue
{
    float4 m_albedoCoverage; // rgb albedo, a coverage
    float4 m_normal;         // xyz
    float4 m_specular;       // metallicness, roughness, specularity, lit (> 0.5)
    float4 m_bakedLight;     // rgb
    float4 m_faceNormal;     // xyz
    float4 m_motion;         // xy motion, or xyz world position
    uint m_materialIndex;
    uint m_worldPosition;    // 1: the sixth target holds the world position
    float m_depth;
    uint m_reserved;
};

StructuredBuffer<GBufferTestValue> GBufferTestValues : GBUFFERTESTVALUES;
uint GBufferTestWidth : GBUFFERTESTWIDTH = 1;

DepthStencilState GBufferTestDepth
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = ALWAYS;
};

RasterizerState GBufferTestNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

BlendState GBufferTestNoBlend
{
    BlendEnable[0] = FALSE;
};

float4 GBufferTestCoverVS(uint id : SV_VertexID) : SV_Position
{
    return float4(id == 1 ? 3.0 : -1.0, id == 2 ? -3.0 : 1.0, 0.5, 1.0);
}

GBufferOutput GBufferTestWritePS(float4 position : SV_Position, out float depth : SV_Depth)
{
    uint count = 0;
    uint stride = 0;
    GBufferTestValues.GetDimensions(count, stride);
    uint index = ((uint)position.y * max(GBufferTestWidth, 1u) + (uint)position.x) % max(count, 1u);
    GBufferTestValue v = GBufferTestValues[index];
    GBufferOutput o;
    o.m_colour = EncodeGBufferColour(v.m_albedoCoverage.rgb, v.m_albedoCoverage.a);
    o.m_normal = EncodeGBufferNormal(v.m_normal.xyz, v.m_materialIndex);
    o.m_specular = EncodeGBufferSpecular(v.m_specular.x, v.m_specular.y, v.m_specular.z, v.m_specular.w > 0.5);
    o.m_bakedLight = EncodeGBufferBakedLight(v.m_bakedLight.rgb);
    o.m_faceNormal = EncodeGBufferFaceNormal(v.m_faceNormal.xyz);
    o.m_motion = v.m_worldPosition != 0 ? EncodeGBufferWorldPosition(v.m_motion.xyz) : EncodeGBufferMotion(v.m_motion.xy);
    depth = v.m_depth;
    return o;
}

technique11 WriteGBuffer
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, GBufferTestCoverVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, GBufferTestWritePS()));
        SetBlendState(GBufferTestNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(GBufferTestDepth, 0);
        SetRasterizerState(GBufferTestNoCull);
    }
}
