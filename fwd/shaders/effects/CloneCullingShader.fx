// Instance frustum culling: one thread per source instance (64 per group) tests the
// instance's bounds against the view frustums and the render layer's cull box and clip
// plane, and appends each survivor with all its per-instance data to the destination
// buffers. The slot comes from the destination transform buffer's counter, which the
// engine then copies into the destination count buffer. Matrices multiply row vectors
// from the left; an instance is placed as the draw places it: instance transform, then the
// object's world matrix (the clone transform is taken for completeness; the draw does not
// apply it to the instances, so neither does the test). Buffer matrices are read as the
// shaders that write them store them.

float3 BoundsMin : BOUNDSMIN;
float3 BoundsMax : BOUNDSMAX;
float4x4 ObjectWorld : OBJECTWORLD;
float4x4 CloneTransform : CLONETRANSFORM;
float4x4 CullingTransform0 : CULLINGTRANSFORM0;
float4x4 CullingTransform1 : CULLINGTRANSFORM1;
float3 RenderLayerCullBoundsMin : RENDERLAYERCULLBOUNDSMIN;
float3 RenderLayerCullBoundsMax : RENDERLAYERCULLBOUNDSMAX;
float4 RenderLayerCullClipPlane : RENDERLAYERCULLCLIPPLANE;
float RenderLayerCullClipPlaneDir : RENDERLAYERCULLCLIPPLANEDIR;
int UseRenderLayerCullBounds : USERENDERLAYERCULLBOUNDS;
int UseRenderLayerCullClipPlane : USERENDERLAYERCULLCLIPPLANE;
int RenderLayerCullDir : RENDERLAYERCULLDIR;
float CullingInflate : CULLINGINFLATE;
// Whether the optional colour and previous-transform buffers are bound.
int UseCloneColours : USECLONECOLOURS;
int UseClonePreviousTransforms : USECLONEPREVIOUSTRANSFORMS;

StructuredBuffer<float4x4> SrcCloneTransformBuffer : SRCCLONETRANSFORMBUFFER;
StructuredBuffer<float4x4> SrcClonePreviousTransformBuffer : SRCCLONEPREVIOUSTRANSFORMBUFFER;
StructuredBuffer<float4x4> SrcCloneInvTransposeTransformBuffer : SRCCLONEINVTRANSPOSETRANSFORMBUFFER;
StructuredBuffer<float4> SrcCloneColourBuffer : SRCCLONECOLOURBUFFER;
StructuredBuffer<float4> SrcCloneUVBuffer : SRCCLONEUVBUFFER;
StructuredBuffer<uint> SrcCloneCountBuffer : SRCCLONECOUNTBUFFER;

RWStructuredBuffer<float4x4> RWCloneTransformBuffer : RWCLONETRANSFORMBUFFER0;
RWStructuredBuffer<float4x4> RWCloneInvTransposeTransformBuffer : RWCLONEINVTRANSPOSETRANSFORMBUFFER0;
RWStructuredBuffer<float4> RWCloneColourBuffer : RWCLONECOLOURBUFFER0;
RWStructuredBuffer<float4> RWCloneUVBuffer : RWCLONEUVBUFFER0;
RWStructuredBuffer<float4x4> RWClonePreviousTransformBuffer : RWCLONEPREVIOUSTRANSFORMBUFFER0;

float3 BoxCorner(float3 lo, float3 hi, uint i)
{
    return float3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
}

// True when some part of the world box can lie inside the frustum of the matrix: no clip
// plane has all eight corners outside it.
bool BoxInFrustum(float3 lo, float3 hi, float4x4 m)
{
    uint outside[6] = {0, 0, 0, 0, 0, 0};
    for (uint i = 0; i < 8; ++i) {
        float4 c = mul(float4(BoxCorner(lo, hi, i), 1.0), m);
        outside[0] += c.x < -c.w ? 1 : 0;
        outside[1] += c.x > c.w ? 1 : 0;
        outside[2] += c.y < -c.w ? 1 : 0;
        outside[3] += c.y > c.w ? 1 : 0;
        outside[4] += c.z < 0.0 ? 1 : 0;
        outside[5] += c.z > c.w ? 1 : 0;
    }
    for (uint p = 0; p < 6; ++p)
        if (outside[p] == 8)
            return false;
    return true;
}

// The render layer's box and plane: the box must overlap the cull box; with direction -1
// every corner lies behind the plane, with +1 at least one lies in front of it.
bool PassesRenderLayer(float3 lo, float3 hi)
{
    if (UseRenderLayerCullBounds != 0) {
        if (any(hi < RenderLayerCullBoundsMin) || any(lo > RenderLayerCullBoundsMax))
            return false;
    }
    if (UseRenderLayerCullClipPlane != 0) {
        uint inFront = 0;
        for (uint i = 0; i < 8; ++i)
            inFront += dot(RenderLayerCullClipPlane.xyz, BoxCorner(lo, hi, i)) - RenderLayerCullClipPlane.w > 0.0 ? 1 : 0;
        if (RenderLayerCullClipPlaneDir < 0.0 ? inFront != 0 : inFront == 0)
            return false;
    }
    return true;
}

[numthreads(64, 1, 1)]
void CullClonesSingleFrustumCS(uint3 id : SV_DispatchThreadID)
{
    uint count = SrcCloneCountBuffer[0];
    if (id.x >= count)
        return;
    float4x4 instance = SrcCloneTransformBuffer[id.x];
    float4x4 world = mul(instance, ObjectWorld);

    // The world box of the transformed local bounds, grown by the camera's inflation.
    float3 lo = float3(3.4e38, 3.4e38, 3.4e38);
    float3 hi = -lo;
    for (uint i = 0; i < 8; ++i) {
        float3 p = mul(float4(BoxCorner(BoundsMin, BoundsMax, i), 1.0), world).xyz;
        lo = min(lo, p);
        hi = max(hi, p);
    }
    lo -= CullingInflate;
    hi += CullingInflate;

    if (!BoxInFrustum(lo, hi, CullingTransform0) && !BoxInFrustum(lo, hi, CullingTransform1))
        return;
    if (UseRenderLayerCullBounds != 0 || UseRenderLayerCullClipPlane != 0) {
        // Direction 0: the entry selects what goes to another layer; this one keeps the rest.
        bool inLayer = PassesRenderLayer(lo, hi);
        if (inLayer != (RenderLayerCullDir != 0))
            return;
    }

    uint slot = RWCloneTransformBuffer.IncrementCounter();
    RWCloneTransformBuffer[slot] = instance;
    RWCloneInvTransposeTransformBuffer[slot] = SrcCloneInvTransposeTransformBuffer[id.x];
    RWCloneUVBuffer[slot] = SrcCloneUVBuffer[id.x];
    if (UseCloneColours != 0)
        RWCloneColourBuffer[slot] = SrcCloneColourBuffer[id.x];
    if (UseClonePreviousTransforms != 0)
        RWClonePreviousTransformBuffer[slot] = SrcClonePreviousTransformBuffer[id.x];
}

technique11 CullClonesSingleFrustum
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, CullClonesSingleFrustumCS()));
    }
}
