// The editor object renderer's effect: gizmo shapes, line lists, the grid plane and the preview
// checkerboard. Lines are depth-tested against the scene; every other shape is blended over it.
float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 ViewProjection : VIEWPROJECTION;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 ViewInverse : VIEWINVERSE;
float2 InvViewportSize : INVVIEWPORTSIZE;
float2 InverseProjectionScale : INVERSEPROJECTIONSCALE;
float4 ConeColour : CONECOLOUR = float4(1, 1, 1, 1);
float4 Colour2 : COLOUR2 = float4(0, 0, 0, 1);
uint CheckerSize : CHECKERSIZE = 16;
int MVOffset : MVOFFSET = 0;
float2 MVScale : MVSCALE = float2(1, 1);

Texture2DMS<float> DepthBufferMS : DEPTHBUFFERMS;

BlendState NoBlend
{
    BlendEnable[0] = FALSE;
};

BlendState LinearBlend
{
    AlphaToCoverageEnable = FALSE;
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
    BlendEnable[1] = FALSE;
};

DepthStencilState DepthState
{
    DepthEnable = FALSE;
    DepthWriteMask = ALL;
    DepthFunc = LESS;
    StencilEnable = FALSE;
};

DepthStencilState DepthTestState
{
    DepthEnable = TRUE;
    DepthWriteMask = ZERO;
    DepthFunc = LESS;
    StencilEnable = FALSE;
};

RasterizerState DefaultRasterState
{
    FillMode = SOLID;
    CullMode = NONE;
    DepthBias = 0;
    ScissorEnable = FALSE;
};

struct LineVertex
{
    float3 pos : POSITION;
    float4 colour : TEXCOORD0;
};

struct LineOut
{
    float4 pos : SV_Position;
    float4 colour : TEXCOORD0;
    float depth : TEXCOORD1;
};

struct SolidVertex
{
    float3 pos : POSITION;
};

struct SolidOut
{
    float4 pos : SV_Position;
    float depth : TEXCOORD0;
};

LineOut LinesVS(LineVertex v)
{
    LineOut o;
    o.pos = mul(float4(v.pos, 1), WorldViewProjection);
    o.colour = v.colour;
    o.depth = o.pos.z / o.pos.w;
    return o;
}

float4 LinesPS(LineOut i) : SV_Target { return i.colour; }

SolidOut SolidVS(SolidVertex v)
{
    SolidOut o;
    o.pos = mul(float4(v.pos, 1), WorldViewProjection);
    o.depth = o.pos.z / o.pos.w;
    return o;
}

float4 SolidPS(SolidOut i) : SV_Target { return ConeColour; }

// Per sample: a sample behind the scene's depth is dropped.
float4 SolidSoftZPS(SolidOut i, uint sampleIndex : SV_SampleIndex) : SV_Target
{
    const int2 pixel = int2(i.pos.xy * MVScale);
    const float sceneDepth = DepthBufferMS.Load(pixel, sampleIndex);
    if (sceneDepth - i.depth < 0)
        discard;
    return ConeColour;
}

// The quad's corners are the viewport's corners.
SolidOut ScreenVS(SolidVertex v)
{
    SolidOut o;
    o.pos = float4(v.pos.xy, 0, 1);
    o.depth = 0;
    return o;
}

// An unbounded grid on the world matrix's XY plane, a line every 0.25 units, faded out where
// its cells get smaller than about two pixels.
float4 GridPlanePS(SolidOut i) : SV_Target
{
    float2 u = floor(i.pos.xy) * InvViewportSize * 2 - 1;
    u.y = -u.y;
    float3 ray = normalize(float3(u.x * InverseProjectionScale.x, u.y * InverseProjectionScale.y, 1));
    ray = normalize(mul(ray, (float3x3)ViewInverse));
    const float3 normal = World[2].xyz;
    const float3 camera = ViewInverse[3].xyz;
    const float t = dot(World[3].xyz - camera, normal) / dot(ray, normal);
    if (t < 0)
        discard;
    const float3 hit = camera + ray * t;
    const float2 g = 4 * float2(dot(hit, normalize(World[0].xyz)), dot(hit, normalize(World[1].xyz)));
    const float2 f = frac(g);
    const float2 dx = ddx(g);
    const float2 dy = ddy(g);
    const float2 w = max(abs(dx), abs(dy));
    const float m = max(length(dx), length(dy));
    const float2 lines = 1 - saturate(abs(f - 0.5) / w - 0.5);
    const float onLine = max(lines.x, lines.y);
    const float fade = 1 - saturate((m - 0.5) * 0.5);
    return float4(ConeColour.rgb, ConeColour.a * onLine * fade);
}

// Squares of CheckerSize pixels, ConeColour at the top left.
float4 CheckerboardPS(SolidOut i) : SV_Target
{
    const uint2 p = uint2(i.pos.xy);
    const uint2 cell = p / CheckerSize;
    return ((cell.x ^ cell.y) & 1) != 0 ? Colour2 : ConeColour;
}

technique11 RenderLines
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, LinesVS()));
        SetPixelShader(CompileShader(ps_5_0, LinesPS()));
        SetBlendState(LinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthTestState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 RenderSolid
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, SolidVS()));
        SetPixelShader(CompileShader(ps_5_0, SolidPS()));
        SetBlendState(LinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 RenderGridPlane
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, ScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, GridPlanePS()));
        SetBlendState(LinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 RenderSolidSoftZ
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, SolidVS()));
        SetPixelShader(CompileShader(ps_5_0, SolidSoftZPS()));
        SetBlendState(LinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 Render2DCheckerboard
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, ScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, CheckerboardPS()));
        SetBlendState(LinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
