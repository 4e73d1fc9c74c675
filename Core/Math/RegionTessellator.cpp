#include "Core/Math/RegionTessellator.h"

#include "Core/System/Log.h"

#include <GL/glu.h>

#include <cstdint>
#include <vector>

namespace Orvane::Core {

namespace {

constexpr const char* kModule = "System\\RegionTessellator";

// Vertex indices travel through the tessellator as its per-vertex data pointers.
void* IndexToData(uint32_t index)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(index));
}

int32_t DataToIndex(void* data)
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(data));
}

RegionTessellator* Caller(void* tessellator)
{
    return static_cast<RegionTessellator*>(tessellator);
}

} // namespace

void RegionTessellator::Tessellate(const Vector2* points, uint32_t count)
{
    const Outline outline{points, count};
    Tessellate(&outline, 1);
}

void RegionTessellator::Tessellate(const Outline* outlines, uint32_t count)
{
    m_triangles.Clear();
    m_vertices.Clear();
    m_tessellatedIndices.Clear();
    m_primitiveType = 0;

    // The coordinates handed to the tessellator stay alive until the polygon ends.
    uint32_t total = 0;
    for (uint32_t o = 0; o < count; ++o)
        total += outlines[o].m_count;
    std::vector<GLdouble> coordinates(static_cast<std::size_t>(total) * 3);

    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&OnBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&OnEnd));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessProperty(tess, GLU_TESS_TOLERANCE, 0.0);
    gluTessNormal(tess, 0.0, 0.0, 1.0);

    gluTessBeginPolygon(tess, this);
    GLdouble* xyz = coordinates.data();
    for (uint32_t o = 0; o < count; ++o) {
        gluTessBeginContour(tess);
        for (uint32_t i = 0; i < outlines[o].m_count; ++i, xyz += 3) {
            const Vector2& p = outlines[o].m_points[i];
            const uint32_t index = m_vertices.GetCount();
            m_vertices.PushBack(p);
            xyz[0] = p.x;
            xyz[1] = p.y;
            xyz[2] = 0.0;
            gluTessVertex(tess, xyz, IndexToData(index));
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
}

void RegionTessellator::OnBegin(unsigned int type, void* tessellator)
{
    Caller(tessellator)->m_primitiveType = type;
}

void RegionTessellator::OnVertex(void* vertexData, void* tessellator)
{
    Caller(tessellator)->m_tessellatedIndices.PushBack(DataToIndex(vertexData));
}

void RegionTessellator::OnCombine(double coordinates[3], void* /*sourceData*/[4], float /*weights*/[4],
                                  void** outData, void* tessellator)
{
    RegionTessellator* caller = Caller(tessellator);
    const uint32_t index = caller->m_vertices.GetCount();
    caller->m_vertices.PushBack(
        Vector2(static_cast<float>(coordinates[0]), static_cast<float>(coordinates[1])));
    *outData = IndexToData(index);
}

void RegionTessellator::OnEnd(void* tessellator)
{
    RegionTessellator* caller = Caller(tessellator);
    const DynamicArray<int32_t>& indices = caller->m_tessellatedIndices;
    const uint32_t n = indices.GetCount();
    const auto I = [&indices](uint32_t k) { return static_cast<uint32_t>(*indices.At(k)); };
    switch (caller->m_primitiveType) {
    case GL_TRIANGLES:
        if (n % 3 != 0)
            ORV_LOG_AT(2, kModule, __LINE__, "(caller->m_tessellatedIndices.size() % 3) == 0");
        // A trailing incomplete triangle is dropped rather than read past the list.
        for (uint32_t k = 0; k + 2 < n; k += 3)
            caller->AddTriangle(I(k), I(k + 1), I(k + 2));
        break;
    case GL_TRIANGLE_STRIP:
        for (uint32_t j = 0; j + 2 < n; ++j) {
            if (j % 2 == 0)
                caller->AddTriangle(I(j), I(j + 1), I(j + 2));
            else
                caller->AddTriangle(I(j), I(j + 2), I(j + 1));
        }
        break;
    case GL_TRIANGLE_FAN:
        for (uint32_t i = 2; i < n; ++i)
            caller->AddTriangle(I(0), I(i - 1), I(i));
        break;
    default:
        ORV_LOG_AT(2, kModule, __LINE__, "0");
        break;
    }
    caller->m_tessellatedIndices.Clear();
}

void RegionTessellator::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    if (a == b || b == c || a == c)
        return;
    // Indices come from this object's own vertex list; anything else is dropped.
    const uint32_t count = m_vertices.GetCount();
    if (a >= count || b >= count || c >= count)
        return;
    const Vector2& A = *m_vertices.At(a);
    const Vector2& B = *m_vertices.At(b);
    const Vector2& C = *m_vertices.At(c);
    const float cross = (C.y - A.y) * (B.x - A.x) - (C.x - A.x) * (B.y - A.y);
    Triangle t;
    if (cross < 0.0f)
        t = {{c, b, a}};
    else
        t = {{a, b, c}};
    m_triangles.PushBack(t);
}

} // namespace Orvane::Core
