// The panorama camera's effect. The camera renders six cube-face views (twelve in stereo)
// side by side into the layer's targets; the copy techniques move each face into a slice of
// a cube texture array, the mapping techniques turn the cube arrays into one output image of
// the chosen layout, and the channel resolves do the same for single G-buffer channels.
//
// Camera space is +X right, +Y up, +Z forward. The full-screen draws take the triangle's
// clip position as theirs, with (u, v) = (x / 2 + 1 / 2, y / 2 + 1 / 2): u grows to the
// right, v upwards. The triangle is generated from the vertex number, so the same vertex
// stage serves the shared triangle and the stream-less camera-object mesh.

#include "ShaderSharedStructures.h"

#define PANO_PI 3.14159265358979
#define PANO_HALF_PI 1.5707963267949

// ---- values set by the camera ---------------------------------------------------------------

int FaceOffsetX : FACEOFFSETX = 0;
int FaceOffsetY : FACEOFFSETY = 0;
int InvertX : INVERTX = 0;
int InvertY : INVERTY = 0;
float VR180WarpAngle : VR180WARPANGLE = 1;
float VR180WarpAmount : VR180WARPAMOUNT = 1;
float VR180Zoom : VR180ZOOM = 1;
float2 MeshUVScale : MESHUVSCALE = float2(1, 1);
float CamNearClip : CAMNEARCLIP = 0.1;
float CamFarClip : CAMFARCLIP = 300;
float CamRange : CAMRANGE = 299.9;
uint NormalizeResolvedDepth : NORMALIZERESOLVEDDEPTH = 0;
uint ViewSpaceNormal : VIEWSPACENORMAL = 0;
uint FalseColours : FALSECOLOURS = 0;
int CamMappingType : CAMMAPPINGTYPE = 0;
// 1 while a channel resolve draws the camera object's triangles instead of the triangle.
int CamMeshDraw : CAMMESHDRAW = 0;
// Sample counts of the copy sources: multisampled sources are read through the "MS"
// views with sample loads, single-sampled ones through the plain views.
uint InputTargetSampleCount : INPUTTARGETSAMPLECOUNT = 1;
uint InputDepthTargetSampleCount : INPUTDEPTHTARGETSAMPLECOUNT = 1;

TextureCube SourceCubeMap : SOURCECUBEMAP;
TextureCube SourceMotionCubeMap : SOURCEMOTIONCUBEMAP;
TextureCube SourceDepthCubeMap : SOURCEDEPTHCUBEMAP;
TextureCube SourceResolveChannelCubeMap : SOURCERESOLVECHANNELCUBEMAP;
TextureCube SourceResolveChannelCubeMapNrmMatID : SOURCERESOLVECHANNELCUBEMAP_NRMMATID;
Texture2DMS<float4> InputTargetMS : INPUTTARGETMS;
Texture2D<float4> InputTarget : INPUTTARGET;
Texture2DMS<float> InputDepthTargetMS : INPUTDEPTHTARGETMS;
Texture2D<float> InputDepthTarget : INPUTDEPTHTARGET;

StructuredBuffer<float4> ObjPositionBuffer : OBJPOSITIONBUFFER;
StructuredBuffer<float4> ObjNormalBuffer : OBJNORMALBUFFER;
StructuredBuffer<float2> ObjUVBuffer : OBJUVBUFFER;
StructuredBuffer<uint> ObjIndexBuffer : OBJINDEXNBUFFER;
StructuredBuffer<MaterialProperties> PanoMaterials : MATERIALPARAMETERSBUFFER;

// ---- standard renderer values -----------------------------------------------------------------

