// The editor gizmo uber-shader: draws the layers of the built-in gizmo model (transform
// handles and node shapes) from the object's deformed geometry buffers, shaded by the angle
// to the eye. ColorNormal first lays a faint copy pulled towards the camera, so the handle
// shows through whatever hides it, then draws it solid. With USE_DEPTH the scene's depth is
// read from DEPTHBUFFERMS instead of a bound depth buffer: the solid pass hides its pixels
// behind the scene itself.

#include "ShaderStreams.h"
#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"
#include "TriangleOctreeCapture.h"
#include "SphericalHarmonicsFunctions.h"
#include "ProceduralShaderHelpers.h"
#include "CameraProjectionHelpers.h"

string CompileSwitches
<
    string Switch0 = "USE_DEPTH";
> = "";

float4x4 World : WORLD;
float4x4 View : VIEW;
float4x4 Projection : PROJECTION;
float3 EyePosition : EYEPOSITION;
float4 MaterialColour : MATERIALCOLOUR = float4(1, 1, 1, 1);
float2 UVScale : UVSCALE = float2(1, 1);
float2 UVOffset : UVOFFSET = float2(0, 0);
float NormalSmoothing : NORMALSMOOTHING = 1;
float2 MVScale : MVSCALE = float2(1, 1);
// The left edge of the side-by-side view being drawn; the pixel position already holds it.
int MVOffset : MVOFFSET = 0;
uint VertexIndex0 : VERTEXINDEX0 = 0;
uint VertexIndex0BufferIndex : VERTEXINDEX0BUFFERINDEX = 0;

StructuredBuffer<float4> DeformedVertexBuffer : DEFORMEDVERTEXBUFFER;
StructuredBuffer<float4> DeformedNormalBuffer : DEFORMEDNORMALBUFFER;
StructuredBuffer<float2> DeformedUVBuffer : DEFORMEDUVBUFFER;
StructuredBuffer<uint> ObjectIndexBuffer : OBJECTINDEXBUFFER;
StructuredBuffer<uint> VertexIndex0Buffer : VERTEXINDEX0BUFFER;
Texture2DMS<float> DepthBufferMS : DEPTHBUFFERMS;

// ---- states -------------------------------------------------------------------------------

BlendState NoBlend
{
    BlendEnable[0] = FALSE;
};

BlendState AdditiveBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
    BlendEnable[1] = TRUE;
    SrcBlend[1] = ONE;
    DestBlend[1] = ONE;
    BlendOp[1] = ADD;
    SrcBlendAlpha[1] = ONE;
    DestBlendAlpha[1] = ONE;
    BlendOpAlpha[1] = ADD;
};

BlendState LinearBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA;
    DestBlendAlpha[0] = INV_SRC_ALPHA;
    BlendOpAlpha[0] = ADD;
    BlendEnable[1] = TRUE;
    SrcBlend[1] = ONE;
    DestBlend[1] = ONE;
    BlendOp[1] = ADD;
    SrcBlendAlpha[1] = ONE;
    DestBlendAlpha[1] = ONE;
    BlendOpAlpha[1] = ADD;
};

DepthStencilState DepthState
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = LESS_EQUAL;
};

DepthStencilState NoDepthState
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

DepthStencilState DepthTestOnlyState
{
    DepthEnable = TRUE;
    DepthWriteMask = ZERO;
    DepthFunc = LESS;
};

DepthStencilState NoDepthWriteState
{
    DepthEnable = TRUE;
    DepthWriteMask = ZERO;
    DepthFunc = LESS_EQUAL;
};

RasterizerState DefaultRasterState
{
    FillMode = SOLID;
    CullMode = NONE;
};

RasterizerState CullFrontRasterState
{
    FillMode = SOLID;
    CullMode = FRONT;
};

RasterizerState CullBackRasterState
{
    FillMode = SOLID;
    CullMode = BACK;
};

RasterizerState CurrentRasterState
{
    FillMode = SOLID;
    CullMode = NONE;
};

