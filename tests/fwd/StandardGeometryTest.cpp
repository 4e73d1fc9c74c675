// The standard meshes: counts, streams, bounds, vertex and index contents, winding, encoded
// normals and tangents, the empty results of zero counts, and the full-screen triangle drawn.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/RenderContext.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace StandardGeometryTests {

using Orvane::Core::Vector3;
using Orvane::Fwd::BaseGeometry;

struct StreamRow {
    const char* semantic;
    uint32_t index;
    uint32_t format;
    uint32_t stride;
};

struct FactoryRow {
    const char* name;
    std::function<BaseGeometry*()> make;
    uint32_t vertices;
    uint32_t primitives;
    uint32_t indices; // 0: no index buffer
    uint32_t topology;
    std::vector<StreamRow> streams;
    float boundsMin[3];
    float boundsMax[3];
};

constexpr StreamRow kPos{"POSITION", 0, 6, 12};
constexpr StreamRow kUV0{"TEXCOORD", 0, 16, 8};
constexpr StreamRow kUV4{"TEXCOORD", 4, 16, 8};
constexpr StreamRow kNormal{"NORMAL", 0, 6, 12};
constexpr StreamRow kTangent{"TANGENT", 0, 2, 16};
constexpr StreamRow kColour{"COLOR", 0, 28, 4};

std::vector<float> Floats(const BaseGeometry& g, uint32_t stream)
{
    const auto& s = g.m_streams[stream];
    const size_t count = static_cast<size_t>(g.m_vertexCount) * s.m_stride / 4;
    std::vector<float> out(count);
    std::memcpy(out.data(), s.m_buffer->GetData(), count * 4);
    return out;
}

std::vector<Vector3> Vectors(const BaseGeometry& g, uint32_t stream)
{
    const std::vector<float> f = Floats(g, stream);
    std::vector<Vector3> out;
    for (size_t i = 0; i + 2 < f.size(); i += 3)
        out.emplace_back(f[i], f[i + 1], f[i + 2]);
    return out;
}

std::vector<uint32_t> Indices(const BaseGeometry& g)
{
    const uint32_t count = g.GetIndicesPerPrimitive() * g.m_primitiveCount;
    std::vector<uint32_t> out(count);
    std::memcpy(out.data(), g.m_indexBuffer->GetData(), count * 4);
    return out;
}

// The front directions of every triangle, normalised.
std::vector<Vector3> Fronts(const BaseGeometry& g)
{
    const std::vector<Vector3> p = Vectors(g, 0);
    const std::vector<uint32_t> idx = Indices(g);
    std::vector<Vector3> out;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        Vector3 n = Orvane::Core::Cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
        n.Normalise();
        out.push_back(n);
    }
    return out;
}

class StandardGeometryTest : public Orvane::Test::FwdGpuTest {};

} // namespace StandardGeometryTests

