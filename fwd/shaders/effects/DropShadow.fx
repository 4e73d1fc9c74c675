// The drop shadow image's effect. The node's quad (-1..1 in its local x-y plane) shows the
// image's alpha times the shadow colour. The image is displaced inside the quad away from
// the light: the lower the light stands over the quad's plane, the further the shadow
// slides, up to a quarter of the quad's half-width; what slides past the quad's edge is cut
// off. Drawn in the forward (alpha) pass, blended over what is there.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 WorldInverse : WORLDINVERSE;
float4 ShadowColour : MATERIALCOLOUR = float4(0, 0, 0, 1);
Texture2D ShadowTexture : COLOURTEXTURE;
float2 ShadowUVScale : UVSCALE = float2(1, 1);
float2 ShadowUVOffset : UVOFFSET = float2(0, 0);
// The light's position in world space (a directional light's stand-in point far along its
// direction).
float3 DropShadowPosition : DROPSHADOWPOSITION = float3(0, 0, -100);

// The largest displacement, in the quad's local units.
static const float MaxShadowShift = 0.25;

SamplerState ShadowSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState ShadowBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = INV_SRC_ALPHA;
    BlendOpAlpha[0] = ADD;
};

DepthStencilState ShadowDepth
{
    DepthEnable = TRUE;
    DepthWriteMask = ZERO;
    DepthFunc = LESS_EQUAL;
};

RasterizerState ShadowNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct ShadowVertex
{
    float3 pos : POSITION;
};

struct ShadowOut
{
    float4 pos : SV_Position;
    float2 local : TEXCOORD0;
    float2 shift : TEXCOORD1;
};

// The displacement of the image in the quad's plane: toward the light for the sample
// point, so the image moves away from it.
float2 ShadowShift()
{
    const float4 light = mul(float4(DropShadowPosition, 1), WorldInverse);
    const float3 local = light.xyz / (abs(light.w) > 1e-6 ? light.w : 1.0);
    const float across = length(local.xy);
    if (across < 1e-6)
        return float2(0, 0);
    const float amount = MaxShadowShift * across / (across + abs(local.z));
    return local.xy / across * amount;
}

ShadowOut DropShadowVS(ShadowVertex v)
{
    ShadowOut o;
    o.pos = mul(float4(v.pos, 1), WorldViewProjection);
    o.local = v.pos.xy;
    o.shift = ShadowShift();
    return o;
}

float4 DropShadowPS(ShadowOut i) : SV_Target
{
    const float2 local = i.local + i.shift;
    if (any(abs(local) > 1.0))
        discard;
    // The quad's texture coordinates: u to the right, v downward.
    const float2 uv = float2(local.x * 0.5 + 0.5, 0.5 - local.y * 0.5) * ShadowUVScale + ShadowUVOffset;
    const float alpha = ShadowTexture.Sample(ShadowSampler, uv).a * ShadowColour.a;
    return float4(ShadowColour.rgb, alpha);
}

technique11 DropShadow
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, DropShadowVS()));
        SetPixelShader(CompileShader(ps_5_0, DropShadowPS()));
        SetBlendState(ShadowBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ShadowDepth, 0);
        SetRasterizerState(ShadowNoCull);
    }
}