float4x4 View : VIEW;
float4x4 ViewInverse : VIEWINVERSE;
float4x4 MultiProjections[12] : MULTIPROJECTIONS;
float4x4 MultiViewInverseTransforms[12] : MULTIVIEWINVERSETRANSFORMS;
float4 Interoccular360ParamsAll : INTEROCCULAR360PARAMSALL = float4(0, 0, 0.1, 1);
int ViewportX0 : VIEWPORTX0 = 0;
int ViewportY0 : VIEWPORTY0 = 0;
uint RenderLayerMultiViewWidth : RENDERLAYERMULTIVIEWWIDTH = 1;
uint RenderLayerMultiViewHeight : RENDERLAYERMULTIVIEWHEIGHT = 1;
float2 RenderLayerInvSize : RENDERLAYERINVSIZE = float2(1, 1);
int RenderLayerSamplePositionOffset : RENDERLAYERSAMPLEPOSITIONOFFSET = 0;
uint RenderLayerNumMultisamples : RENDERLAYERNUMMULTISAMPLES = 1;
StructuredBuffer<float2> RenderLayerMSAASamplePositions : RENDERLAYERMSAASAMPLEPOSITIONS;
uint UseWorldSpacePositionBuffer : USEWORLDSPACEPOSITIONBUFFER = 0;
Texture2DMS<float> DepthBufferMS : DEPTHBUFFERMS;
Texture2D<float> DepthBuffer : DEPTHBUFFER;
Texture2DMS<float4> WorldSpacePositionBufferMS : WORLDSPACEPOSITIONBUFFERMS;
Texture2D<float4> WorldSpacePositionBuffer : WORLDSPACEPOSITIONBUFFER;

// ---- states ---------------------------------------------------------------------------------

SamplerState PanoLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
    AddressW = Clamp;
};

SamplerState PanoPointClamp
{
    Filter = MIN_MAG_MIP_POINT;
    AddressU = Clamp;
    AddressV = Clamp;
    AddressW = Clamp;
};

BlendState PanoNoBlend
{
    BlendEnable[0] = FALSE;
    BlendEnable[1] = FALSE;
};

DepthStencilState PanoDepthAlways
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = ALWAYS;
    StencilEnable = FALSE;
};

DepthStencilState PanoNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
    StencilEnable = FALSE;
};

RasterizerState PanoNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

static const float3 PanoFalseColourTable[7] = {
    float3(1, 0, 0), float3(1, 0.5, 0), float3(1, 0.25, 0), float3(1, 0.75, 0),
    float3(1, 0.75, 0.5), float3(1, 0.5, 0.25), float3(1, 0.25, 0.75),
};

static const float PanoTapOffsets[4] = {-0.5, -0.25, 0.0, 0.25};

// ---- vertex stages --------------------------------------------------------------------------

struct PanoOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float3 normal : TEXCOORD1;
};

PanoOut FullScreenVS(uint id : SV_VertexID)
{
    // (-1, -1), (-1, 3), (3, -1): covers the viewport.
    const float2 c = float2(id == 2 ? 3.0 : -1.0, id == 1 ? 3.0 : -1.0);
    PanoOut o;
    o.pos = float4(c, 0, 1);
    o.uv = c * 0.5 + 0.5;
    o.normal = float3(0, 0, 1);
    return o;
}

// Vertex k of a camera-object draw, placed by its position (mode 6) or texture
// coordinate (mode 7), mirrored by the flip flags.
PanoOut MeshVertex(uint k, bool byUV)
{
    PanoOut o;
    float2 c;
    if (byUV)
        c = (2.0 * ObjUVBuffer[k] - 1.0) * MeshUVScale;
    else
        c = ObjPositionBuffer[ObjIndexBuffer[k]].xy;
    if (InvertX != 0)
        c.x = -c.x;
    if (InvertY != 0)
        c.y = -c.y;
    o.pos = float4(c, 0, 1);
    o.uv = c * 0.5 + 0.5;
    o.normal = ObjNormalBuffer[k].xyz;
    return o;
}

PanoOut MeshPositionsVS(uint id : SV_VertexID) { return MeshVertex(id, false); }
PanoOut MeshUVsVS(uint id : SV_VertexID) { return MeshVertex(id, true); }

// Channel resolves: the triangle, or the camera object while CAMMESHDRAW is set.
PanoOut ResolveVS(uint id : SV_VertexID)
{
    if (CamMeshDraw != 0)
        return MeshVertex(id, CamMappingType == 7);
    return FullScreenVS(id);
}

