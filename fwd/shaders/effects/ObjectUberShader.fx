// The object uber-shader: draws every mesh of the renderer. Each variant is compiled with
// the feature defines of its key; techniques are looked up by name per render pass.
//
// Geometry is read from the object's buffers by vertex id. Invocation i of a mesh part's
// draw is corner k = i + the part's first corner (VERTEXINDEX0, or with its bit 31 set the
// entry VERTEXINDEX0BUFFERINDEX of VERTEXINDEX0BUFFER) of the object's triangle index list;
// its vertex v is entry k of OBJECTINDEXBUFFER plus VERTEXBASEINDEX (k itself without an
// index list). Positions are read at v; normals and UVs at v when the object has per-vertex
// ones, else at k (one per triangle corner); colours per corner or per vertex. With
// FLATSHADEDCOLOURS the UV and colour come from the triangle's first corner. Positions and
// normals are float4 rows (xyz), UVs float2, colours packed RGBA bytes (red lowest).
// With TESSELLATION_ENABLED the meshes are drawn as 3-point patches.

#include "ShaderStreams.h"
#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"
#include "TriangleOctreeCapture.h"
#include "ProceduralShaderHelpers.h"
#include "CameraProjectionHelpers.h"
#include "ForwardLighting.h"
#ifdef USE_SHADING_NODES
#include "GeneratedProceduralShaderCode.h"
#endif

// ---- standard-semantic parameters ---------------------------------------------------------

float4x4 World : WORLD;
float4x4 PreviousWorld : PREVIOUSWORLD;
float4x4 View : VIEW;
float4x4 ViewInverse : VIEWINVERSE;
float4x4 Projection : PROJECTION;
float4x4 ViewProjection : VIEWPROJECTION;
float4x4 PreviousViewProjection : PREVIOUSVIEWPROJECTION;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 WorldInverseTranspose : WORLDINVERSETRANSPOSE;
float3 EyePosition : EYEPOSITION;
float Time : TIME;

float4 MaterialColour : MATERIALCOLOUR = float4(1, 1, 1, 1);
float4 MaterialSpecularColour : MATERIALSPECULARCOLOUR = float4(0, 0, 0, 0);
float MaterialLuminosity : MATERIALLUMINOSITY = 0;
Texture2D ColourTexture : COLOURTEXTURE;
Texture2D DiffuseTexture : DIFFUSETEXTURE;
Texture2D AlphaTexture : ALPHATEXTURE;
Texture2D NormalMap : NORMALMAP;
Texture2D SpecularTexture : SPECULARTEXTURE;
Texture2D DisplacementMap : DISPLACEMENTMAP;
Texture2D UVRemapTexture : UVREMAPTEXTURE;
Texture2D RoughnessMap : ROUGHNESSMAP;
Texture2D MetallicnessMap : METALLICNESSMAP;
Texture2D EmissivenessMap : EMISSIVENESSMAP;
Texture2D AmbientOcclusionMap : AMBIENTOCCLUSIONMAP;
float2 UVScale : UVSCALE = float2(1, 1);
float2 UVOffset : UVOFFSET = float2(0, 0);
float2 DiffuseUVScale : DIFFUSEUVSCALE = float2(1, 1);
float2 DiffuseUVOffset : DIFFUSEUVOFFSET = float2(0, 0);
// The kept texture rectangle: (left, right, top, bottom), as the material stores it.
float4 UVCrop : UVCROP = float4(0, 1, 0, 1);
float Displacement : DISPLACEMENT = 0;
float DisplacementBias : DISPLACEMENTBIAS = 0;
float NormalMapStrength : NORMALMAPSTRENGTH = 1;
float ParallaxAmount : PARALLAXAMOUNT = 0;
int MappingType : MAPPINGTYPE = 0;
int MappingSourceChannel : MAPPINGSOURCECHANNEL = 2;
float4x4 MappingTransform : MAPPINGTRANSFORM;
// The material's packed record, read as rows: 0 colour, 1 specular colour, 2 rim colour,
// 3 absorption colour, 4 (metallicness, roughness, specularity, anisotropy), 5 (luminosity,
// glow, density, rim intensity), 6 (rim falloff, texture index, flags, baked diffuse), 7
// (refraction IOR, refraction amount, cull mode, transparent diffuse), 8 (fresnel diffuse).
float4 CurrentMaterialParameters[9] : CURRENTMATERIALPARAMETERS;
int MaterialIndex : MATERIALINDEX = 0;
int ObjectIndex : OBJECTINDEX = 1;
int2 PickingAddress : PICKINGADDRESSVALUE = int2(0, 0);
int FlipPolygonsEnabled : FLIPPOLYGONSENABLED = 0;
uint ViewportShadingMode : VIEWPORTSHADINGMODE = 0;
Texture2DArray<float2> ForwardRenderSpotShadowBuffer : FORWARDRENDERSPOTSHADOWBUFFER;
float4 PointShadowPositionAttenuation : POINTSHADOWPOSITIONATTENUATION = float4(0, 0, 0, 1);
// World to the clip space of each face of a point light's cube map (+x, -x, +y, -y, +z, -z).
float4x4 PointShadowTransforms[6] : POINTSHADOWTRANSFORMS;
float FertilizerTime : FERTILIZERTIME = 0;
// World space into the space of the clip box in force, whose box is -1..+1 on each axis.
// Outside any clip box it is the zero matrix: every point maps to the centre and is kept.
float4x4 ClipBoxTransform : CLIPBOXTRANSFORM;