// Declared for effects that share this layout; no pass samples a texture.
SamplerState PointClampSampler
{
    Filter = MIN_MAG_MIP_POINT;
    AddressU = Clamp;
    AddressV = Clamp;
};

SamplerState LinearClampSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

SamplerState LinearClampMipPointSampler
{
    Filter = MIN_MAG_LINEAR_MIP_POINT;
    AddressU = Clamp;
    AddressV = Clamp;
};

SamplerState LinearWrapSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
    AddressV = Wrap;
};

SamplerState AnisoWrapSampler
{
    Filter = ANISOTROPIC;
    MaxAnisotropy = 8;
    AddressU = Wrap;
    AddressV = Wrap;
};

// ---- stages -------------------------------------------------------------------------------

struct GizmoVSOut
{
    float4 m_position : SV_Position;
    float3 m_world : WORLDPOSITION;
    float3 m_normal : NORMAL;
    float2 m_uv : TEXCOORD0;
    float4 m_colour : COLOR0;
    float3 m_local : LOCALPOSITION;
    float m_depth : DEPTH;
};

GizmoVSOut VS_Main(uint vertexId : SV_VertexID, uniform float ZScale)
{
    // The first corner of the draw, from a buffer when the top bit says so.
    uint offset = VertexIndex0;
    if ((offset & 0x80000000u) != 0)
        offset = VertexIndex0Buffer[VertexIndex0BufferIndex];
    const uint corner = vertexId + offset;
    const uint index = ObjectIndexBuffer[corner];
    // Positions are float4 per vertex (w the grow time); normals float4 (w 0) and UVs
    // float2 per triangle corner.
    const float3 local = DeformedVertexBuffer[index].xyz;
    const float2 uv = DeformedUVBuffer[corner];
    const float3 normal = DeformedNormalBuffer[corner].xyz;

    GizmoVSOut o;
    const float4 world = mul(float4(local, 1.0), World);
    o.m_world = world.xyz;
    o.m_normal = mul(normal, (float3x3)World);
    o.m_uv = uv * UVScale + UVOffset;
    o.m_colour = MaterialColour;
    o.m_local = local;
    float4 clip = mul(mul(world, View), Projection);
    clip.z *= ZScale;
    o.m_position = clip;
    o.m_depth = clip.z / clip.w;
    return o;
}

float4 PS_Main(GizmoVSOut i, bool frontFace : SV_IsFrontFace, uniform float alphaIn) : SV_Target0
{
    const float3 toEye = normalize(EyePosition - i.m_world);
    float3 normal = normalize(i.m_normal);
    if (!frontFace)
        normal = -normal;
    // The flat normal of the face, turned towards the eye.
    float3 face = cross(ddx(i.m_world), ddy(i.m_world));
    const float faceLength = length(face);
    face = faceLength > 1e-12 ? face / faceLength : normal;
    if (dot(face, toEye) < 0.0)
        face = -face;
    normal = normalize(lerp(face, normal, saturate(NormalSmoothing)));
    const float d = saturate(dot(normal, toEye));
    float4 colour = i.m_colour;
    colour.rgb *= 0.5 * d * d + 0.5;
    colour.a = alphaIn;
#ifdef USE_DEPTH
    const float sceneDepth = DepthBufferMS.Load(int2(i.m_position.xy * MVScale), 0);
    if (sceneDepth < i.m_depth)
        discard;
#endif
    return colour;
}

technique11 ColorNormal
{
    pass p1
    {
        SetVertexShader(CompileShader(vs_5_0, VS_Main(0.05)));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, PS_Main(0.15)));
        SetBlendState(LinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthTestOnlyState, 0);
        SetRasterizerState(CullBackRasterState);
    }
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, VS_Main(1.0)));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, PS_Main(1.0)));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
#ifdef USE_DEPTH
        SetDepthStencilState(NoDepthState, 0);
#else
        SetDepthStencilState(DepthState, 0);
#endif
        SetRasterizerState(CullBackRasterState);
    }
}

technique11 Alpha
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, VS_Main(1.0)));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, PS_Main(1.0)));
        SetBlendState(LinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthWriteState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
