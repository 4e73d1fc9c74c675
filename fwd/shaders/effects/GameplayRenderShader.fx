// The gameplay drawer's effect: shapes and line lists in one flat colour (the material
// colour), placed by the world matrix and seen through the view-projection. Colours with
// alpha below 1 blend over what is drawn; the scene's depth hides what lies behind it.
// "DrawWireframeGeometry" draws the triangles' edges only.
float4x4 World : WORLD;
float4x4 ViewProjection : VIEWPROJECTION;
float4 MaterialColour : MATERIALCOLOUR = float4(1, 1, 1, 1);

BlendState GameplayBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};

DepthStencilState GameplayDepth
{
    DepthEnable = TRUE;
    DepthWriteMask = ZERO;
    DepthFunc = LESS_EQUAL;
};

RasterizerState GameplaySolid
{
    CullMode = NONE;
    FillMode = SOLID;
};

RasterizerState GameplayWireframe
{
    CullMode = NONE;
    FillMode = WIREFRAME;
};

struct GameplayVertex
{
    float3 pos : POSITION;
};

struct GameplayOut
{
    float4 pos : SV_Position;
};

GameplayOut GameplayVS(GameplayVertex v)
{
    GameplayOut o;
    o.pos = mul(mul(float4(v.pos, 1), World), ViewProjection);
    return o;
}

float4 GameplayPS(GameplayOut i) : SV_Target { return MaterialColour; }

technique11 DrawGeometry
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, GameplayVS()));
        SetPixelShader(CompileShader(ps_4_0, GameplayPS()));
        SetBlendState(GameplayBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(GameplayDepth, 0);
        SetRasterizerState(GameplaySolid);
    }
}

technique11 DrawWireframeGeometry
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, GameplayVS()));
        SetPixelShader(CompileShader(ps_4_0, GameplayPS()));
        SetBlendState(GameplayBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(GameplayDepth, 0);
        SetRasterizerState(GameplayWireframe);
    }
}