// Object geometry.
StructuredBuffer<float4> ObjectVertexBuffer : OBJECTVERTEXBUFFER;
StructuredBuffer<float4> PreviousObjectVertexBuffer : PREVIOUSOBJECTVERTEXBUFFER;
StructuredBuffer<float4> ObjectNormalBuffer : OBJECTNORMALBUFFER;
StructuredBuffer<float4> ObjectVertexNormalBuffer : OBJECTVERTEXNORMALBUFFER;
StructuredBuffer<float2> ObjectUVBuffer : OBJECTUVBUFFER;
StructuredBuffer<float2> ObjectDiffuseUVBuffer : OBJECTDIFFUSEUVBUFFER;
StructuredBuffer<uint> ObjectColourBuffer : OBJECTCOLOURBUFFER;
StructuredBuffer<uint> ObjectIndexColourBuffer : OBJECTINDEXCOLOURBUFFER;
StructuredBuffer<uint> ObjectIndexBuffer : OBJECTINDEXBUFFER;
int ObjectHasIndexBuffer : OBJECTHASINDEXBUFFER = 0;
uint ObjectHasVertexNormals : OBJECTHASVERTEXNORMALS = 0;
uint ObjectHasVertexUVs : OBJECTHASVERTEXUVS = 0;
int ObjectHasVertexColours : OBJECTHASVERTEXCOLOURS = 0;
int ObjectUsePerIndexColours : OBJECTUSEPERINDEXCOLOURS = 0;
int FlatShadedColours : FLATSHADEDCOLOURS = 0;
// A mesh part's range of the triangle index list.
uint VertexIndex0 : VERTEXINDEX0 = 0;
uint VertexIndex0BufferIndex : VERTEXINDEX0BUFFERINDEX = 0;
StructuredBuffer<uint> VertexIndex0Buffer : VERTEXINDEX0BUFFER;
uint VertexBaseIndex : VERTEXBASEINDEX = 0;
float MaxTessellationFactor : MAXTESSELLATIONFACTOR = 1;
float ObjectLineThickness : OBJECTLINETHICKNESS = 0.01;
float ObjectLineZBias : OBJECTLINEZBIAS = 0;

// Clones (instanced draws) and multiple views.
float4x4 CloneTransform : CLONETRANSFORM;
StructuredBuffer<float4x4> CloneTransformBuffer : CLONETRANSFORMBUFFER;
StructuredBuffer<float4> CloneColourBuffer : CLONECOLOURBUFFER;
uint NumMultiViewports : NUMMULTIVIEWPORTS = 0;
float4x4 MultiViewProjections[12] : MULTIVIEWPROJECTIONS;
uint CurrentMultiViewIndex : CURRENTMULTIVIEWINDEX = 0;
// Right eye of a stereo panorama camera: (interocular distance, convergence distance, 0.1,
// max near separation); the distance is 0 for every other view.
float4 Interoccular360Params : INTEROCCULAR360PARAMS = float4(0, 0, 0.1, 1);

// Looked up by name.
TextureCube EnvmapCubemap;

SamplerState CurrentColourTextureSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
    AddressV = Wrap;
};

SamplerState CurrentDiffuseTextureSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
    AddressV = Wrap;
};

SamplerState CurrentUVRemapTextureSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState CurrentBlendState
{
    BlendEnable[0] = FALSE;
    RenderTargetWriteMask[0] = 0x0F;
};

// The picking pass stores bits, not colours: never blended, whatever blend mode the object
// draws with (blending would also flush the words that read as tiny floats to zero).
BlendState PickingBlendState
{
    BlendEnable[0] = FALSE;
    RenderTargetWriteMask[0] = 0x0F;
};

BlendState AlphaBlendState
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
    RenderTargetWriteMask[0] = 0x0F;
};

// The draw code replaces it with the material's cull mode.
RasterizerState CurrentRasterState
{
    CullMode = NONE;
    FillMode = SOLID;
};

DepthStencilState DepthWrite
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = LESS_EQUAL;
};

DepthStencilState DepthTestOnly
{
    DepthEnable = TRUE;
    DepthWriteMask = ZERO;
    DepthFunc = LESS_EQUAL;
};

// ---- vertex fetch -------------------------------------------------------------------------

struct ObjectVertex
{
    float3 m_position;
    float3 m_previousPosition;
    float3 m_normal;
    float2 m_uv;
    float2 m_diffuseUV;
    float4 m_colour;
};

float4 UnpackColour(uint packed)
{
    return float4(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF, packed >> 24) / 255.0;
}

// The corner of the triangle index list that invocation i of a part's draw reads.
uint PartCorner(uint i)
{
    uint offset = VertexIndex0;
    if ((offset & 0x80000000u) != 0)
        offset = VertexIndex0Buffer[VertexIndex0BufferIndex];
    return i + offset;
}

// The vertex of a corner: its index-list entry (plus the part's base), or the corner itself
// without an index list.
uint CornerVertex(uint k)
{
    if (ObjectHasIndexBuffer != 0)
        return ObjectIndexBuffer[k] + VertexBaseIndex;
    return k;
}

// Buffers are read only on the branch that uses them, so a buffer the object does not
// have is never touched.
ObjectVertex FetchVertex(uint invocation, uint instance)
{
    const uint k = PartCorner(invocation);
    const uint v = CornerVertex(k);
    // The triangle's first corner and its vertex, for flat-shaded attributes.
    const uint k0 = (k / 3) * 3;
    const bool flat = FlatShadedColours != 0;
    const uint vf = flat ? CornerVertex(k0) : v;
    ObjectVertex o;
    o.m_position = ObjectVertexBuffer[v].xyz;
    o.m_previousPosition = o.m_position;
#ifdef MOTION_BLUR
    o.m_previousPosition = PreviousObjectVertexBuffer[v].xyz;
#endif
    o.m_normal = ObjectNormalBuffer[ObjectHasVertexNormals != 0 ? v : k].xyz;
    uint u = ObjectHasVertexUVs != 0 ? v : k;
    if (flat)
        u = ObjectHasVertexUVs != 0 ? vf : k0;
    o.m_uv = ObjectUVBuffer[u];
    o.m_diffuseUV = o.m_uv;
#ifdef DIFFUSE_MAP
    o.m_diffuseUV = ObjectDiffuseUVBuffer[u];
#endif
    o.m_colour = float4(1, 1, 1, 1);
#ifdef DEFORMER_VERTEX_COLOURS
    if (ObjectUsePerIndexColours != 0)
        o.m_colour = UnpackColour(ObjectIndexColourBuffer[flat ? k0 : k]);
    else if (ObjectHasVertexColours != 0)
        o.m_colour = UnpackColour(ObjectColourBuffer[vf]);
#endif
#ifdef INSTANCED_COLOUR
    o.m_colour *= CloneColourBuffer[instance];
#endif
    return o;
}