// ---- directions -----------------------------------------------------------------------------

float2 FlippedUV(float2 uv)
{
    if (InvertX != 0)
        uv.x = 1.0 - uv.x;
    if (InvertY != 0)
        uv.y = 1.0 - uv.y;
    return uv;
}

float3 EquirectangularDirection(float2 uv)
{
    const float2 n = 2.0 * uv - 1.0;
    const float l = PANO_PI * n.x;
    const float p = PANO_HALF_PI * n.y;
    return normalize(float3(-sin(l) * cos(p), sin(p), cos(l) * cos(p)));
}

// Equidistant fisheye of 180 degrees from p in -1..1.
float3 FisheyeDirection(float2 p)
{
    const float r = length(p);
    if (r <= 0.0)
        return float3(0, 0, 1);
    const float t = r * PANO_HALF_PI;
    return float3(sin(t) * p.x / r, sin(t) * p.y / r, cos(t));
}

float3 WarpedDirection(float2 uv)
{
    float2 p = (2.0 * uv - 1.0) * VR180Zoom;
    const float r = length(p);
    if (r > 0.0) {
        const float s = sqrt(pow(abs(p.x), 3.0) + pow(abs(p.y), 3.0));
        const float w = max(r - VR180WarpAngle, 0.0) * VR180WarpAmount * 0.35;
        p = p - (p / r) * s * w;
    }
    return FisheyeDirection(p);
}

// Tiles -X, +X, -Y, +Y, -Z, +Z of the cube layouts (2: six in a row, 3: three by two,
// 4: two by three, rows counted from the bottom).
float3 CubeLayoutDirection(float2 uv, int tiling)
{
    float f;
    float s;
    float t;
    if (tiling == 2) {
        f = floor(6.0 * uv.x);
        s = 2.0 * frac(6.0 * uv.x) - 1.0;
        t = 2.0 * uv.y - 1.0;
    } else if (tiling == 3) {
        f = 3.0 * floor(2.0 * uv.y) + floor(3.0 * uv.x);
        s = 2.0 * frac(3.0 * uv.x) - 1.0;
        t = 2.0 * frac(2.0 * uv.y) - 1.0;
    } else {
        f = 2.0 * floor(3.0 * uv.y) + floor(2.0 * uv.x);
        s = 2.0 * frac(2.0 * uv.x) - 1.0;
        t = 2.0 * frac(3.0 * uv.y) - 1.0;
    }
    const int tile = clamp((int)f, 0, 5);
    const float g = (tile & 1) != 0 ? 1.0 : -1.0;
    if (tile < 2)
        return float3(g, s, t);
    if (tile < 4)
        return float3(s, g, t);
    return float3(s, t, g);
}

// The motion of the equirectangular layout: the mean face motion m (x2) moves the direction
// along its screen derivatives; the result is the change of the layout coordinate.
float2 EquirectangularMotion(float2 meanMotion, float3 d, float3 dx, float3 dy, float2 uv)
{
    const float2 m = 2.0 * meanMotion;
    const float3 moved = d + m.x * dx + m.y * dy;
    const float l = atan2(-moved.x, moved.z);
    const float p = asin(clamp(moved.y, -1.0, 1.0));
    const float2 n = 2.0 * uv - 1.0;
    return float2(l / PANO_PI - n.x, 2.0 * p / PANO_PI - n.y);
}

// ---- supersampled look-ups ----------------------------------------------------------------

struct PanoSamples
{
    float4 colour;
    float2 motion;
    float depth;
};

PanoSamples SampleCubes(float3 d, float3 dx, float3 dy)
{
    PanoSamples s;
    s.colour = 0;
    s.motion = 0;
    s.depth = 1.0;
    [unroll] for (int a = 0; a < 4; ++a) {
        [unroll] for (int c = 0; c < 4; ++c) {
            const float3 q = d + PanoTapOffsets[a] * dx + PanoTapOffsets[c] * dy;
            s.colour += SourceCubeMap.SampleLevel(PanoLinearClamp, q, 0);
            s.motion += SourceMotionCubeMap.SampleLevel(PanoLinearClamp, q, 0).xy;
            s.depth = min(s.depth, SourceDepthCubeMap.SampleLevel(PanoPointClamp, q, 0).x);
        }
    }
    s.colour /= 16.0;
    s.motion /= 16.0;
    return s;
}