namespace StandardGeometryTests {

TEST_F(StandardGeometryTest, EveryFactoryFillsCountsStreamsTopologyAndBounds)
{
    namespace F = Orvane::Fwd;
    const std::vector<FactoryRow> rows = {
        {"quad", [] { return F::CreateQuadGeometry(false, false, false); }, 4, 2, 6, 4, {kPos, kUV0, kUV4},
         {-1, -1, -1}, {1, 1, 1}},
        {"quad nt c", [] { return F::CreateQuadGeometry(true, true, true); }, 4, 2, 6, 4,
         {kPos, kUV0, kUV4, kNormal, kTangent, kColour}, {-1, -1, -1}, {1, 1, 1}},
        {"quad t only", [] { return F::CreateQuadGeometry(false, true, false); }, 4, 2, 6, 4, {kPos, kUV0, kUV4},
         {-1, -1, -1}, {1, 1, 1}},
        {"full-screen triangle", [] { return F::CreateFullScreenTriangle(); }, 3, 1, 0, 4, {kPos, kUV0},
         {-1, -1, -1}, {1, 1, 1}},
        {"single point", [] { return F::CreateSinglePointGeometry(); }, 1, 1, 0, 1, {{"TEXCOORD", 0, 41, 4}},
         {-1, -1, -1}, {1, 1, 1}},
        {"quad batch 3", [] { return F::CreateQuadBatchGeometry(3); }, 12, 6, 18, 4,
         {kPos, {"TEXCOORD", 0, 6, 12}}, {-1, -1, -1}, {1, 1, 1}},
        {"box", [] { return F::CreateBoxGeometry(false, false, false, 2, 3, 4); }, 8, 12, 36, 4, {kPos, kColour},
         {-2, -3, -4}, {2, 3, 4}},
        {"box n", [] { return F::CreateBoxGeometry(false, true, true, 1, 1, 1); }, 8, 12, 36, 4,
         {kPos, kNormal, kColour}, {-1, -1, -1}, {1, 1, 1}},
        {"box faceted nt", [] { return F::CreateBoxGeometry(true, true, true, 2, 3, 4); }, 24, 12, 36, 4,
         {kPos, kNormal, kUV0, kUV4, kTangent, kColour}, {-2, -3, -4}, {2, 3, 4}},
        {"box faceted t", [] { return F::CreateBoxGeometry(true, false, true, 1, 1, 1); }, 24, 12, 36, 4,
         {kPos, kColour}, {-1, -1, -1}, {1, 1, 1}},
        {"sphere", [] { return F::CreateSphereGeometry(4, 2, false, 2); }, 15, 16, 48, 4,
         {kPos, kUV0, kUV4, kColour}, {-2, -2, -2}, {2, 2, 2}},
        {"sphere nt", [] { return F::CreateSphereGeometry(4, 2, true, 1); }, 15, 16, 48, 4,
         {kPos, kNormal, kUV0, kUV4, kTangent, kColour}, {-1, -1, -1}, {1, 1, 1}},
        {"cylinder", [] { return F::CreateCylinderGeometry(4, false, false, 1, 0.5f, 1, 2); }, 8, 8, 24, 4,
         {kPos, kUV0, kUV4, kColour}, {-1, -2, -1}, {1, 2, 1}},
        {"cylinder caps n z", [] { return F::CreateCylinderGeometry(4, true, true, 1, 1, 2, 3); }, 10, 16, 48, 4,
         {kPos, kNormal, kUV0, kUV4, kColour}, {-1, -1, -3}, {1, 1, 3}},
        {"disc", [] { return F::CreateDiscGeometry(8, 2); }, 9, 8, 24, 4, {kPos, kNormal, kUV0, kUV4, kColour},
         {-2, -2, -0.001f}, {2, 2, 0.001f}},
        {"grid plane 1", [] { return F::CreateGridPlaneGeometry(2, 3, 1, 4, 5); }, 12, 12, 36, 4,
         {kPos, kNormal, kUV0, kUV4, kTangent, kColour}, {-4, -0.001f, -5}, {4, 0.001f, 5}},
        {"grid plane 2", [] { return F::CreateGridPlaneGeometry(1, 1, 2, 4, 5); }, 4, 2, 6, 4,
         {kPos, kNormal, kUV0, kUV4, kTangent, kColour}, {-4, -5, -0.001f}, {4, 5, 0.001f}},
        {"grid plane 7", [] { return F::CreateGridPlaneGeometry(1, 1, 7, 4, 5); }, 4, 2, 6, 4,
         {kPos, kNormal, kUV0, kUV4, kTangent, kColour}, {-4, -0.001f, -5}, {4, 0.001f, 5}},
        {"cone", [] { return F::CreateConeGeometry(); }, 18, 32, 96, 4, {kPos}, {-1, -1, 0}, {1, 1, 1}},
        {"box lines", [] { return F::CreateBoxLinesGeometry(); }, 8, 12, 24, 2, {kPos}, {-1, -1, -1}, {1, 1, 1}},
        {"arrow lines", [] { return F::CreateArrowLinesGeometry(); }, 9, 16, 32, 2, {kPos}, {-1, -1, -1},
         {1, 1, 1}},
        {"circle lines", [] { return F::CreateCircleLinesGeometry(12); }, 12, 12, 24, 2, {kPos}, {-1, -1, -1},
         {1, 1, 1}},
        {"cylinder lines", [] { return F::CreateCylinderLinesGeometry(8); }, 16, 20, 40, 2, {kPos},
         {-1, -1, -1}, {1, 1, 1}},
        {"sphere lines", [] { return F::CreateSphereLinesGeometry(8, 4); }, 32, 32, 64, 2, {kPos}, {-1, -1, -1},
         {1, 1, 1}},
        {"cone lines", [] { return F::CreateConeLinesGeometry(); }, 18, 32, 64, 2, {kPos}, {-1, -1, 0}, {1, 1, 1}},
        {"grid lines 1x1", [] { return F::CreateGridLinesGeometry(1, 1, 1); }, 4, 4, 8, 2, {kPos}, {-1, -1, -1},
         {1, 1, 1}},
        {"grid lines 3x2", [] { return F::CreateGridLinesGeometry(3, 2, 2); }, 12, 17, 34, 2, {kPos},
         {-1, -1, -1}, {1, 1, 1}},
        {"pyramid lines", [] { return F::CreatePyramidLinesGeometry(); }, 5, 8, 16, 2, {kPos}, {-1, -1, -1},
         {1, 1, 1}},
    };
    for (const FactoryRow& row : rows) {
        SCOPED_TRACE(row.name);
        BaseGeometry* g = row.make();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetRefCount(), 1u);
        EXPECT_EQ(g->m_vertexCount, row.vertices);
        EXPECT_EQ(g->m_primitiveCount, row.primitives);
        EXPECT_EQ(g->m_firstVertex, 0u);
        EXPECT_EQ(g->m_topology, row.topology);
        if (row.indices) {
            ASSERT_NE(g->m_indexBuffer, nullptr);
            EXPECT_TRUE(g->m_ownsIndexBuffer);
            EXPECT_EQ(g->m_indexBuffer->GetByteSize(), row.indices * 4);
            EXPECT_EQ(g->GetIndicesPerPrimitive() * g->m_primitiveCount, row.indices);
            for (uint32_t i : Indices(*g))
                EXPECT_LT(i, row.vertices);
        } else {
            EXPECT_EQ(g->m_indexBuffer, nullptr);
        }
        ASSERT_EQ(g->m_streams.size(), row.streams.size());
        for (size_t s = 0; s < row.streams.size(); ++s) {
            const auto& stream = g->m_streams[s];
            EXPECT_STREQ(stream.m_element.SemanticName, row.streams[s].semantic) << s;
            EXPECT_EQ(stream.m_element.SemanticIndex, row.streams[s].index) << s;
            EXPECT_EQ(stream.m_element.Format, row.streams[s].format) << s;
            EXPECT_EQ(stream.m_stride, row.streams[s].stride) << s;
            EXPECT_EQ(stream.m_element.InputSlot, s);
            EXPECT_EQ(stream.m_element.AlignedByteOffset, 0u);
            EXPECT_EQ(stream.m_element.InputSlotClass, 0u);
            ASSERT_NE(stream.m_buffer, nullptr);
            EXPECT_NE(stream.m_buffer->GetData(), nullptr);
            EXPECT_EQ(stream.m_buffer->GetByteSize(), row.vertices * row.streams[s].stride);
        }
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(g->m_boundsMin[a], row.boundsMin[a], 1e-6f) << a;
            EXPECT_NEAR(g->m_boundsMax[a], row.boundsMax[a], 1e-6f) << a;
        }
        // Colours are opaque white.
        for (size_t s = 0; s < g->m_streams.size(); ++s)
            if (std::strcmp(g->m_streams[s].m_element.SemanticName, "COLOR") == 0) {
                for (uint32_t b = 0; b < row.vertices * 4; ++b)
                    ASSERT_EQ(g->m_streams[s].m_buffer->GetData()[b], 255);
            }
        g->Release();
    }
}

