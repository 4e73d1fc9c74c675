// The spline's editor drawing. No vertex streams: every vertex is placed from its index and
// the spline's point buffer. The curve is one line strip whose NUMSPLINESEGMENTS + 1
// vertices are spread evenly over the curve's segments (by point index: segment i runs
// from point i to the next, the closing segment included when looping), each on the cubic
// Hermite curve of its segment. "RenderSolidRamp" colours the curve from the ramp image,
// sampled at the normalised arc length. "RenderUpVectors" draws NUMSPLINESEGMENTS short
// lines spread the same way, each from the curve along the up vector blended between the
// segment's points, half a unit times the scale's y long.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;

// One point with the segment that starts at it; scalars keep the 88-byte layout.
struct SplinePoint
{
    float PositionX, PositionY, PositionZ;
    float NextPositionX, NextPositionY, NextPositionZ;
    float IncomingTangentX, IncomingTangentY, IncomingTangentZ;
    float OutgoingTangentX, OutgoingTangentY, OutgoingTangentZ;
    float UpX, UpY, UpZ;
    float ScaleX, ScaleY, ScaleZ;
    float Time;
    float NextTime;
    float LengthTime;
    float NextLengthTime;
};

StructuredBuffer<SplinePoint> SplinePointBuffer : SPLINEPOINTBUFFER;
int NumSplinePoints : NUMSPLINEPOINTS = 0;
int NumSplineSegments : NUMSPLINESEGMENTS = 1;
int SplineLooping : SPLINELOOPING = 0;
float4 ConstantColour : CONSTANTCOLOUR = float4(1, 0.7, 1, 1);
Texture2D ColourRamp : COLOURRAMP;

SamplerState RampSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState SplineBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};

DepthStencilState SplineDepthTest
{
    DepthEnable = TRUE;
    DepthWriteMask = ZERO;
    DepthFunc = LESS_EQUAL;
};

RasterizerState SplineNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct SplineOut
{
    float4 pos : SV_Position;
    float lengthTime : TEXCOORD0;
};

// A point on the curve at u (0 .. 1 over all drawn segments): position, normalised arc
// length, up vector and scale.
struct CurvePoint
{
    float3 position;
    float lengthTime;
    float3 up;
    float3 scale;
};

CurvePoint EvaluateCurve(float u)
{
    const int count = max(NumSplinePoints, 1);
    const int segments = max(SplineLooping != 0 ? count : count - 1, 1);
    const float f = saturate(u) * segments;
    const int i = min((int)floor(f), segments - 1);
    const float s = f - i;
    const SplinePoint p = SplinePointBuffer[i];
    const SplinePoint q = SplinePointBuffer[(i + 1) % count];

    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h01 = 3 * s2 - 2 * s3;
    const float h00 = 1 - h01;
    const float h10 = s3 - 2 * s2 + s;
    const float h11 = s3 - s2;

    CurvePoint c;
    c.position = float3(p.PositionX, p.PositionY, p.PositionZ) * h00 +
                 float3(p.NextPositionX, p.NextPositionY, p.NextPositionZ) * h01 +
                 float3(p.OutgoingTangentX, p.OutgoingTangentY, p.OutgoingTangentZ) * h10 +
                 float3(p.IncomingTangentX, p.IncomingTangentY, p.IncomingTangentZ) * h11;
    c.lengthTime = lerp(p.LengthTime, p.NextLengthTime, s);
    const float3 up = lerp(float3(p.UpX, p.UpY, p.UpZ), float3(q.UpX, q.UpY, q.UpZ), s);
    const float upLength = length(up);
    c.up = upLength > 1e-6 ? up / upLength : float3(0, 1, 0);
    c.scale = lerp(float3(p.ScaleX, p.ScaleY, p.ScaleZ), float3(q.ScaleX, q.ScaleY, q.ScaleZ), s);
    return c;
}

SplineOut CurveVS(uint vertexId : SV_VertexID)
{
    const CurvePoint c = EvaluateCurve((float)vertexId / (float)max(NumSplineSegments, 1));
    SplineOut o;
    o.pos = mul(float4(c.position, 1), WorldViewProjection);
    o.lengthTime = c.lengthTime;
    return o;
}

SplineOut UpVectorVS(uint vertexId : SV_VertexID)
{
    const uint lineIndex = vertexId / 2;
    const CurvePoint c = EvaluateCurve(((float)lineIndex + 0.5) / (float)max(NumSplineSegments, 1));
    const float3 position = c.position + ((vertexId & 1) != 0 ? c.up * (0.5 * c.scale.y) : float3(0, 0, 0));
    SplineOut o;
    o.pos = mul(float4(position, 1), WorldViewProjection);
    o.lengthTime = c.lengthTime;
    return o;
}

float4 SolidPS(SplineOut i) : SV_Target { return ConstantColour; }

float4 SolidRampPS(SplineOut i) : SV_Target
{
    return ColourRamp.SampleLevel(RampSampler, float2(saturate(i.lengthTime), 0.5), 0) * ConstantColour;
}

technique11 RenderSolid
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CurveVS()));
        SetPixelShader(CompileShader(ps_5_0, SolidPS()));
        SetBlendState(SplineBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(SplineDepthTest, 0);
        SetRasterizerState(SplineNoCull);
    }
}

technique11 RenderSolidRamp
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CurveVS()));
        SetPixelShader(CompileShader(ps_5_0, SolidRampPS()));
        SetBlendState(SplineBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(SplineDepthTest, 0);
        SetRasterizerState(SplineNoCull);
    }
}

technique11 RenderUpVectors
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, UpVectorVS()));
        SetPixelShader(CompileShader(ps_5_0, SolidPS()));
        SetBlendState(SplineBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(SplineDepthTest, 0);
        SetRasterizerState(SplineNoCull);
    }
}