struct PanoMapOut
{
    float4 colour : SV_Target0;
    float4 motion : SV_Target1;
    float depth : SV_Depth;
};

PanoMapOut SupersampledOut(float3 d, float2 uv, bool convertMotion)
{
    const float3 dx = ddx_coarse(d);
    const float3 dy = ddy_coarse(d);
    const PanoSamples s = SampleCubes(d, dx, dy);
    PanoMapOut o;
    o.colour = s.colour;
    o.motion = float4(convertMotion ? EquirectangularMotion(s.motion, d, dx, dy, uv) : s.motion, 0, 1);
    o.depth = s.depth;
    return o;
}

PanoMapOut CubeToPanoramaPS(PanoOut i)
{
    const float2 uv = FlippedUV(i.uv);
    return SupersampledOut(EquirectangularDirection(uv), uv, true);
}

PanoMapOut CubeTo180PS(PanoOut i)
{
    // The fisheye layouts ignore the flip flags.
    return SupersampledOut(FisheyeDirection(2.0 * i.uv - 1.0), i.uv, false);
}

PanoMapOut CubeTo180WarpedPS(PanoOut i)
{
    return SupersampledOut(WarpedDirection(i.uv), i.uv, false);
}

PanoMapOut CubeLayoutOut(float2 uv, int tiling)
{
    const float3 d = CubeLayoutDirection(uv, tiling);
    PanoMapOut o;
    o.colour = SourceCubeMap.SampleLevel(PanoLinearClamp, d, 0);
    o.motion = float4(SourceMotionCubeMap.SampleLevel(PanoLinearClamp, d, 0).xy, 0, 1);
    o.depth = SourceDepthCubeMap.SampleLevel(PanoPointClamp, d, 0).x;
    return o;
}

PanoMapOut CubeToCube61PS(PanoOut i) { return CubeLayoutOut(i.uv, 2); }
PanoMapOut CubeToCube32PS(PanoOut i) { return CubeLayoutOut(i.uv, 3); }
PanoMapOut CubeToCube23PS(PanoOut i) { return CubeLayoutOut(i.uv, 4); }

PanoMapOut CubeToMeshPS(PanoOut i)
{
    return SupersampledOut(normalize(i.normal), i.uv, false);
}

// ---- face copies ----------------------------------------------------------------------------

int2 FacePixel(float4 pos) { return int2(pos.xy) + int2(FaceOffsetX, FaceOffsetY); }

float4 CopyTargetToFacePS(PanoOut i) : SV_Target
{
    const int2 q = FacePixel(i.pos);
    if (InputTargetSampleCount > 1)
        return InputTargetMS.Load(q, 0);
    return InputTarget.Load(int3(q, 0));
}

float4 CopyDepthTargetToFacePS(PanoOut i) : SV_Target
{
    const int2 q = FacePixel(i.pos);
    const float d = InputDepthTargetSampleCount > 1 ? InputDepthTargetMS.Load(q, 0) : InputDepthTarget.Load(int3(q, 0));
    return float4(d, d, d, d);
}