// The object's world transform, with the clone's for instanced draws.
float4x4 ObjectWorld(uint instance)
{
#ifdef INSTANCED_TRANSFORM
    return mul(CloneTransformBuffer[instance], World);
#else
    return World;
#endif
}

// Moves a world position sideways in the horizontal plane of the camera for the right eye of
// a stereo panorama: by the interocular distance times a factor that is 0 at the convergence
// distance, grows by 0.1 a unit nearer up to the max near separation and falls to -1 ten
// units beyond it. Nothing moves while the distance is 0.
float3 PanoramaEyeShift(float3 world)
{
    const float4 e = Interoccular360Params;
    if (e.x == 0.0)
        return world;
    const float3 p = mul(float4(world, 1), View).xyz;
    const float distance = length(p);
    if (distance <= 0.0)
        return world;
    const float3 side = cross(p / distance, float3(0, 1, 0));
    const float sideLength = length(side);
    if (sideLength <= 0.0)
        return world;
    const float f = min(max((e.y - distance) * e.z, -1.0), e.w);
    return mul(float4(p + side / sideLength * (e.x * f), 1), ViewInverse).xyz;
}

float4x4 CurrentViewProjection()
{
#ifdef NUM_MULTI_VIEWPORTS
    return MultiViewProjections[min(CurrentMultiViewIndex, (uint)NUM_MULTI_VIEWPORTS - 1)];
#else
    return ViewProjection;
#endif
}

#ifdef USE_UV_CAMERA
// UV camera: (flip X, flip Y, invert normals), the coordinates that place the triangles
// (0 colour, 1 diffuse, 2 as stored), and the fit of the viewport inside the target.
int3 UVCameraFlip : UVCAMERAFLIP = int3(0, 0, 0);
int UVCameraChannel : UVCAMERACHANNEL = 0;
float4 UVRenderViewportScaleOffset : UVRENDERVIEWPORTSCALEOFFSET = float4(1, 1, 0, 0);
float2 UVOutputScale : UVOUTPUTSCALE = float2(1, 1);
float2 UVOutputOffset : UVOUTPUTOFFSET = float2(0, 0);

// The clip position of a vertex at its texture coordinates: (0, 0) lands at clip (-1, -1),
// the v axis is not inverted; the flips mirror the layout.
float4 UVCameraClipPosition(float2 uv, float2 diffuseUV)
{
    float2 c;
    if (UVCameraChannel == 2)
        c = uv;
    else if (UVCameraChannel == 1)
        c = diffuseUV * DiffuseUVScale + DiffuseUVOffset;
    else
        c = uv * UVOutputScale + UVOutputOffset;
    c = c * UVRenderViewportScaleOffset.xy + UVRenderViewportScaleOffset.zw;
    float4 position = float4(c * 2.0 - 1.0, 0.0, 1.0);
    if (UVCameraFlip.x != 0)
        position.x = -position.x;
    if (UVCameraFlip.y != 0)
        position.y = -position.y;
    return position;
}
#endif

float2 MaterialUV(float2 uv)
{
    float2 result = uv * UVScale + UVOffset;
#ifdef USE_UV_REMAP_TEXTURE
    result = UVRemapTexture.SampleLevel(CurrentUVRemapTextureSampler, result, 0).xy;
#endif
    return result;
}

// ---- stage records ------------------------------------------------------------------------

struct ObjectVSOut
{
    float4 m_position : SV_Position;
    float3 m_world : WORLDPOSITION;
    float3 m_normal : NORMAL;
    float2 m_uv : TEXCOORD0;
    float2 m_diffuseUV : TEXCOORD1;
    float4 m_colour : COLOR0;
    float4 m_current : CURRENTCLIP;
    float4 m_previous : PREVIOUSCLIP;
};

struct ObjectControlPoint
{
    float3 m_world : WORLDPOSITION;
    float3 m_previousWorld : PREVIOUSWORLDPOSITION;
    float3 m_normal : NORMAL;
    float2 m_uv : TEXCOORD0;
    float2 m_diffuseUV : TEXCOORD1;
    float4 m_colour : COLOR0;
};

struct ObjectPatchConstants
{
    float m_edges[3] : SV_TessFactor;
    float m_inside : SV_InsideTessFactor;
};

ObjectControlPoint MakeControlPoint(uint corner, uint instance)
{
    ObjectVertex v = FetchVertex(corner, instance);
    float4x4 world = ObjectWorld(instance);
    ObjectControlPoint p;
    p.m_world = mul(float4(v.m_position, 1), world).xyz;
    p.m_previousWorld = mul(float4(v.m_previousPosition, 1), PreviousWorld).xyz;
    p.m_normal = normalize(mul(float4(v.m_normal, 0), world).xyz + 1e-8);
    p.m_uv = v.m_uv;
    p.m_diffuseUV = v.m_diffuseUV;
    p.m_colour = v.m_colour;
    return p;
}

ObjectVSOut ProjectControlPoint(ObjectControlPoint p)
{
    ObjectVSOut o;
    o.m_world = p.m_world;
    o.m_normal = p.m_normal;
    o.m_uv = p.m_uv;
    o.m_diffuseUV = p.m_diffuseUV;
    o.m_colour = p.m_colour;
#ifdef USE_UV_CAMERA
    // Placed in texture space; world position and normal still travel for shading.
    o.m_position = UVCameraClipPosition(p.m_uv, p.m_diffuseUV);
    o.m_current = o.m_position;
    o.m_previous = o.m_position;
#else
    o.m_position = mul(float4(PanoramaEyeShift(p.m_world), 1), CurrentViewProjection());
    o.m_current = o.m_position;
    o.m_previous = mul(float4(p.m_previousWorld, 1), PreviousViewProjection);
#endif
    return o;
}