TEST_F(StandardGeometryTest, StreamsShareBuffersAndHoldTheOnlyReferences)
{
    BaseGeometry* quad = Orvane::Fwd::CreateQuadGeometry(true, true, true);
    EXPECT_EQ(quad->m_streams[1].m_buffer, quad->m_streams[2].m_buffer);
    EXPECT_EQ(quad->m_streams[1].m_element.InputSlot, 1u);
    EXPECT_EQ(quad->m_streams[2].m_element.InputSlot, 2u);
    EXPECT_EQ(quad->m_streams[1].m_buffer->GetRefCount(), 2u);
    EXPECT_EQ(quad->m_streams[0].m_buffer->GetRefCount(), 1u);
    EXPECT_EQ(Indices(*quad), (std::vector<uint32_t>{2, 1, 0, 3, 1, 2}));
    EXPECT_EQ(Floats(*quad, 1), (std::vector<float>{0, 0, 0, 1, 1, 0, 1, 1}));
    EXPECT_EQ(Floats(*quad, 3), (std::vector<float>{0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1}));
    EXPECT_EQ(Floats(*quad, 4), (std::vector<float>{1, 0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 1}));
    quad->Release();

    BaseGeometry* triangle = Orvane::Fwd::CreateFullScreenTriangle();
    EXPECT_EQ(Floats(*triangle, 0), (std::vector<float>{-3, 3, 0, -3, -9, 0, 9, 3, 0}));
    EXPECT_EQ(Floats(*triangle, 1), (std::vector<float>{-1, -1, -1, 3, 3, -1}));
    triangle->Release();

    BaseGeometry* batch = Orvane::Fwd::CreateQuadBatchGeometry(4);
    const std::vector<float> uvw = Floats(*batch, 1);
    EXPECT_EQ(uvw[3 * 8 + 2], 0.5f); // quad 2, c = 2/4
    EXPECT_EQ(Floats(*batch, 0)[3 * 8 + 2], 0.0f); // d = 2c - 1
    EXPECT_EQ(Indices(*batch)[6], 4u);
    batch->Release();
}

