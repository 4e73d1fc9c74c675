// A multisampled texture read sample by sample, a geometry shader that routes instances to
// the slices of an array target, a shader variable shared by two passes and an entry whose
// uniform parameters are filled by CompileShader arguments.
Texture2DMS<float4> MultisampledTexture : MSTEXTURE;
int SampleIndex : SAMPLEINDEX;

struct VSOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    uint instance : INSTANCE;
};

struct GSOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    uint slice : SV_RenderTargetArrayIndex;
};

VSOut LayerVS(uint id : SV_VertexID, uint instance : SV_InstanceID)
{
    VSOut o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2, -2) + float2(-1, 1), 0, 1);
    o.instance = instance;
    return o;
}

[maxvertexcount(3)]
void LayerGS(triangle VSOut input[3], inout TriangleStream<GSOut> stream)
{
    for (int i = 0; i < 3; ++i) {
        GSOut o;
        o.pos = input[i].pos;
        o.uv = input[i].uv;
        o.slice = input[i].instance;
        stream.Append(o);
    }
    stream.RestartStrip();
}

float4 SlicePS(GSOut i) : SV_Target
{
    return float4(i.uv, i.slice / 4.0, 1);
}

float4 ResolvePS(float4 pos : SV_Position) : SV_Target
{
    return MultisampledTexture.Load(int2(pos.xy), SampleIndex);
}

float4 ModePS(float4 pos : SV_Position, float2 uv : TEXCOORD0, uniform int mode, uniform bool flip) : SV_Target
{
    const float2 t = flip ? 1 - uv : uv;
    return mode == 2 ? float4(t, 0, 1) : float4(0, 0, t);
}

PixelShader SharedSlicePS = CompileShader(ps_5_0, SlicePS());

technique11 RenderToSlices
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, LayerVS()));
        SetGeometryShader(CompileShader(gs_5_0, LayerGS()));
        SetPixelShader(SharedSlicePS);
    }
    pass P1
    {
        SetVertexShader(CompileShader(vs_5_0, LayerVS()));
        SetGeometryShader(CompileShader(gs_5_0, LayerGS()));
        SetPixelShader(SharedSlicePS);
    }
}

technique11 ReadSamples
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, LayerVS()));
        SetPixelShader(CompileShader(ps_5_0, ResolvePS()));
    }
}

technique11 Modes
{
    pass Flipped
    {
        SetVertexShader(CompileShader(vs_5_0, LayerVS()));
        SetPixelShader(CompileShader(ps_5_0, ModePS(2, true)));
    }
    pass Straight
    {
        SetVertexShader(CompileShader(vs_5_0, LayerVS()));
        SetPixelShader(CompileShader(ps_5_0, ModePS(1, false)));
    }
}
