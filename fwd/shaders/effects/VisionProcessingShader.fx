// The shared effect of the vision-processing helpers. Every technique draws one triangle
// that covers the bound target (no vertex buffer: the corners come from the vertex index).
// "CopyTarget" and its flipped forms copy INPUTTEXTURE into the target, mirrored in x, y or
// both; "CopyToScreen" draws it over the viewport, "CopyToScreenBlend" blends it over with
// its alpha, "CopyAlphaToScreen" shows its alpha as grey; "InvertAlphaInPlace" turns the
// target's alpha a into 1 - a and keeps its colour. "SpreadGutterPixels" copies texels whose
// alpha is 0.001 or more and fills every other one with the mean of its eight neighbours
// weighted by their clamped alpha (when any weighs anything), growing islands by one texel.
// "BlendTarget" draws INPUTTEXTURE tinted by COLOUR0 over the target through the blend
// state the caller puts in CurrentBlendState (USEALPHACHANNEL 0 draws it opaque).
// "CopyToAlphaInPlace" writes the weight of EDGETEXTURE (luminance x alpha) into the
// target's alpha and keeps its colour. "BlendTargetWithMask" weighs the target (the
// processed image) against INPUTTEXTURE (the unmasked copy, tinted by COLOUR0) per pixel by
// the weight w of the mask in EDGETEXTURE: result = target x w + copy x (1 - w), on every
// channel; USEALPHACHANNEL 0 takes the mask's luminance alone.
Texture2D InputTexture : INPUTTEXTURE;
Texture2D EdgeTexture : EDGETEXTURE;
float4 Colour0 : COLOUR0 = float4(1, 1, 1, 1);
int UseAlphaChannel : USEALPHACHANNEL = 1;

SamplerState VisionLinearSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState VisionNoBlend
{
    BlendEnable[0] = FALSE;
};

BlendState VisionAlphaBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = INV_SRC_ALPHA;
    BlendOpAlpha[0] = ADD;
};

// Colour kept, alpha inverted: destination alpha becomes 1 - destination alpha.
BlendState VisionInvertAlpha
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ZERO;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = SUBTRACT;
};

// Replaced by the caller with the render manager's state of the blend mode.
BlendState CurrentBlendState
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};

// Alpha written, colour kept.
BlendState VisionAlphaOnly
{
    BlendEnable[0] = FALSE;
    RenderTargetWriteMask[0] = 0x08;
};

// destination x source, on every channel.
BlendState VisionMultiplyAll
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ZERO;
    DestBlend[0] = SRC_COLOR;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ZERO;
    DestBlendAlpha[0] = SRC_ALPHA;
    BlendOpAlpha[0] = ADD;
};

// destination + source, on every channel.
BlendState VisionAddAll
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};

DepthStencilState VisionNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState VisionNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct VisionOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

// Corners (-1, 1), (3, 1), (-1, -3): texture coordinates 0..1 over the target, row 0 at
// the top.
VisionOut Cover(uint id, float2 flip)
{
    VisionOut o;
    float2 uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, 0.5, 1.0);
    o.uv = lerp(uv, 1.0 - uv, flip);
    return o;
}

VisionOut CoverVS(uint id : SV_VertexID) { return Cover(id, float2(0, 0)); }
VisionOut CoverFlipXVS(uint id : SV_VertexID) { return Cover(id, float2(1, 0)); }
VisionOut CoverFlipYVS(uint id : SV_VertexID) { return Cover(id, float2(0, 1)); }
VisionOut CoverFlipXYVS(uint id : SV_VertexID) { return Cover(id, float2(1, 1)); }

float4 CopyPS(VisionOut i) : SV_Target
{
    return InputTexture.Sample(VisionLinearSampler, i.uv);
}

float4 AlphaPS(VisionOut i) : SV_Target
{
    float a = InputTexture.Sample(VisionLinearSampler, i.uv).a;
    return float4(a, a, a, 1);
}

float4 InvertAlphaPS(VisionOut i) : SV_Target
{
    return float4(0, 0, 0, 1);
}

float MaskWeight(float2 uv)
{
    float4 m = EdgeTexture.Sample(VisionLinearSampler, uv);
    float w = dot(m.rgb, float3(0.299, 0.587, 0.114));
    if (UseAlphaChannel != 0)
        w *= m.a;
    return saturate(w);
}

