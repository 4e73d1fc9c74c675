// Built-in header: triangle-octree record definitions shared by the capture of scene
// triangles and the searches that read them. Records keep layouts where HLSL and std430
// agree: float4 rows and scalars.
#ifndef TRIANGLEOCTREEDEFS_H
#define TRIANGLEOCTREEDEFS_H

#define TRIANGLE_OCTREE_MAX_DEPTH 8
#define TRIANGLE_OCTREE_EMPTY 0xFFFFFFFF

// One captured triangle, 64 bytes: three world positions with the material index in the
// first row's w, the object index in the second's, the triangle's index in the third's, and
// the face normal.
struct OctreeTriangle
{
    float4 m_position0; // xyz, w material index (as uint bits)
    float4 m_position1; // xyz, w object index (as uint bits)
    float4 m_position2; // xyz, w triangle index (as uint bits)
    float4 m_normal;    // xyz face normal, w area
};

// One octree node, 16 bytes: first child (or TRIANGLE_OCTREE_EMPTY), first triangle of its
// list and the list's length, and the node's depth.
struct OctreeNode
{
    uint m_firstChild;
    uint m_firstTriangle;
    uint m_triangleCount;
    uint m_depth;
};

OctreeTriangle MakeOctreeTriangle(float3 p0, float3 p1, float3 p2, uint materialIndex, uint objectIndex,
                                  uint triangleIndex)
{
    OctreeTriangle t;
    t.m_position0 = float4(p0, asfloat(materialIndex));
    t.m_position1 = float4(p1, asfloat(objectIndex));
    t.m_position2 = float4(p2, asfloat(triangleIndex));
    float3 c = cross(p1 - p0, p2 - p0);
    float len = length(c);
    t.m_normal = float4(len > 0.0 ? c / len : float3(0, 0, 0), len * 0.5);
    return t;
}

uint OctreeTriangleMaterial(OctreeTriangle t) { return asuint(t.m_position0.w); }
uint OctreeTriangleObject(OctreeTriangle t) { return asuint(t.m_position1.w); }

#endif // TRIANGLEOCTREEDEFS_H
