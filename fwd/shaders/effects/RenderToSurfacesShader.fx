// The render-to-surfaces node's effect. Each technique is drawn with a quad over a whole
// target, one pixel per texel; the layers' targets are read texel by texel.
//
// "CopyToCubeMap" copies one face of the rendered 360-degree atlas (six square faces, 4
// across and 2 down, the face's corner at FACEOFFSETX, FACEOFFSETY) into a slice of a
// texture array. "ApplyCubeToSurfaces" and "ApplyToSurfaces" redraw the main layer's
// composition: where the main layer has a surface, its world position is projected into the
// projector (the cube faces around RTTTEYEPOSITION, or each view of RTTVIEWPROJECTIONS, whose
// images lie side by side in RTTTEXTURE) and the rendered colour is blended over the
// composition by its alpha. "ApplyToGBuffers" merges the projector's G-buffer into the main
// layer's: where a surface of the main layer sees projected content, the content's albedo,
// material and specular replace the surface's while the surface keeps its own normals and
// position, so that the deferred lighting lights the projected content on the surface.
#include "ShaderSharedStructures.h"

// The main layer.
Texture2D<float> DepthBufferMS : DEPTHBUFFERMS;
Texture2D CompositeBufferMS : COMPOSITEBUFFERMS;
Texture2D ColourBufferMS : COLOURBUFFERMS;
Texture2D NormalBufferMS : NORMALBUFFERMS;
Texture2D FaceNormalBufferMS : FACENORMALBUFFERMS;
Texture2D SpecularBufferMS : SPECULARBUFFERMS;
Texture2D WorldSpacePositionBufferMS : WORLDSPACEPOSITIONBUFFERMS;
bool UseWorldSpacePositionBuffer : USEWORLDSPACEPOSITIONBUFFER = false;
float4x4 ViewProjectionInverse : VIEWPROJECTIONINVERSE;
float2 RenderLayerSize : RENDERLAYERSIZE = float2(1, 1);

// The projector.
float3 RTTEyePosition : RTTTEYEPOSITION;
Texture2D RTTColourBufferMS : RTTCOLOURBUFFERMS;
float FaceOffsetX : FACEOFFSETX = 0;
float FaceOffsetY : FACEOFFSETY = 0;
Texture2DArray RTTCubeTexture : RTTCUBETEXTURE;
Texture2D RTTTexture : RTTTEXTURE;
uint RTTNumMultiViews : RTTNUMMULTIVIEWS = 1;
float4x4 RTTViewProjections[12] : RTTVIEWPROJECTIONS;
float4 RTTEyePositions[12] : RTTEYEPOSITIONS;
Texture2D<float> RTTDepthBufferMS : RTTDEPTHBUFFERMS;
Texture2D RTTNormalBufferMS : RTTNORMALBUFFERMS;
Texture2D RTTFaceNormalBufferMS : RTTFACENORMALBUFFERMS;
Texture2D RTTSpecularBufferMS : RTTSPECULARBUFFERMS;
float4x4 RTTView : RTTVIEW;
float4x4 RTTProjection : RTTPROJECTION;
float4x4 RTTViewInverse : RTTVIEWINVERSE;
float4x4 RTTTransform : RTTTRANSFORM;
float2 RTTInvProjScale : RTTINVPROJSCALE = float2(1, 1);
float2 RTTTextureSize : RTTTEXTURESIZE = float2(1, 1);
float2 RTTCameraBackProject : RTTCAMERABACKPROJECT = float2(1, 0);

SamplerState RTSLinearSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState RTSNoBlend
{
    BlendEnable[0] = FALSE;
};

DepthStencilState RTSNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState RTSNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct RTSVertex
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct RTSOut
{
    float4 pos : SV_Position;
};

RTSOut QuadVS(RTSVertex v)
{
    RTSOut o;
    o.pos = float4(v.pos.xy, 0.5, 1);
    return o;
}

// The world position of the main layer's surface at a pixel; w 0 where it has none.
float4 SurfacePosition(int2 pixel)
{
    if (UseWorldSpacePositionBuffer) {
        const float4 stored = WorldSpacePositionBufferMS.Load(int3(pixel, 0));
        return float4(stored.xyz, stored.w > 0.5 ? 1 : 0);
    }
    const float depth = DepthBufferMS.Load(int3(pixel, 0));
    if (depth >= 1.0)
        return float4(0, 0, 0, 0);
    const float2 ndc = float2((pixel.x + 0.5) / RenderLayerSize.x * 2 - 1, 1 - (pixel.y + 0.5) / RenderLayerSize.y * 2);
    const float4 world = mul(float4(ndc, depth, 1), ViewProjectionInverse);
    return float4(world.xyz / world.w, 1);
}

// Texture coordinates (0..1, y down) of a clip-space position inside the view, else -1.
float2 ViewCoordinates(float4 clip)
{
    if (clip.w <= 0)
        return float2(-1, -1);
    const float3 ndc = clip.xyz / clip.w;
    if (any(abs(ndc.xy) > 1) || ndc.z < 0 || ndc.z > 1)
        return float2(-1, -1);
    return float2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
}

float4 CopyToCubeMapPS(RTSOut i) : SV_Target
{
    return RTTColourBufferMS.Load(int3(int2(i.pos.xy) + int2(FaceOffsetX, FaceOffsetY), 0));
}

// The rows of the cube faces' rotations: right, up and forward of each face.
static const float3 kFaceRight[6] = {float3(0, 0, -1), float3(0, 0, 1), float3(1, 0, 0),
                                     float3(1, 0, 0), float3(1, 0, 0), float3(-1, 0, 0)};