ObjectVSOut ObjectVS(uint corner : SV_VertexID, uint instance : SV_InstanceID)
{
    return ProjectControlPoint(MakeControlPoint(corner, instance));
}

// ---- tessellation -------------------------------------------------------------------------

ObjectControlPoint TessellationVS(uint corner : SV_VertexID, uint instance : SV_InstanceID)
{
    return MakeControlPoint(corner, instance);
}

ObjectPatchConstants ObjectPatchFunction(InputPatch<ObjectControlPoint, 3> patch)
{
    float factor = clamp(MaxTessellationFactor, 1.0, 64.0);
    ObjectPatchConstants o;
    o.m_edges[0] = factor;
    o.m_edges[1] = factor;
    o.m_edges[2] = factor;
    o.m_inside = factor;
    return o;
}

[domain("tri")]
[partitioning("fractional_odd")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("ObjectPatchFunction")]
ObjectControlPoint ObjectHS(InputPatch<ObjectControlPoint, 3> patch, uint i : SV_OutputControlPointID)
{
    return patch[i];
}

[domain("tri")]
ObjectVSOut ObjectDS(ObjectPatchConstants constants, float3 bary : SV_DomainLocation,
                     const OutputPatch<ObjectControlPoint, 3> patch)
{
    ObjectControlPoint p;
    p.m_world = patch[0].m_world * bary.x + patch[1].m_world * bary.y + patch[2].m_world * bary.z;
    p.m_previousWorld =
        patch[0].m_previousWorld * bary.x + patch[1].m_previousWorld * bary.y + patch[2].m_previousWorld * bary.z;
    p.m_normal = normalize(patch[0].m_normal * bary.x + patch[1].m_normal * bary.y + patch[2].m_normal * bary.z + 1e-8);
    p.m_uv = patch[0].m_uv * bary.x + patch[1].m_uv * bary.y + patch[2].m_uv * bary.z;
    p.m_diffuseUV = patch[0].m_diffuseUV * bary.x + patch[1].m_diffuseUV * bary.y + patch[2].m_diffuseUV * bary.z;
    p.m_colour = patch[0].m_colour * bary.x + patch[1].m_colour * bary.y + patch[2].m_colour * bary.z;
#ifdef DISPLACEMENT_MAPPING
    float height = DisplacementMap.SampleLevel(CurrentColourTextureSampler, MaterialUV(p.m_uv), 0).r;
    p.m_world += p.m_normal * (height + DisplacementBias) * Displacement;
#endif
    return ProjectControlPoint(p);
}

#ifdef TESSELLATION_ENABLED
#define SET_OBJECT_GEOMETRY_STAGES                                    \
    SetVertexShader(CompileShader(vs_5_0, TessellationVS()));         \
    SetHullShader(CompileShader(hs_5_0, ObjectHS()));                 \
    SetDomainShader(CompileShader(ds_5_0, ObjectDS()));               \
    SetGeometryShader(NULL)
#else
#define SET_OBJECT_GEOMETRY_STAGES                                    \
    SetVertexShader(CompileShader(vs_5_0, ObjectVS()));               \
    SetHullShader(NULL);                                              \
    SetDomainShader(NULL);                                            \
    SetGeometryShader(NULL)
#endif

// ---- surface ------------------------------------------------------------------------------

struct ObjectSurface
{
    float4 m_colour; // albedo and alpha
    float3 m_specular;
    float3 m_emissive;
    float3 m_normal;
    float m_roughness;
    float m_metallicness;
    float m_specularity;
};

ObjectSurface EvaluateSurface(ObjectVSOut i, bool frontFace)
{
    ObjectSurface s;
    float2 uv = MaterialUV(i.m_uv);
    s.m_colour = MaterialColour * i.m_colour;
#ifdef USE_COLOUR_TEXTURE
    s.m_colour *= ColourTexture.Sample(CurrentColourTextureSampler, uv);
#endif
#ifdef DIFFUSE_MAP
    float2 diffuseUV = i.m_diffuseUV * DiffuseUVScale + DiffuseUVOffset;
    s.m_colour.rgb *= DiffuseTexture.Sample(CurrentDiffuseTextureSampler, diffuseUV).rgb;
#endif
#ifdef USE_ALPHA_TEXTURE
    s.m_colour.a *= AlphaTexture.Sample(CurrentColourTextureSampler, uv).r;
#endif
    s.m_specular = MaterialSpecularColour.rgb * CurrentMaterialParameters[4].z;
#ifdef SPECULAR_MAP
    s.m_specular *= SpecularTexture.Sample(CurrentColourTextureSampler, uv).rgb;
#endif
    s.m_roughness = CurrentMaterialParameters[4].y;
    s.m_metallicness = CurrentMaterialParameters[4].x;
    s.m_specularity = CurrentMaterialParameters[4].z;
#ifdef USE_ROUGHNESS_TEXTURE
    s.m_roughness *= RoughnessMap.Sample(CurrentColourTextureSampler, uv).r;
#endif
    s.m_emissive = s.m_colour.rgb * MaterialLuminosity;
#ifdef USE_EMISSIVENESS_MAP
    s.m_emissive *= EmissivenessMap.Sample(CurrentColourTextureSampler, uv).r;
#endif
    float3 n = normalize(i.m_normal + 1e-8);
#ifndef USE_UV_CAMERA
    // In texture space the rasterised facing means nothing.
    if (!frontFace)
        n = -n;
#endif
    if (FlipPolygonsEnabled != 0)
        n = -n;
#ifdef NORMAL_MAPPING
    float3 dpx = ddx(i.m_world);
    float3 dpy = ddy(i.m_world);
    float2 duvx = ddx(uv);
    float2 duvy = ddy(uv);
    float3 tangent = normalize(dpx * duvy.y - dpy * duvx.y + 1e-8);
    float3 bitangent = normalize(cross(n, tangent) + 1e-8);
    float3 mapped = NormalMap.Sample(CurrentColourTextureSampler, uv).xyz * 2.0 - 1.0;
    mapped.xy *= NormalMapStrength;
    n = normalize(mapped.x * tangent + mapped.y * bitangent + mapped.z * n + 1e-8);
#endif
#ifdef USE_OBJECT_SPACE_NORMALMAPS
    float3 objectNormal = NormalMap.Sample(CurrentColourTextureSampler, uv).xyz * 2.0 - 1.0;
    n = normalize(mul(float4(objectNormal, 0), World).xyz + 1e-8);
#endif
#ifdef USE_MATERIAL_AO_TEXTURE
    s.m_colour.rgb *= AmbientOcclusionMap.Sample(CurrentColourTextureSampler, uv).r;
#endif
#ifdef UV_CROP_ENABLED
    if (uv.x < UVCrop.x || uv.x > UVCrop.y || uv.y < UVCrop.z || uv.y > UVCrop.w)
        discard;
#endif
#ifdef USE_UV_CAMERA
    if (UVCameraFlip.z != 0)
        n = -n;
#endif
    s.m_normal = n;
    return s;
}