TEST_F(StandardGeometryTest, BoxKeepsTheCornerTableUnlessFaceted)
{
    const Vector3 corners[8] = {{-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}, {1, -1, -1},
                                {-1, 1, 1},  {-1, 1, -1},  {1, 1, 1},  {1, 1, -1}};
    BaseGeometry* box = Orvane::Fwd::CreateBoxGeometry(false, true, false, 2, 3, 4);
    const std::vector<Vector3> p = Vectors(*box, 0);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(p[k], corners[k]) << k;
    EXPECT_EQ(box->m_boundsMax[1], 3.0f);

    // Each corner normal is the normalised sum of the unit normals of its triangles, encoded.
    const std::vector<uint32_t> idx = Indices(*box);
    const std::vector<Vector3> stored = Vectors(*box, 1);
    for (uint32_t k = 0; k < 8; ++k) {
        Vector3 sum(0, 0, 0);
        for (size_t t = 0; t < idx.size(); t += 3)
            if (idx[t] == k || idx[t + 1] == k || idx[t + 2] == k) {
                Vector3 n = Orvane::Core::Cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
                n.Normalise();
                sum = sum + n;
            }
        sum.Normalise();
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(stored[k][a], sum[a] * 0.5f + 0.5f, 1e-6f) << k << " " << a;
        // A corner's normal points out along its diagonal.
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(stored[k][a] > 0.5f, corners[k][a] > 0) << k;
    }
    box->Release();

    BaseGeometry* faceted = Orvane::Fwd::CreateBoxGeometry(true, true, true, 2, 3, 4);
    for (const Vector3& v : Vectors(*faceted, 0)) {
        EXPECT_EQ(std::fabs(v.x), 2.0f);
        EXPECT_EQ(std::fabs(v.y), 3.0f);
        EXPECT_EQ(std::fabs(v.z), 4.0f);
    }
    faceted->Release();
}

