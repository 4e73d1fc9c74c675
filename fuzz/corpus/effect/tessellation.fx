// Tessellation of one triangle patch: the hull shader's partitioning and output topology
// must reach the domain stage.
float TessFactor : TESSFACTOR = 1;

struct ControlPoint
{
    float3 pos : POSITION;
};

struct PatchConstants
{
    float edges[3] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
    float3 centre : CENTRE;
};

struct DomainOut
{
    float4 pos : SV_Position;
    float3 bary : BARYCENTRIC;
};

ControlPoint PassVS(ControlPoint p) { return p; }

PatchConstants PatchFunction(InputPatch<ControlPoint, 3> patch)
{
    PatchConstants o;
    o.edges[0] = o.edges[1] = o.edges[2] = TessFactor;
    o.inside = TessFactor;
    o.centre = (patch[0].pos + patch[1].pos + patch[2].pos) / 3;
    return o;
}

[domain("tri")]
[partitioning("fractional_even")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("PatchFunction")]
ControlPoint TriangleHS(InputPatch<ControlPoint, 3> patch, uint i : SV_OutputControlPointID)
{
    return patch[i];
}

[domain("tri")]
DomainOut TriangleDS(PatchConstants pc, float3 bary : SV_DomainLocation, const OutputPatch<ControlPoint, 3> patch)
{
    DomainOut o;
    const float3 p = patch[0].pos * bary.x + patch[1].pos * bary.y + patch[2].pos * bary.z;
    o.pos = float4(p + 0 * pc.centre, 1);
    o.bary = bary;
    return o;
}

float4 TessellatedPS(DomainOut i) : SV_Target { return float4(i.bary, 1); }

technique11 Tessellate
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, PassVS()));
        SetHullShader(CompileShader(hs_5_0, TriangleHS()));
        SetDomainShader(CompileShader(ds_5_0, TriangleDS()));
        SetPixelShader(CompileShader(ps_5_0, TessellatedPS()));
    }
}