// Dithered alpha: pixels whose alpha is under an ordered threshold are dropped.
void AlphaDither(float alpha, float4 position)
{
#ifdef ALPHA_DITHER
    uint2 p = (uint2)position.xy & 3;
    float threshold = (float)((p.x * 4 + p.y) * 7 % 16) / 16.0 + 1.0 / 32.0;
    if (alpha < threshold)
        discard;
#endif
}

float3 ShadeSurface(ObjectVSOut i, ObjectSurface s)
{
#ifdef USE_LIGHTING
    ForwardSurface f;
    f.m_position = i.m_world;
    f.m_normal = s.m_normal;
    f.m_viewVector = normalize(EyePosition - i.m_world + 1e-8);
    f.m_albedo = s.m_colour.rgb;
    f.m_specular = s.m_specular;
    f.m_roughness = s.m_roughness;
    f.m_objectIndex = (uint)ObjectIndex;
    return ForwardLightSurface(f) + s.m_emissive;
#else
    return s.m_colour.rgb + s.m_emissive;
#endif
}

// ---- clip box -----------------------------------------------------------------------------

// Drops the fragment when its world position lies outside the clip box: some |p| axis
// above 1 makes min(p, -p) fall below -1.
void ClipBoxTest(float3 world)
{
    const float3 p = mul(float4(world, 1), ClipBoxTransform).xyz;
    const float3 q = min(p, -p);
    if (min(min(q.x, q.y), q.z) < -1.0)
        discard;
}

// ---- pixel shaders ------------------------------------------------------------------------

float4 ColorNormalPS(ObjectVSOut i, bool frontFace : SV_IsFrontFace) : SV_Target
{
    ClipBoxTest(i.m_world);
    ObjectSurface s = EvaluateSurface(i, frontFace);
    AlphaDither(s.m_colour.a, i.m_position);
#ifdef VIEWPORT_SHADING_MODE
    if (ViewportShadingMode == 1)
        return float4(s.m_normal * 0.5 + 0.5, 1);
#endif
    return float4(ShadeSurface(i, s), s.m_colour.a);
}

GBufferOutput GBufferPS(ObjectVSOut i, bool frontFace : SV_IsFrontFace)
{
    ClipBoxTest(i.m_world);
    ObjectSurface s = EvaluateSurface(i, frontFace);
    AlphaDither(s.m_colour.a, i.m_position);
    float3 faceNormal = normalize(cross(ddy(i.m_world), ddx(i.m_world)) + 1e-8);
    if (dot(faceNormal, s.m_normal) < 0.0)
        faceNormal = -faceNormal;
    GBufferOutput o;
    float3 albedo = s.m_colour.rgb;
#ifdef LINEAR_SPACE_LIGHTING
    albedo = pow(max(albedo, 0.0), 2.2);
#endif
    o.m_colour = EncodeGBufferColour(albedo, s.m_colour.a);
    o.m_normal = EncodeGBufferNormal(s.m_normal, (uint)MaterialIndex);
#ifdef USE_LIGHTING
    o.m_specular = EncodeGBufferSpecular(s.m_metallicness, s.m_roughness, s.m_specularity, true);
#else
    o.m_specular = EncodeGBufferSpecular(s.m_metallicness, s.m_roughness, s.m_specularity, false);
#endif
    o.m_bakedLight = EncodeGBufferBakedLight(s.m_emissive);
    o.m_faceNormal = EncodeGBufferFaceNormal(faceNormal);
#ifdef USE_UV_CAMERA
    o.m_motion = EncodeGBufferWorldPosition(i.m_world);
#else
    o.m_motion = EncodeGBufferMotion(ScreenMotion(i.m_current, i.m_previous));
#endif
    return o;
}

// Shadow maps keep the light's device depth and its square.
float4 ShadowPS(ObjectVSOut i) : SV_Target
{
    ClipBoxTest(i.m_world);
    float depth = i.m_current.z / i.m_current.w;
    return float4(depth, depth * depth, 0, 1);
}

// The picking target holds the pick address (low word, high word), then the object index and
// the material index. The target is a float one (R32G32_FLOAT in a render layer), so every
// word is written as the float of the same bits; the picking read-back takes the bits back.
float4 PickingPS(ObjectVSOut i) : SV_Target
{
    ClipBoxTest(i.m_world);
    return float4(asfloat((uint)PickingAddress.x), asfloat((uint)PickingAddress.y), asfloat((uint)ObjectIndex),
                  asfloat((uint)MaterialIndex));
}