static const float3 kFaceUp[6] = {float3(0, 1, 0), float3(0, 1, 0), float3(0, 0, -1),
                                  float3(0, 0, 1), float3(0, 1, 0), float3(0, 1, 0)};
static const float3 kFaceForward[6] = {float3(1, 0, 0), float3(-1, 0, 0), float3(0, 1, 0),
                                       float3(0, -1, 0), float3(0, 0, 1), float3(0, 0, -1)};

float4 ApplyCubeToSurfacesPS(RTSOut i) : SV_Target
{
    const int2 pixel = int2(i.pos.xy);
    const float4 base = CompositeBufferMS.Load(int3(pixel, 0));
    const float4 surface = SurfacePosition(pixel);
    if (surface.w == 0)
        return base;
    const float3 direction = surface.xyz - RTTEyePosition;
    for (uint face = 0; face < 6; ++face) {
        const float3 v = float3(dot(direction, kFaceRight[face]), dot(direction, kFaceUp[face]),
                                dot(direction, kFaceForward[face]));
        if (v.z <= 0 || abs(v.x) > v.z || abs(v.y) > v.z)
            continue;
        const float2 uv = float2(v.x / v.z * 0.5 + 0.5, 0.5 - v.y / v.z * 0.5);
        const float4 projected = RTTCubeTexture.SampleLevel(RTSLinearSampler, float3(uv, face), 0);
        return float4(lerp(base.rgb, projected.rgb, projected.a), max(base.a, projected.a));
    }
    return base;
}

float4 ApplyToSurfacesPS(RTSOut i) : SV_Target
{
    const int2 pixel = int2(i.pos.xy);
    const float4 base = CompositeBufferMS.Load(int3(pixel, 0));
    const float4 surface = SurfacePosition(pixel);
    if (surface.w == 0)
        return base;
    const uint views = clamp(RTTNumMultiViews, 1u, 12u);
    const uint columns = min(views, 4u);
    const uint rows = (views + 3) / 4;
    for (uint view = 0; view < views; ++view) {
        const float2 uv = ViewCoordinates(mul(float4(surface.xyz, 1), RTTViewProjections[view]));
        if (uv.x < 0)
            continue;
        const float2 tile = (float2(view % 4, view / 4) + uv) / float2(columns, rows);
        const float4 projected = RTTTexture.SampleLevel(RTSLinearSampler, tile, 0);
        return float4(lerp(base.rgb, projected.rgb, projected.a), max(base.a, projected.a));
    }
    return base;
}

struct MergedGBuffer
{
    float4 m_worldPosition : SV_Target0;
    float4 m_colour : SV_Target1;
    float4 m_normal : SV_Target2;
    float4 m_specular : SV_Target3;
    float4 m_faceNormal : SV_Target4;
};

MergedGBuffer ApplyToGBuffersPS(RTSOut i)
{
    const int2 pixel = int2(i.pos.xy);
    MergedGBuffer o;
    o.m_colour = ColourBufferMS.Load(int3(pixel, 0));
    o.m_normal = NormalBufferMS.Load(int3(pixel, 0));
    o.m_specular = SpecularBufferMS.Load(int3(pixel, 0));
    o.m_faceNormal = FaceNormalBufferMS.Load(int3(pixel, 0));
    const float4 surface = SurfacePosition(pixel);
    o.m_worldPosition = surface.w != 0 ? EncodeGBufferWorldPosition(surface.xyz) : float4(0, 0, 0, 0);
    if (surface.w == 0 || !GBufferHasSurface(o.m_normal))
        return o;

    const float4 viewPosition = mul(float4(surface.xyz, 1), RTTView);
    const float2 uv = ViewCoordinates(mul(viewPosition, RTTProjection));
    if (uv.x < 0)
        return o;
    const int2 texel = min(int2(uv * RTTTextureSize), int2(RTTTextureSize) - 1);
    const float4 contentNormal = RTTNormalBufferMS.Load(int3(texel, 0));
    const float contentDepth = RTTDepthBufferMS.Load(int3(texel, 0));
    if (!GBufferHasSurface(contentNormal) || contentDepth >= 1.0)
        return o;
    const float4 content = RTTColourBufferMS.Load(int3(texel, 0));
    o.m_colour = EncodeGBufferColour(lerp(o.m_colour.rgb, content.rgb, content.a), max(o.m_colour.a, content.a));
    o.m_normal = EncodeGBufferNormal(DecodeGBufferNormal(o.m_normal), DecodeGBufferMaterialIndex(contentNormal));
    o.m_specular = RTTSpecularBufferMS.Load(int3(texel, 0));
    return o;
}

technique11 CopyToCubeMap
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, QuadVS()));
        SetPixelShader(CompileShader(ps_5_0, CopyToCubeMapPS()));
        SetBlendState(RTSNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(RTSNoDepth, 0);
        SetRasterizerState(RTSNoCull);
    }
}

technique11 ApplyCubeToSurfaces
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, QuadVS()));
        SetPixelShader(CompileShader(ps_5_0, ApplyCubeToSurfacesPS()));
        SetBlendState(RTSNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(RTSNoDepth, 0);
        SetRasterizerState(RTSNoCull);
    }
}

technique11 ApplyToSurfaces
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, QuadVS()));
        SetPixelShader(CompileShader(ps_5_0, ApplyToSurfacesPS()));
        SetBlendState(RTSNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(RTSNoDepth, 0);
        SetRasterizerState(RTSNoCull);
    }
}

technique11 ApplyToGBuffers
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, QuadVS()));
        SetPixelShader(CompileShader(ps_5_0, ApplyToGBuffersPS()));
        SetBlendState(RTSNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(RTSNoDepth, 0);
        SetRasterizerState(RTSNoCull);
    }
}