// The world position seen at layer pixel q: stored, or rebuilt from the depth through the
// projection of the view the pixel lies in (eye offset of the right eye taken out).
float4 CopyWorldPosToFacePS(PanoOut i) : SV_Target
{
    const int2 q = FacePixel(i.pos);
    const bool ms = RenderLayerNumMultisamples > 1;
    if (UseWorldSpacePositionBuffer != 0) {
        const float3 w = ms ? WorldSpacePositionBufferMS.Load(q, 0).xyz : WorldSpacePositionBuffer.Load(int3(q, 0)).xyz;
        return float4(w, 1);
    }
    const int2 qv = q + int2(ViewportX0, ViewportY0);
    const uint vw = max(RenderLayerMultiViewWidth, 1u);
    const uint vh = max(RenderLayerMultiViewHeight, 1u);
    const uint view = min((uint)qv.x / vw + 4u * ((uint)qv.y / vh), 11u);
    const float2 inView = float2((uint)qv.x % vw, (uint)qv.y % vh) +
                          RenderLayerMSAASamplePositions[RenderLayerSamplePositionOffset];
    float2 xy = inView * RenderLayerInvSize * 2.0 - 1.0;
    xy.y = -xy.y;
    const float stored = ms ? DepthBufferMS.Load(q, 0) : DepthBuffer.Load(int3(q, 0));
    const float d = stored - 0.0000001;
    const float4x4 P = MultiProjections[view];
    float3 p;
    if (P[3][3] < 0.9) {
        const float z = P[3][2] / (d - P[2][2]);
        p = float3((xy.x * z - z * P[2][0]) / P[0][0], (xy.y * z - z * P[2][1]) / P[1][1], z);
    } else {
        const float z = d / P[2][2] - P[3][2];
        p = float3((xy.x - P[2][0]) / P[0][0], (xy.y - P[2][1]) / P[1][1], z);
    }
    p = mul(float4(p, 1), MultiViewInverseTransforms[view]).xyz;
    if (view >= 6) {
        const float4 e = Interoccular360ParamsAll;
        const float f = min(max((e.y - length(p)) * e.z, -1.0), e.w);
        const float h = sqrt(p.x * p.x + p.z * p.z);
        if (h > 0.0)
            p = p - f * e.x * float3(-p.z, 0, p.x) / h;
    }
    return float4(mul(float4(p, 1), ViewInverse).xyz, 1);
}

// ---- channel resolves -----------------------------------------------------------------------

// The look-up direction of a channel resolve pixel: the camera object's normal while its
// triangles are drawn; else the layout of CAMMAPPINGTYPE (the camera-object modes without an
// object fall back to the 180 layout; other values give no direction).
float3 ResolveDirection(PanoOut i)
{
    if (CamMeshDraw != 0)
        return normalize(i.normal);
    const float2 uv = FlippedUV(i.uv);
    switch (CamMappingType) {
    case 0: return EquirectangularDirection(uv);
    case 1: return FisheyeDirection(2.0 * i.uv - 1.0);
    case 2:
    case 3:
    case 4: return CubeLayoutDirection(uv, CamMappingType);
    case 5: return WarpedDirection(i.uv);
    case 6:
    case 7: return FisheyeDirection(2.0 * i.uv - 1.0);
    default: return float3(0, 0, 0);
    }
}

float3 TapDirection(float3 d, float3 dx, float3 dy, int n)
{
    return d + PanoTapOffsets[n / 4] * dx + PanoTapOffsets[n % 4] * dy;
}

float4 ChannelSample(float3 q) { return SourceResolveChannelCubeMap.SampleLevel(PanoLinearClamp, q, 0); }

float4 ChannelMean(float3 d)
{
    const float3 dx = ddx_coarse(d);
    const float3 dy = ddy_coarse(d);
    float4 sum = 0;
    [unroll] for (int n = 0; n < 16; ++n)
        sum += ChannelSample(TapDirection(d, dx, dy, n));
    return sum / 16.0;
}

float3 IdentifierColour(float a)
{
    const int id = (int)floor(256.0 * a + 0.5);
    if (FalseColours == 0)
        return float3(a, a, a);
    const float3 c = PanoFalseColourTable[(id / 6) % 7];
    float3 o;
    switch (id % 6) {
    case 0: o = c.rgb; break;
    case 1: o = c.gbr; break;
    case 2: o = c.brg; break;
    case 3: o = c.bgr; break;
    case 4: o = c.brg; break;
    default: o = c.rbg; break;
    }
    return o * (1.0 - 0.12 * (float)(id / 42));
}

uint MaterialIndexAt(float3 q)
{
    return (uint)floor(256.0 * SourceResolveChannelCubeMapNrmMatID.SampleLevel(PanoPointClamp, q, 0).a + 0.05);
}