float4 BlendPS(VisionOut i) : SV_Target
{
    float4 c = InputTexture.Sample(VisionLinearSampler, i.uv) * Colour0;
    if (UseAlphaChannel == 0)
        c.a = Colour0.a;
    return c;
}

float4 EdgeToAlphaPS(VisionOut i) : SV_Target
{
    float4 m = EdgeTexture.Sample(VisionLinearSampler, i.uv);
    return float4(0, 0, 0, saturate(dot(m.rgb, float3(0.299, 0.587, 0.114)) * m.a));
}

float4 MaskKeepPS(VisionOut i) : SV_Target
{
    return MaskWeight(i.uv).xxxx;
}

float4 MaskAddCopyPS(VisionOut i) : SV_Target
{
    return InputTexture.Sample(VisionLinearSampler, i.uv) * Colour0 * (1.0 - MaskWeight(i.uv));
}

float4 SpreadGutterPS(VisionOut i) : SV_Target
{
    const int2 p = int2(i.pos.xy);
    uint width, height;
    InputTexture.GetDimensions(width, height);
    const float4 centre = InputTexture.Load(int3(p, 0));
    if (centre.a >= 0.001)
        return centre;
    float4 sum = float4(0, 0, 0, 0);
    float weight = 0.0;
    [unroll] for (int y = -1; y <= 1; ++y) {
        [unroll] for (int x = -1; x <= 1; ++x) {
            const int2 q = p + int2(x, y);
            // Texels outside the texture take no part.
            if ((x == 0 && y == 0) || q.x < 0 || q.y < 0 || q.x >= (int)width || q.y >= (int)height)
                continue;
            const float4 n = InputTexture.Load(int3(q, 0));
            const float w = saturate(n.a);
            sum += n * w;
            weight += w;
        }
    }
    return weight > 0.0 ? sum / weight : centre;
}

#define VISION_PASS(vs, ps, blend)                                  \
    pass P0                                                         \
    {                                                               \
        SetVertexShader(CompileShader(vs_5_0, vs()));               \
        SetGeometryShader(NULL);                                    \
        SetPixelShader(CompileShader(ps_5_0, ps()));                \
        SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF);       \
        SetDepthStencilState(VisionNoDepth, 0);                     \
        SetRasterizerState(VisionNoCull);                           \
    }

technique11 CopyTarget { VISION_PASS(CoverVS, CopyPS, VisionNoBlend) }
technique11 CopyTargetFlipX { VISION_PASS(CoverFlipXVS, CopyPS, VisionNoBlend) }
technique11 CopyTargetFlipY { VISION_PASS(CoverFlipYVS, CopyPS, VisionNoBlend) }
technique11 CopyTargetFlipXY { VISION_PASS(CoverFlipXYVS, CopyPS, VisionNoBlend) }
technique11 CopyToScreen { VISION_PASS(CoverVS, CopyPS, VisionNoBlend) }
technique11 CopyToScreenBlend { VISION_PASS(CoverVS, CopyPS, VisionAlphaBlend) }
technique11 CopyAlphaToScreen { VISION_PASS(CoverVS, AlphaPS, VisionNoBlend) }
technique11 InvertAlphaInPlace { VISION_PASS(CoverVS, InvertAlphaPS, VisionInvertAlpha) }
technique11 BlendTarget { VISION_PASS(CoverVS, BlendPS, CurrentBlendState) }
technique11 CopyToAlphaInPlace { VISION_PASS(CoverVS, EdgeToAlphaPS, VisionAlphaOnly) }
technique11 SpreadGutterPixels { VISION_PASS(CoverVS, SpreadGutterPS, VisionNoBlend) }
technique11 BlendTargetWithMask
{
    // The processed image scaled by w, then the copy scaled by 1 - w added.
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CoverVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, MaskKeepPS()));
        SetBlendState(VisionMultiplyAll, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(VisionNoDepth, 0);
        SetRasterizerState(VisionNoCull);
    }
    pass P1
    {
        SetVertexShader(CompileShader(vs_5_0, CoverVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, MaskAddCopyPS()));
        SetBlendState(VisionAddAll, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(VisionNoDepth, 0);
        SetRasterizerState(VisionNoCull);
    }
}
