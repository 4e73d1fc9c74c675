#pragma once
// Turns a planar region bounded by one or more closed outlines into a triangle list
// (non-zero winding rule, so overlapping and self-crossing outlines fill every covered
// part and an outline running against its surrounding one cuts a hole). Vertices are
// the input points in order, followed by the points created where outlines cross.
// Every triangle has non-negative signed area in the x-y plane (counter-clockwise with
// y pointing up).
//
// Driven by the GLU polygon tessellator, which needs no GL context. One object must
// not be used by two threads at once.

#include "Core/Math/Vector.h"
#include "Core/System/DynamicArray.h"

#include <cstdint>

namespace Orvane::Core {

class RegionTessellator {
public:
    struct Triangle {
        uint32_t m_indices[3];
    };

    // A closed outline: consecutive points, closed implicitly.
    struct Outline {
        const Vector2* m_points;
        uint32_t m_count;
    };

    RegionTessellator() = default;
    ~RegionTessellator() = default;
    RegionTessellator(const RegionTessellator&) = delete;
    RegionTessellator& operator=(const RegionTessellator&) = delete;

    // Replaces the vertices and triangles with the tessellation of the region.
    // Degenerate input simply yields fewer or no triangles.
    void Tessellate(const Outline* outlines, uint32_t count);
    void Tessellate(const Vector2* points, uint32_t count);

    const DynamicArray<Triangle>& GetTriangles() const { return m_triangles; }
    const DynamicArray<Vector2>& GetVertices() const { return m_vertices; }

    // Tessellator callbacks (the polygon data is this object).
    static void OnBegin(unsigned int type, void* tessellator);
    static void OnVertex(void* vertexData, void* tessellator);
    static void OnCombine(double coordinates[3], void* sourceData[4], float weights[4], void** outData,
                          void* tessellator);
    static void OnEnd(void* tessellator);

    // Appends one triangle, turned counter-clockwise when needed; a triangle with two
    // equal indices is dropped.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);

private:
    DynamicArray<Triangle> m_triangles;
    DynamicArray<Vector2> m_vertices;
    DynamicArray<int32_t> m_tessellatedIndices; // the primitive being emitted
    unsigned int m_primitiveType = 0;            // GL_TRIANGLES, _STRIP or _FAN
};

} // namespace Orvane::Core