float4 ResolveColourPS(PanoOut i) : SV_Target { return ChannelMean(ResolveDirection(i)); }

float4 ResolveAlphaPS(PanoOut i) : SV_Target
{
    const float m = ChannelMean(ResolveDirection(i)).a;
    return float4(m, m, m, 1);
}

float4 ResolveNormalPS(PanoOut i) : SV_Target
{
    const float4 mean = ChannelMean(ResolveDirection(i));
    float3 n = mean.xyz;
    if (ViewSpaceNormal != 0)
        n = normalize(mul(n, (float3x3)View));
    return float4(n, mean.a);
}

float4 ResolveDepthPS(PanoOut i) : SV_Target
{
    const float3 d = ResolveDirection(i);
    const float3 dx = ddx_coarse(d);
    const float3 dy = ddy_coarse(d);
    float m = 1.0e30;
    [unroll] for (int n = 0; n < 16; ++n)
        m = min(m, SourceResolveChannelCubeMap.SampleLevel(PanoPointClamp, TapDirection(d, dx, dy, n), 0).x);
    if (NormalizeResolvedDepth != 0)
        m = 2.0 * CamNearClip / (CamFarClip + CamNearClip - m * CamRange);
    return float4(m, m, m, 1);
}

float4 ResolveSpecularPS(PanoOut i) : SV_Target
{
    const float3 d = ResolveDirection(i);
    const float r = ChannelMean(d).r;
    const MaterialProperties m = PanoMaterials[MaterialIndexAt(d)];
    return float4(GetMaterialSpecularColour(m).rgb * r, 1);
}

float4 ResolveRoughnessPS(PanoOut i) : SV_Target
{
    const float3 d = ResolveDirection(i);
    const float3 dx = ddx_coarse(d);
    const float3 dy = ddy_coarse(d);
    float sum = 0;
    [unroll] for (int n = 0; n < 16; ++n) {
        const float3 q = TapDirection(d, dx, dy, n);
        sum += PanoMaterials[MaterialIndexAt(q)].m_roughness * ChannelSample(q).a;
    }
    const float v = sum / 16.0;
    return float4(v, v, v, 1);
}

float4 ResolveMetallicnessPS(PanoOut i) : SV_Target
{
    const float3 d = ResolveDirection(i);
    const float3 dx = ddx_coarse(d);
    const float3 dy = ddy_coarse(d);
    float sum = 0;
    [unroll] for (int n = 0; n < 16; ++n) {
        const float3 q = TapDirection(d, dx, dy, n);
        sum += PanoMaterials[MaterialIndexAt(q)].m_metallicness * ChannelSample(q).g;
    }
    const float v = sum / 16.0;
    return float4(v, v, v, 1);
}

float4 ResolveWorldPositionPS(PanoOut i) : SV_Target
{
    return float4(ChannelMean(ResolveDirection(i)).xyz, 1);
}

float4 ResolveMotionVectorsPS(PanoOut i) : SV_Target
{
    const float3 d = ResolveDirection(i);
    const float3 dx = ddx_coarse(d);
    const float3 dy = ddy_coarse(d);
    float2 sum = 0;
    [unroll] for (int n = 0; n < 16; ++n)
        sum += ChannelSample(TapDirection(d, dx, dy, n)).xy;
    const float2 m = EquirectangularMotion(sum / 16.0, d, dx, dy, FlippedUV(i.uv));
    return float4(m * 2.5 + 0.5, 0, 1);
}

float4 ResolveObjectMaskPS(PanoOut i) : SV_Target
{
    const float3 d = ResolveDirection(i);
    const float3 dx = ddx_coarse(d);
    const float3 dy = ddy_coarse(d);
    float covered = 0;
    [unroll] for (int n = 0; n < 16; ++n)
        covered += ChannelSample(TapDirection(d, dx, dy, n)).a > 0.0 ? 1.0 : 0.0;
    const float m = covered / 16.0;
    return float4(m, m, m, 1);
}

float4 ResolveObjectIDPS(PanoOut i) : SV_Target
{
    return float4(IdentifierColour(ChannelMean(ResolveDirection(i)).a), 1);
}