TEST_F(StandardGeometryTest, FacetedBoxTangentsPutZFirstAndCarryTheSign)
{
    BaseGeometry* box = Orvane::Fwd::CreateBoxGeometry(true, true, true, 1, 1, 1);
    const std::vector<Vector3> normals = Vectors(*box, 1);
    const std::vector<float> uvs = Floats(*box, 2);
    const std::vector<float> tangents = Floats(*box, 4);
    // Face 0 (-y, vertices 0..3): box-projected coordinates (p.z, -p.x) * 0.5 + 0.5; the
    // tangent follows u = z, so stored z first it reads (1, 0.5, 0.5).
    for (int v = 0; v < 4; ++v) {
        EXPECT_NEAR(normals[v].y, 0.0f, 1e-6f) << v;
        EXPECT_FLOAT_EQ(tangents[v * 4 + 0], 1.0f) << v;
        EXPECT_FLOAT_EQ(tangents[v * 4 + 1], 0.5f) << v;
        EXPECT_FLOAT_EQ(tangents[v * 4 + 2], 0.5f) << v;
    }
    EXPECT_FLOAT_EQ(uvs[0], 1.0f);  // vertex 0 (-1, -1, 1): u = z * 0.5 + 0.5
    EXPECT_FLOAT_EQ(uvs[1], 1.0f);  // v = -x * 0.5 + 0.5
    // Every tangent is unit length once decoded, perpendicular to its face normal, and w is
    // a sign.
    for (int v = 0; v < 24; ++v) {
        const Vector3 t(tangents[v * 4 + 2] * 2 - 1, tangents[v * 4 + 1] * 2 - 1, tangents[v * 4] * 2 - 1);
        const Vector3 n(normals[v].x * 2 - 1, normals[v].y * 2 - 1, normals[v].z * 2 - 1);
        EXPECT_NEAR(t.Length(), 1.0f, 1e-5f) << v;
        EXPECT_NEAR(Orvane::Core::Dot(t, n), 0.0f, 1e-5f) << v;
        EXPECT_EQ(std::fabs(tangents[v * 4 + 3]), 1.0f) << v;
    }
    // Faces differ in handedness: both signs occur.
    bool plus = false, minus = false;
    for (int v = 0; v < 24; ++v)
        (tangents[v * 4 + 3] > 0 ? plus : minus) = true;
    EXPECT_TRUE(plus);
    EXPECT_TRUE(minus);
    box->Release();
}

