// The project-image node's effect. A full-screen pass over the layer's composition target:
// every pixel finds the surface point it shows (from the layer's depth through the inverse
// view-projection, or read from the layer's world-position target), takes it into the
// projector's box (the node's world matrix maps the box -1..1 to the world), and, inside the
// box, blends the image over the colour with the blend state the node sets. The image lies
// in the box's x-y plane and is projected along its z axis. Pixels without a surface or
// outside the box are discarded.
float4x4 ProjectorWorldInverse : WORLDINVERSE;
float4x4 ViewProjectionInverse : VIEWPROJECTIONINVERSE;
float4 ProjectColour : MATERIALCOLOUR = float4(1, 1, 1, 1);
Texture2D ProjectTexture : COLOURTEXTURE;
float2 ProjectUVScale : UVSCALE = float2(1, 1);
float2 ProjectUVOffset : UVOFFSET = float2(0, 0);

int FlipImage : FLIPIMAGE = 1;
// 0 wrap, 1 clamp, 2 border (nothing outside the image), 3 mirror.
int WrapModeU : WRAPMODEU = 0;
int WrapModeV : WRAPMODEV = 0;
// Keeps one copy of the image: points whose coordinates leave 0..1 are not drawn.
int UVCropEnabled : UVCROPENABLED = 0;
// The layer's depth, single-sampled, read texel by texel.
Texture2D<float> DepthBuffer : DEPTHBUFFERMS;
// World positions in xyz; w is 1 where a surface was written.
Texture2D<float4> WorldSpacePositionBuffer : WORLDSPACEPOSITIONBUFFER;

SamplerState ProjectSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState CurrentBlendState
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
};

DepthStencilState ProjectNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState ProjectNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct ProjectVertex
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct ProjectOut
{
    float4 pos : SV_Position;
};

ProjectOut ProjectVS(ProjectVertex v)
{
    ProjectOut o;
    o.pos = float4(v.pos.xy, 0.5, 1);
    return o;
}

float WrapCoordinate(float c, int mode)
{
    if (mode == 1)
        return saturate(c);
    if (mode == 3) {
        const float m = abs(c) - 2.0 * floor(abs(c) * 0.5);
        return m > 1.0 ? 2.0 - m : m;
    }
    return c - floor(c);
}

bool OutsideImage(float c, int mode)
{
    return mode == 2 && (c < 0.0 || c > 1.0);
}

float4 ShadePoint(float3 world)
{
    const float4 local = mul(float4(world, 1), ProjectorWorldInverse);
    const float3 box = local.xyz / local.w;
    if (any(abs(box) > 1.0))
        discard;
    float2 uv = box.xy * 0.5 + 0.5;
    if (FlipImage != 0)
        uv.y = 1.0 - uv.y;
    uv = uv * ProjectUVScale + ProjectUVOffset;
    if (UVCropEnabled != 0 && (any(uv < 0.0) || any(uv > 1.0)))
        discard;
    if (OutsideImage(uv.x, WrapModeU) || OutsideImage(uv.y, WrapModeV))
        discard;
    uv = float2(WrapCoordinate(uv.x, WrapModeU), WrapCoordinate(uv.y, WrapModeV));
    return ProjectTexture.SampleLevel(ProjectSampler, uv, 0) * ProjectColour;
}

float4 ProjectImagePS(ProjectOut i) : SV_Target
{
    const int2 pixel = int2(i.pos.xy);
    const float depth = DepthBuffer.Load(int3(pixel, 0));
    if (depth >= 1.0)
        discard;
    uint width;
    uint height;
    DepthBuffer.GetDimensions(width, height);
    const float2 ndc = float2((i.pos.x / width) * 2.0 - 1.0, 1.0 - (i.pos.y / height) * 2.0);
    const float4 world = mul(float4(ndc, depth, 1), ViewProjectionInverse);
    return ShadePoint(world.xyz / world.w);
}

float4 ProjectImageWorldPS(ProjectOut i) : SV_Target
{
    const float4 position = WorldSpacePositionBuffer.Load(int3(int2(i.pos.xy), 0));
    if (position.w < 0.5)
        discard;
    return ShadePoint(position.xyz);
}

technique11 ProjectImage
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ProjectVS()));
        SetPixelShader(CompileShader(ps_5_0, ProjectImagePS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ProjectNoDepth, 0);
        SetRasterizerState(ProjectNoCull);
    }
}

technique11 ProjectImageWorld
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ProjectVS()));
        SetPixelShader(CompileShader(ps_5_0, ProjectImageWorldPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ProjectNoDepth, 0);
        SetRasterizerState(ProjectNoCull);
    }
}