// Depth only.
void DepthOnlyPS(ObjectVSOut i)
{
    ClipBoxTest(i.m_world);
}

// ---- lines and points ---------------------------------------------------------------------

struct LineVSOut
{
    float4 m_position : SV_Position;
    float4 m_colour : COLOR0;
};

float4 ProjectObjectPoint(uint corner, uint instance, out float4 colour)
{
    ObjectVertex v = FetchVertex(corner, instance);
    colour = MaterialColour * v.m_colour;
    float4 position = mul(float4(mul(float4(v.m_position, 1), ObjectWorld(instance)).xyz, 1), CurrentViewProjection());
    position.z -= ObjectLineZBias * position.w;
    return position;
}

LineVSOut LinesVS(uint corner : SV_VertexID, uint instance : SV_InstanceID)
{
    LineVSOut o;
    o.m_position = ProjectObjectPoint(corner, instance, o.m_colour);
    return o;
}

// Each segment (corners 2s and 2s + 1) becomes a quad of two triangles, six vertices
// (a-, b-, b+ and a-, b+, a+ with a, b its ends and +/- its sides), ObjectLineThickness
// wide in normalised device units.
LineVSOut LinesExpandedVS(uint vertex : SV_VertexID, uint instance : SV_InstanceID)
{
    const uint segment = vertex / 6;
    const uint k = vertex % 6;
    const uint end = (k == 1 || k == 2 || k == 4) ? 1 : 0;
    const float side = (k == 0 || k == 1 || k == 3) ? -1.0 : 1.0;
    float4 colour0, colour1;
    float4 a = ProjectObjectPoint(segment * 2, instance, colour0);
    float4 b = ProjectObjectPoint(segment * 2 + 1, instance, colour1);
    float2 direction = b.xy / max(abs(b.w), 1e-8) - a.xy / max(abs(a.w), 1e-8);
    direction = length(direction) > 1e-8 ? normalize(direction) : float2(1, 0);
    float2 offset = float2(-direction.y, direction.x) * ObjectLineThickness * 0.5 * side;
    LineVSOut o;
    o.m_position = end != 0 ? b : a;
    o.m_position.xy += offset * o.m_position.w;
    o.m_colour = end != 0 ? colour1 : colour0;
    return o;
}

float4 LinePS(LineVSOut i) : SV_Target
{
    return i.m_colour;
}

// ---- point generation (pass -24) ---------------------------------------------------------
// The view is the point grid's world-to-grid matrix and the projection keeps grid x and y
// and maps grid z (-1..1) to depth 0..1, so a vertex's clip position is its grid position.
// Each triangle goes, flattened along the axis its grid normal leans on most, to viewport 0
// (x), 1 (y) or 2 (z); every pixel it covers appends one surface point.

// A buffer with a hidden counter: each pixel takes a slot; the counter keeps counting past
// the capacity and the records that do not fit are dropped.
RWStructuredBuffer<PBGIPoint> RWVoxelPointBuffer : RWVOXELPOINTBUFFER;

// Nothing is tested, blended or culled: the target is only a surface to rasterise on.
BlendState GeneratePointsBlendState
{
    BlendEnable[0] = FALSE;
    RenderTargetWriteMask[0] = 0x00;
};
DepthStencilState GeneratePointsDepthState
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};
RasterizerState GeneratePointsRasterState
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct GeneratePointsGSOut
{
    float4 m_position : SV_Position;
    float3 m_grid : GRIDPOSITION;
    float3 m_world : WORLDPOSITION;
    float3 m_normal : NORMAL;
    float2 m_uv : TEXCOORD0;
    float2 m_diffuseUV : TEXCOORD1;
    float4 m_colour : COLOR0;
    uint m_viewport : SV_ViewportArrayIndex;
    // The slice of a layered target; 0 here. The point-shadow stage below emits this same
    // record: every geometry stage of one effect must emit one record type.
    uint m_slice : SV_RenderTargetArrayIndex;
};

float3 GridPosition(float4 clip)
{
    const float3 p = clip.xyz / clip.w;
    return float3(p.xy, p.z * 2.0 - 1.0);
}

// 0 x, 1 y, 2 z: x when |nx| > |ny| and |nz| <= |nx|, y when |nx| <= |ny| and |nz| <= |ny|.
uint GeneratePointsAxis(float3 n)
{
    const float3 a = abs(n);
    if (a.x > a.y && a.z <= a.x)
        return 0;
    if (a.x <= a.y && a.z <= a.y)
        return 1;
    return 2;
}

[maxvertexcount(3)]
void GeneratePointsGS(triangle ObjectVSOut input[3], inout TriangleStream<GeneratePointsGSOut> stream)
{
    float3 g[3];
    for (uint k = 0; k < 3; ++k)
        g[k] = GridPosition(input[k].m_current);
    const uint axis = GeneratePointsAxis(cross(g[1] - g[0], g[2] - g[0]));
    for (uint i = 0; i < 3; ++i) {
        GeneratePointsGSOut o;
        const float2 screen = axis == 0 ? g[i].yz : (axis == 1 ? g[i].xz : g[i].xy);
        o.m_position = float4(screen.x, -screen.y, 0.5, 1.0);
        o.m_grid = g[i];
        o.m_world = input[i].m_world;
        o.m_normal = input[i].m_normal;
        o.m_uv = input[i].m_uv;
        o.m_diffuseUV = input[i].m_diffuseUV;
        o.m_colour = input[i].m_colour;
        o.m_viewport = axis;
        o.m_slice = 0;
        stream.Append(o);
    }
    stream.RestartStrip();
}