TEST_F(StandardGeometryTest, TrianglesFaceAsEachMeshStates)
{
    namespace F = Orvane::Fwd;
    // Outward: every front direction has a positive dot product with the triangle's centre.
    const auto outward = [](BaseGeometry* g, const char* name) {
        SCOPED_TRACE(name);
        const std::vector<Vector3> p = Vectors(*g, 0);
        const std::vector<uint32_t> idx = Indices(*g);
        const std::vector<Vector3> fronts = Fronts(*g);
        for (size_t t = 0; t < fronts.size(); ++t) {
            const Vector3 centre = (p[idx[3 * t]] + p[idx[3 * t + 1]] + p[idx[3 * t + 2]]) * (1.0f / 3.0f);
            if (fronts[t].Length() > 0.5f) { // sphere pole triangles are degenerate
                EXPECT_GT(Orvane::Core::Dot(fronts[t], centre), 0.0f) << t;
            }
        }
        g->Release();
    };
    outward(F::CreateBoxGeometry(false, false, false, 1, 1, 1), "box");
    outward(F::CreateBoxGeometry(true, false, false, 2, 3, 4), "faceted box");
    outward(F::CreateSphereGeometry(8, 6, false, 1), "sphere");
    outward(F::CreateCylinderGeometry(8, true, false, 1, 1, 1, 0.5f), "cylinder y");

    // Cone: apex at the origin, base at z = 1; every triangle faces away from its centroid
    // (0, 0, 2/3).
    {
        BaseGeometry* cone = F::CreateConeGeometry();
        const std::vector<Vector3> p = Vectors(*cone, 0);
        const std::vector<uint32_t> idx = Indices(*cone);
        const std::vector<Vector3> fronts = Fronts(*cone);
        for (size_t t = 0; t < fronts.size(); ++t) {
            const Vector3 centre = (p[idx[3 * t]] + p[idx[3 * t + 1]] + p[idx[3 * t + 2]]) * (1.0f / 3.0f);
            EXPECT_GT(Orvane::Core::Dot(fronts[t], centre - Vector3(0, 0, 2.0f / 3.0f)), 0.0f) << t;
        }
        cone->Release();
    }

    // Along an axis: quad -z, quad batch +z, disc -z, plane 1 +y, plane 2 -z.
    const auto along = [](BaseGeometry* g, const Vector3& direction, const char* name) {
        SCOPED_TRACE(name);
        for (const Vector3& f : Fronts(*g))
            EXPECT_NEAR(Orvane::Core::Dot(f, direction), 1.0f, 1e-6f);
        g->Release();
    };
    along(F::CreateQuadGeometry(false, false, false), {0, 0, -1}, "quad");
    along(F::CreateQuadBatchGeometry(3), {0, 0, 1}, "quad batch");
    along(F::CreateDiscGeometry(8, 1), {0, 0, -1}, "disc");
    along(F::CreateGridPlaneGeometry(3, 2, 1, 1, 1), {0, 1, 0}, "plane 1");
    along(F::CreateGridPlaneGeometry(3, 2, 2, 1, 1), {0, 0, -1}, "plane 2");

    // The cylinder along z keeps the index order, so its sides face inward.
    BaseGeometry* z = F::CreateCylinderGeometry(8, false, false, 1, 1, 2, 0.5f);
    const std::vector<Vector3> p = Vectors(*z, 0);
    const std::vector<uint32_t> idx = Indices(*z);
    const std::vector<Vector3> fronts = Fronts(*z);
    for (size_t t = 0; t < fronts.size(); ++t) {
        const Vector3 centre = (p[idx[3 * t]] + p[idx[3 * t + 1]] + p[idx[3 * t + 2]]) * (1.0f / 3.0f);
        EXPECT_LT(Orvane::Core::Dot(fronts[t], Vector3(centre.x, centre.y, 0)), 0.0f) << t;
    }
    z->Release();
}

