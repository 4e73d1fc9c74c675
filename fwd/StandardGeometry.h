#pragma once
// The renderer's standard meshes as new geometries (one reference for the caller): the unit
// quad, the full-screen triangle, a single point, stacks of quads, box, sphere, cylinder,
// disc, subdivided plane and cone, and the line meshes of the gizmos. Each call builds a new
// geometry; the vertex order, index order, formats, encodings and bounds are what the
// effects drawing these meshes rely on. A segment, ring or point count of 0 gives an empty
// geometry (no streams, no primitives) with a warning. The render device must exist.
#include <cstdint>

namespace Orvane::Core {
struct Vector2;
struct Vector3;
} // namespace Orvane::Core

namespace Orvane::Fwd {

class BaseGeometry;

BaseGeometry* CreateQuadGeometry(bool normals, bool tangents, bool colours);
BaseGeometry* CreateFullScreenTriangle();
BaseGeometry* CreateSinglePointGeometry();
BaseGeometry* CreateQuadBatchGeometry(uint32_t count);
BaseGeometry* CreateBoxGeometry(bool faceted, bool normals, bool tangents, float sizeX, float sizeY, float sizeZ);
BaseGeometry* CreateSphereGeometry(uint32_t segments, uint32_t rings, bool normalsAndTangents, float radius);
// Axis 2 runs the cylinder along z; any other value along y.
BaseGeometry* CreateCylinderGeometry(uint32_t segments, bool caps, bool normals, float bottomRadius, float topRadius,
                                     int32_t axis, float halfHeight);
BaseGeometry* CreateDiscGeometry(uint32_t segments, float radius);
// Plane 2 is the XY plane; any other value the XZ plane.
BaseGeometry* CreateGridPlaneGeometry(uint32_t columns, uint32_t rows, int32_t plane, float halfWidth,
                                      float halfDepth);
BaseGeometry* CreateConeGeometry();
BaseGeometry* CreateBoxLinesGeometry();
BaseGeometry* CreateArrowLinesGeometry();
BaseGeometry* CreateCircleLinesGeometry(uint32_t points);
BaseGeometry* CreateCylinderLinesGeometry(uint32_t points);
BaseGeometry* CreateSphereLinesGeometry(uint32_t segments, uint32_t circles);
BaseGeometry* CreateConeLinesGeometry();
BaseGeometry* CreateGridLinesGeometry(uint32_t columns, uint32_t rows, int32_t plane);
BaseGeometry* CreatePyramidLinesGeometry();

// Zeroes the normals, adds the unit normal of every triangle to its three vertices, then
// normalises every vertex normal.
void ComputeVertexNormals(const Core::Vector3* positions, Core::Vector3* normals, const uint32_t* triangles,
                          uint32_t vertexCount, uint32_t triangleCount);
// Box-projection texture coordinates of one triangle's three vertices.
void ComputeBoxProjectedUVs(Core::Vector2* uvs, const Core::Vector3* positions);

} // namespace Orvane::Fwd