// A point light's shadow map is one six-slice array drawn in one pass: every triangle goes
// to each face through that face's matrix, into the slice of the face.
[maxvertexcount(18)]
void PointShadowFacesGS(triangle ObjectVSOut input[3], inout TriangleStream<GeneratePointsGSOut> stream)
{
    for (uint face = 0; face < 6; ++face) {
        for (uint k = 0; k < 3; ++k) {
            GeneratePointsGSOut o;
            o.m_position = mul(float4(input[k].m_world, 1), PointShadowTransforms[face]);
            o.m_grid = float3(0, 0, 0);
            o.m_world = input[k].m_world;
            o.m_normal = input[k].m_normal;
            o.m_uv = input[k].m_uv;
            o.m_diffuseUV = input[k].m_diffuseUV;
            o.m_colour = input[k].m_colour;
            o.m_viewport = 0;
            o.m_slice = face;
            stream.Append(o);
        }
        stream.RestartStrip();
    }
}

// Point shadows keep the distance to the light, scaled by its attenuation range.
float4 PointShadowFacePS(GeneratePointsGSOut i) : SV_Target
{
    ClipBoxTest(i.m_world);
    float distance = length(i.m_world - PointShadowPositionAttenuation.xyz) * PointShadowPositionAttenuation.w;
    return float4(distance, distance * distance, 0, 1);
}

// The cube capture of a light probe (pass -27): every face of a six-slice target in one pass,
// through the point-shadow stage above; the surface is shaded as the colour pass shades it,
// seen from the capture point (POINTSHADOWPOSITIONATTENUATION).
float4 ColorNormalCubePS(GeneratePointsGSOut i, bool frontFace : SV_IsFrontFace) : SV_Target
{
    ClipBoxTest(i.m_world);
    ObjectVSOut v;
    v.m_position = i.m_position;
    v.m_world = i.m_world;
    v.m_normal = i.m_normal;
    v.m_uv = i.m_uv;
    v.m_diffuseUV = i.m_diffuseUV;
    v.m_colour = i.m_colour;
    v.m_current = i.m_position;
    v.m_previous = i.m_position;
    ObjectSurface s = EvaluateSurface(v, frontFace);
    AlphaDither(s.m_colour.a, i.m_position);
#ifdef USE_LIGHTING
    ForwardSurface f;
    f.m_position = i.m_world;
    f.m_normal = s.m_normal;
    f.m_viewVector = normalize(PointShadowPositionAttenuation.xyz - i.m_world + 1e-8);
    f.m_albedo = s.m_colour.rgb;
    f.m_specular = s.m_specular;
    f.m_roughness = s.m_roughness;
    f.m_objectIndex = (uint)ObjectIndex;
    return float4(ForwardLightSurface(f) + s.m_emissive, s.m_colour.a);
#else
    return float4(s.m_colour.rgb + s.m_emissive, s.m_colour.a);
#endif
}

uint PackPointUnorm10(float3 v)
{
    const uint3 q = (uint3)(saturate(v) * 1023.0);
    return q.x | (q.y << 10) | (q.z << 20);
}

uint PackPointCoordinate(float p) { return (uint)(saturate(p * 0.5 + 0.5) * 65535.0); }

void GeneratePointsPS(GeneratePointsGSOut i)
{
    if (any(abs(i.m_grid) >= 1.0))
        return;
    ObjectVSOut v;
    v.m_position = i.m_position;
    v.m_world = i.m_world;
    v.m_normal = i.m_normal;
    v.m_uv = i.m_uv;
    v.m_diffuseUV = i.m_diffuseUV;
    v.m_colour = i.m_colour;
    v.m_current = float4(i.m_grid, 1.0);
    v.m_previous = v.m_current;
    ObjectSurface s = EvaluateSurface(v, true);
    PBGIPoint p;
    p.m_position[0] = PackPointCoordinate(i.m_grid.x) | (PackPointCoordinate(i.m_grid.y) << 16);
    p.m_position[1] = PackPointCoordinate(i.m_grid.z) | (((uint)MaterialIndex & 0xFFu) << 16) |
                      (((uint)ObjectIndex & 0xFFu) << 24);
    p.m_colour = PackPointUnorm10(s.m_colour.rgb);
    p.m_normal = PackPointUnorm10(normalize(i.m_normal + 1e-8) * 0.5 + 0.5);
    const uint slot = RWVoxelPointBuffer.IncrementCounter();
    uint capacity, stride;
    RWVoxelPointBuffer.GetDimensions(capacity, stride);
    if (slot < capacity)
        RWVoxelPointBuffer[slot] = p;
}

// ---- voxel cone geometry (pass -26) -----------------------------------------------------
// The same flattening as point generation (the view maps the voxel grid's box to -1..1, each
// triangle goes to the viewport of its dominant axis), but every covered pixel marks its
// voxel in the two R32_UINT volumes with image atomics: the colour volume
// ("RWVOXELTARGETBUFFER") keeps the brightest surface colour by atomic maximum, the voxel
// volume ("RWVOXELNORMALTARGETBUFFER") collects RENDERED_VOXEL_OCCUPIED and the faces the
// surface's normal turns to by atomic OR.

[[spv::format_r32ui]] RWTexture3D<uint> RWVoxelColourTarget : RWVOXELTARGETBUFFER;
[[spv::format_r32ui]] RWTexture3D<uint> RWVoxelTarget : RWVOXELNORMALTARGETBUFFER;
float3 VoxelTargetResolution : VOXELTARGETRESOLUTION = float3(64.0, 64.0, 64.0);

void RenderVoxelConeGeometryPS(GeneratePointsGSOut i)
{
    if (any(abs(i.m_grid) >= 1.0))
        return;
    const int3 voxel = int3(min(floor((i.m_grid * 0.5 + 0.5) * VoxelTargetResolution), VoxelTargetResolution - 1.0));
    ObjectVSOut v;
    v.m_position = i.m_position;
    v.m_world = i.m_world;
    v.m_normal = i.m_normal;
    v.m_uv = i.m_uv;
    v.m_diffuseUV = i.m_diffuseUV;
    v.m_colour = i.m_colour;
    v.m_current = float4(i.m_grid, 1.0);
    v.m_previous = v.m_current;
    ObjectSurface s = EvaluateSurface(v, true);
    uint previous;
    InterlockedMax(RWVoxelColourTarget[voxel], PackRenderedVoxelColour(s.m_colour.rgb), previous);
    InterlockedOr(RWVoxelTarget[voxel], RENDERED_VOXEL_OCCUPIED | RenderedVoxelFaceBits(i.m_normal), previous);
}