TEST_F(StandardGeometryTest, SphereSeamCylinderUprightsAndSphereCircles)
{
    BaseGeometry* sphere = Orvane::Fwd::CreateSphereGeometry(16, 8, true, 1);
    const std::vector<Vector3> p = Vectors(*sphere, 0);
    const std::vector<float> uv = Floats(*sphere, 2);
    for (uint32_t k = 0; k <= 8; ++k) {
        const uint32_t last = 16 * 9 + k;
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(p[last][a], p[k][a], 1e-5f) << k;
        EXPECT_NEAR(uv[last * 2], 1.0f, 1e-5f);
        EXPECT_NE(uv[last * 2], 0.0f);
        EXPECT_EQ(uv[k * 2], 0.0f);
    }
    // Column 0 runs from the north pole (0, 1, 0) to the south pole.
    EXPECT_NEAR(p[0].y, 1.0f, 1e-6f);
    EXPECT_NEAR(p[8].y, -1.0f, 1e-6f);
    // Normals are the unit positions encoded; tangents point toward the south pole along the
    // meridian (on the equator straight down), with w = 1.
    const std::vector<Vector3> normals = Vectors(*sphere, 1);
    const std::vector<float> tangents = Floats(*sphere, 4);
    for (size_t v = 0; v < p.size(); ++v)
        for (int a = 0; a < 3; ++a)
            ASSERT_NEAR(normals[v][a], p[v][a] * 0.5f + 0.5f, 1e-6f) << v;
    for (uint32_t i = 0; i <= 16; ++i) {
        const float* t = &tangents[(i * 9 + 4) * 4];
        EXPECT_NEAR(t[1], 0.0f, 1e-3f) << i;
        EXPECT_EQ(t[3], 1.0f);
    }
    sphere->Release();

    BaseGeometry* cylinder = Orvane::Fwd::CreateCylinderLinesGeometry(8);
    const std::vector<uint32_t> idx = Indices(*cylinder);
    const std::vector<uint32_t> uprights(idx.end() - 8, idx.end());
    EXPECT_EQ(uprights, (std::vector<uint32_t>{0, 8, 2, 10, 4, 12, 6, 14}));
    const std::vector<Vector3> cp = Vectors(*cylinder, 0);
    EXPECT_EQ(cp[0], Vector3(0, -1, 1));
    EXPECT_EQ(cp[8], Vector3(0, 1, 1));
    cylinder->Release();

    // Sphere lines with 4 circles: great circles turned 0, 45, 90 and 135 degrees about y;
    // the point at beta = 0 of circle i lies at angle alpha_i in the XZ plane.
    BaseGeometry* lines = Orvane::Fwd::CreateSphereLinesGeometry(8, 4);
    const std::vector<Vector3> sp = Vectors(*lines, 0);
    for (int i = 0; i < 4; ++i) {
        const float degrees = std::atan2(-sp[i * 8].z, sp[i * 8].x) * 180.0f / 3.14159265f;
        EXPECT_NEAR(degrees, 45.0f * i, 1e-4f) << i;
        EXPECT_NEAR(sp[i * 8 + 2].y, 1.0f, 1e-6f); // every circle passes the pole
    }
    lines->Release();
}

TEST_F(StandardGeometryTest, ZeroCountsGiveEmptyGeometriesWithOneWarning)
{
    namespace F = Orvane::Fwd;
    const std::vector<std::function<BaseGeometry*()>> makers = {
        [] { return F::CreateSphereGeometry(0, 4, true, 1); },
        [] { return F::CreateSphereGeometry(4, 0, false, 1); },
        [] { return F::CreateQuadBatchGeometry(0); },
        [] { return F::CreateCylinderGeometry(0, true, true, 1, 1, 1, 1); },
        [] { return F::CreateDiscGeometry(0, 1); },
        [] { return F::CreateGridPlaneGeometry(0, 1, 1, 1, 1); },
        [] { return F::CreateCircleLinesGeometry(0); },
        [] { return F::CreateCylinderLinesGeometry(0); },
        [] { return F::CreateSphereLinesGeometry(4, 0); },
        [] { return F::CreateGridLinesGeometry(1, 0, 1); },
    };
    for (size_t m = 0; m < makers.size(); ++m) {
        Orvane::Test::LogCapture log;
        BaseGeometry* g = makers[m]();
        EXPECT_EQ(log.Records().size(), 1u) << m;
        EXPECT_TRUE(g->m_streams.empty()) << m;
        EXPECT_EQ(g->m_primitiveCount, 0u) << m;
        EXPECT_EQ(g->m_indexBuffer, nullptr) << m;
        g->Release();
    }
    // An empty geometry draws nothing and does not fail.
    BaseGeometry* empty = F::CreateSphereGeometry(0, 0, false, 1);
    Orvane::Fwd::RenderContext context;
    auto* effect = new Orvane::Fwd::BaseShader();
    empty->Draw(context, *effect);
    effect->Release();
    empty->Release();
}