float4 ResolveMaterialIDPS(PanoOut i) : SV_Target
{
    const float3 d = ResolveDirection(i);
    const float3 dx = ddx_coarse(d);
    const float3 dy = ddy_coarse(d);
    float a = 1.0e30;
    [unroll] for (int n = 0; n < 16; ++n)
        a = min(a, ChannelSample(TapDirection(d, dx, dy, n)).a);
    return float4(IdentifierColour(a), 1);
}

// ---- techniques -----------------------------------------------------------------------------

#define PANO_PASS(vs, ps, depthState)                                \
    pass P0                                                          \
    {                                                                \
        SetVertexShader(CompileShader(vs_5_0, vs()));                \
        SetGeometryShader(NULL);                                     \
        SetPixelShader(CompileShader(ps_5_0, ps()));                 \
        SetBlendState(PanoNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);  \
        SetDepthStencilState(depthState, 0);                         \
        SetRasterizerState(PanoNoCull);                              \
    }

technique11 CubeToPanorama { PANO_PASS(FullScreenVS, CubeToPanoramaPS, PanoDepthAlways) }
technique11 CubeTo180 { PANO_PASS(FullScreenVS, CubeTo180PS, PanoDepthAlways) }
technique11 CubeTo180Warped { PANO_PASS(FullScreenVS, CubeTo180WarpedPS, PanoDepthAlways) }
technique11 CubeToCube61 { PANO_PASS(FullScreenVS, CubeToCube61PS, PanoDepthAlways) }
technique11 CubeToCube32 { PANO_PASS(FullScreenVS, CubeToCube32PS, PanoDepthAlways) }
technique11 CubeToCube23 { PANO_PASS(FullScreenVS, CubeToCube23PS, PanoDepthAlways) }
technique11 CubeToMesh { PANO_PASS(MeshPositionsVS, CubeToMeshPS, PanoDepthAlways) }
technique11 CubeToMeshUV { PANO_PASS(MeshUVsVS, CubeToMeshPS, PanoDepthAlways) }

technique11 CopyTargetToFace { PANO_PASS(FullScreenVS, CopyTargetToFacePS, PanoNoDepth) }
technique11 CopyWorldPosToFace { PANO_PASS(FullScreenVS, CopyWorldPosToFacePS, PanoNoDepth) }
technique11 CopyDepthTargetToFace { PANO_PASS(FullScreenVS, CopyDepthTargetToFacePS, PanoNoDepth) }

technique11 ResolveColour { PANO_PASS(ResolveVS, ResolveColourPS, PanoNoDepth) }
technique11 ResolveNormal { PANO_PASS(ResolveVS, ResolveNormalPS, PanoNoDepth) }
technique11 ResolveAlpha { PANO_PASS(ResolveVS, ResolveAlphaPS, PanoNoDepth) }
technique11 ResolveDepth { PANO_PASS(ResolveVS, ResolveDepthPS, PanoNoDepth) }
technique11 ResolveSpecular { PANO_PASS(ResolveVS, ResolveSpecularPS, PanoNoDepth) }
technique11 ResolveWorldPosition { PANO_PASS(ResolveVS, ResolveWorldPositionPS, PanoNoDepth) }
technique11 ResolveMotionVectors { PANO_PASS(ResolveVS, ResolveMotionVectorsPS, PanoNoDepth) }
technique11 ResolveObjectMask { PANO_PASS(ResolveVS, ResolveObjectMaskPS, PanoNoDepth) }
technique11 ResolveObjectID { PANO_PASS(ResolveVS, ResolveObjectIDPS, PanoNoDepth) }
technique11 ResolveMaterialID { PANO_PASS(ResolveVS, ResolveMaterialIDPS, PanoNoDepth) }
technique11 ResolveRoughness { PANO_PASS(ResolveVS, ResolveRoughnessPS, PanoNoDepth) }
technique11 ResolveMetallicness { PANO_PASS(ResolveVS, ResolveMetallicnessPS, PanoNoDepth) }