#ifdef TESSELLATION_ENABLED
#define SET_GENERATE_POINTS_STAGES                                    \
    SetVertexShader(CompileShader(vs_5_0, TessellationVS()));         \
    SetHullShader(CompileShader(hs_5_0, ObjectHS()));                 \
    SetDomainShader(CompileShader(ds_5_0, ObjectDS()));               \
    SetGeometryShader(CompileShader(gs_5_0, GeneratePointsGS()))
#else
#define SET_GENERATE_POINTS_STAGES                                    \
    SetVertexShader(CompileShader(vs_5_0, ObjectVS()));               \
    SetHullShader(NULL);                                              \
    SetDomainShader(NULL);                                            \
    SetGeometryShader(CompileShader(gs_5_0, GeneratePointsGS()))
#endif

// ---- techniques ---------------------------------------------------------------------------

#define OBJECT_PASS(pixelShader, blend, depth)                                  \
    pass P0                                                                     \
    {                                                                           \
        SET_OBJECT_GEOMETRY_STAGES;                                             \
        SetPixelShader(CompileShader(ps_5_0, pixelShader()));                  \
        SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF);                   \
        SetDepthStencilState(depth, 0);                                         \
        SetRasterizerState(CurrentRasterState);                                 \
    }

// Passes whose subsystems are not here yet draw the geometry and write nothing.
#define OBJECT_EMPTY_TECHNIQUE(name) technique11 name { OBJECT_PASS(DepthOnlyPS, CurrentBlendState, DepthTestOnly) }

technique11 ColorNormal { OBJECT_PASS(ColorNormalPS, CurrentBlendState, DepthWrite) }
technique11 Alpha { OBJECT_PASS(ColorNormalPS, AlphaBlendState, DepthTestOnly) }
technique11 Shadow { OBJECT_PASS(ShadowPS, CurrentBlendState, DepthWrite) }
technique11 DeferredGBufferPass { OBJECT_PASS(GBufferPS, CurrentBlendState, DepthWrite) }
technique11 PointShadow
{
    pass P0
    {
        SET_OBJECT_GEOMETRY_STAGES;
        SetGeometryShader(CompileShader(gs_5_0, PointShadowFacesGS()));
        SetPixelShader(CompileShader(ps_5_0, PointShadowFacePS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(CurrentRasterState);
    }
}
technique11 ForwardZPrePass { OBJECT_PASS(DepthOnlyPS, CurrentBlendState, DepthWrite) }
technique11 DeferredZPrePass { OBJECT_PASS(DepthOnlyPS, CurrentBlendState, DepthWrite) }
technique11 PickingMain { OBJECT_PASS(PickingPS, PickingBlendState, DepthWrite) }
technique11 ColorNormalCube
{
    pass P0
    {
        SET_OBJECT_GEOMETRY_STAGES;
        SetGeometryShader(CompileShader(gs_5_0, PointShadowFacesGS()));
        SetPixelShader(CompileShader(ps_5_0, ColorNormalCubePS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(CurrentRasterState);
    }
}
technique11 RenderGeneratePoints
{
    pass P0
    {
        SET_GENERATE_POINTS_STAGES;
        SetPixelShader(CompileShader(ps_5_0, GeneratePointsPS()));
        SetBlendState(GeneratePointsBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(GeneratePointsDepthState, 0);
        SetRasterizerState(GeneratePointsRasterState);
    }
}

technique11 RenderVoxelConeGeometry
{
    pass P0
    {
        SET_GENERATE_POINTS_STAGES;
        SetPixelShader(CompileShader(ps_5_0, RenderVoxelConeGeometryPS()));
        SetBlendState(GeneratePointsBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(GeneratePointsDepthState, 0);
        SetRasterizerState(GeneratePointsRasterState);
    }
}

OBJECT_EMPTY_TECHNIQUE(OpacityShadow)
OBJECT_EMPTY_TECHNIQUE(RenderPixelCountsPass)
OBJECT_EMPTY_TECHNIQUE(RenderPixelSamplesPass)
OBJECT_EMPTY_TECHNIQUE(RenderNormalDepthSamplesPass)
OBJECT_EMPTY_TECHNIQUE(CopyTriangleOctreeGeometry)
OBJECT_EMPTY_TECHNIQUE(RenderVoxelGeometry)
OBJECT_EMPTY_TECHNIQUE(RenderVoxelGeometryWireframe)
OBJECT_EMPTY_TECHNIQUE(DeepOpaqueShadow)
OBJECT_EMPTY_TECHNIQUE(AlphaOIT)
OBJECT_EMPTY_TECHNIQUE(RayShadow)
OBJECT_EMPTY_TECHNIQUE(RayPointShadow)
OBJECT_EMPTY_TECHNIQUE(ShadeBuffer)
OBJECT_EMPTY_TECHNIQUE(ShadeAlphaBuffer)

#define LINE_PASS(vertexShader)                                                 \
    pass P0                                                                     \
    {                                                                           \
        SetVertexShader(CompileShader(vs_5_0, vertexShader()));                \
        SetHullShader(NULL);                                                    \
        SetDomainShader(NULL);                                                  \
        SetGeometryShader(NULL);                                                \
        SetPixelShader(CompileShader(ps_5_0, LinePS()));                        \
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);       \
        SetDepthStencilState(DepthWrite, 0);                                    \
        SetRasterizerState(CurrentRasterState);                                 \
    }

technique11 LinesDefault { LINE_PASS(LinesVS) }
technique11 LinesExpandedDefault { LINE_PASS(LinesExpandedVS) }
technique11 PointsDefault { LINE_PASS(LinesVS) }