TEST_F(StandardGeometryTest, GridPlaneAndLinesLayOutTheCells)
{
    BaseGeometry* plane = Orvane::Fwd::CreateGridPlaneGeometry(1, 1, 1, 2, 3);
    EXPECT_EQ(Vectors(*plane, 0),
              (std::vector<Vector3>{{-2, 0, -3}, {2, 0, -3}, {-2, 0, 3}, {2, 0, 3}}));
    EXPECT_EQ(Indices(*plane), (std::vector<uint32_t>{3, 0, 2, 1, 0, 3}));
    EXPECT_EQ(Floats(*plane, 2), (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}));
    plane->Release();

    BaseGeometry* lines = Orvane::Fwd::CreateGridLinesGeometry(1, 1, 1);
    EXPECT_EQ(Indices(*lines), (std::vector<uint32_t>{0, 2, 0, 1, 1, 3, 2, 3}));
    lines->Release();

    BaseGeometry* cone = Orvane::Fwd::CreateConeLinesGeometry();
    for (uint32_t i : Indices(*cone))
        EXPECT_NE(i, 1u);
    cone->Release();
}

// The full-screen triangle drawn through the geometry's draw path covers every pixel. Its
// front direction is +z, away from the viewer, so the full-screen effects draw it without
// culling; with back faces culled it vanishes while the quad (front direction -z) shows,
// which checks the stand-in's clockwise front faces on drawn pixels.
TEST_F(StandardGeometryTest, FullScreenTriangleCoversTheTarget)
{
    static const char* const kEffect = R"(
struct V { float3 pos : POSITION; };
float4 MainVS(V v) : SV_Position { return float4(v.pos.xy, 0, 1); }
float4 MainPS() : SV_Target { return float4(1, 1, 1, 1); }
RasterizerState NoCull { CullMode = NONE; };
RasterizerState CullBack { CullMode = BACK; };
technique11 Fill { pass P0 { SetRasterizerState(NoCull);
    SetVertexShader(CompileShader(vs_4_0, MainVS()));
    SetPixelShader(CompileShader(ps_4_0, MainPS())); } }
technique11 FillCulled { pass P0 { SetRasterizerState(CullBack);
    SetVertexShader(CompileShader(vs_4_0, MainVS()));
    SetPixelShader(CompileShader(ps_4_0, MainPS())); } }
)";
    constexpr uint32_t kSize = 64;
    auto* effect = new Orvane::Fwd::BaseShader();
    ASSERT_TRUE(Orvane::Fwd::CreateEffectFromSource("FullScreen", kEffect, std::strlen(kEffect), *effect));
    auto* target = new Orvane::D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kSize, kSize, Orvane::Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    BaseGeometry* triangle = Orvane::Fwd::CreateFullScreenTriangle();
    BaseGeometry* quad = Orvane::Fwd::CreateQuadGeometry(false, false, false);
    Orvane::Fwd::RenderContext context;

    // Pixels covered after drawing the geometry with the technique into the cleared target.
    const auto covered = [&](BaseGeometry* geometry, const char* technique) {
        const float black[4] = {0, 0, 0, 0};
        m_device->GetDeviceContext()->ClearRenderTargetView(target->GetView(), black);
        Orvane::D3D11::RenderTarget* targets[1] = {target};
        EXPECT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        m_device->SetViewport(0, kSize, kSize);
        effect->SelectTechnique(effect->GetTechniqueByName(technique));
        geometry->Draw(context, *effect);
        m_device->PopRenderTargets();
        std::vector<uint8_t> pixels = ReadBack(target->GetTexture()->GetTexture2D());
        EXPECT_EQ(pixels.size(), kSize * kSize * 4u);
        uint32_t count = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            count += pixels[i] == 255 ? 1u : 0u;
        return count;
    };
    EXPECT_EQ(covered(triangle, "Fill"), kSize * kSize);
    EXPECT_EQ(covered(triangle, "FillCulled"), 0u);
    EXPECT_EQ(covered(quad, "FillCulled"), kSize * kSize);

    m_device->GetDeviceContext()->ClearState();
    quad->Release();
    triangle->Release();
    target->Release();
    effect->Release();
}

} // namespace StandardGeometryTests
