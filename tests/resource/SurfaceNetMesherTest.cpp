// Meshing one frame of a baked surface net.

#include "resource/BakedSurfaceNet.h"
#include "resource/SurfaceNetMesher.h"

#include <gtest/gtest.h>

#include <vector>

namespace Orvane::OrvaneResource {
namespace {

uint32_t Cell(uint32_t x, uint32_t y, uint32_t z, uint32_t mask = 0x02)
{
    return BakedSurfaceNet::PackCell(x, y, z, mask);
}

BakedSurfaceNet Net(uint32_t size, uint32_t largest)
{
    BakedSurfaceNet net;
    net.m_gridSizeX = net.m_gridSizeY = net.m_gridSizeZ = size;
    net.m_largestCellCount = largest;
    return net;
}

std::vector<float> Position(const SurfaceNetMesher& mesher, uint32_t vertex)
{
    const float* p = mesher.GetPositions() + vertex * 3;
    return {p[0], p[1], p[2]};
}

TEST(SurfaceNetMesherTest, Tables)
{
    InitSurfaceNetTables();
    const int32_t expected[24] = {0, 1, 0, 2, 0, 4, 1, 3, 1, 5, 2, 3, 2, 6, 3, 7, 4, 5, 4, 6, 5, 7, 6, 7};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(GetSurfaceNetCubeEdges()[i], expected[i]) << i;
    EXPECT_EQ(GetSurfaceNetEdgeTable()[0], 0);
    EXPECT_EQ(GetSurfaceNetEdgeTable()[255], 0);
    EXPECT_EQ(GetSurfaceNetEdgeTable()[1], 0x7);  // corner 0 alone: its three edges
    EXPECT_EQ(GetSurfaceNetEdgeTable()[0x80], 0xC80); // corner 7 alone: edges 7, 10, 11
    for (int m = 0; m < 256; ++m)
        EXPECT_EQ(GetSurfaceNetEdgeTable()[m], GetSurfaceNetEdgeTable()[255 - m]) << m;
}

TEST(SurfaceNetMesherTest, EmptyFrameGivesNothing)
{
    SurfaceNetMesher mesher;
    mesher.Allocate(Net(4, 4));
    const uint32_t cells[1] = {Cell(1, 1, 1)};
    EXPECT_TRUE(mesher.BuildMesh(cells, 0));
    EXPECT_EQ(mesher.GetVertexCount(), 0u);
    EXPECT_EQ(mesher.GetTriangleCount(), 0u);
}

TEST(SurfaceNetMesherTest, BoundaryCellsKeepTheirPositions)
{
    SurfaceNetMesher mesher;
    mesher.Allocate(Net(4, 3));
    // (1, 1, 1) is inside and has the two others as neighbours; they lie on the border.
    const uint32_t cells[3] = {Cell(1, 1, 1), Cell(0, 1, 1), Cell(1, 1, 3)};
    ASSERT_TRUE(mesher.BuildMesh(cells, 3));
    EXPECT_EQ(mesher.GetNeighbourSpans()[0].m_count, 1u); // (1, 1, 3) is no face neighbour
    EXPECT_EQ(mesher.GetNeighbourSpans()[1].m_count, 0u);
    EXPECT_EQ(mesher.GetNeighbourSpans()[2].m_count, 0u);
    EXPECT_EQ(Position(mesher, 1), (std::vector<float>{0.0f, 0.25f, 0.25f}));
    EXPECT_EQ(Position(mesher, 2), (std::vector<float>{0.25f, 0.25f, 0.75f}));
    // Eight passes of new = 0.25 old + 0.75 neighbour pull x from 0.25 towards 0.
    float x = 0.25f;
    for (int pass = 0; pass < 8; ++pass)
        x = 0.25f * x + 0.75f * 0.0f;
    EXPECT_EQ(Position(mesher, 0), (std::vector<float>{x, 0.25f, 0.25f}));
}

// The x-edge quad of cell (1, 1, 1): its neighbours below in y and z and the diagonal one.
struct QuadCase {
    uint32_t x;
    uint32_t mask;
    std::vector<uint32_t> indices;
};

TEST(SurfaceNetMesherTest, QuadsAndWinding)
{
    const QuadCase cases[] = {
        // Only edge 0 crosses: one quad (d, a, m), (c, d, m) with a = y - 1, c = z - 1.
        {1, 0x02, {3, 1, 0, 2, 3, 0}},
        // The same edge bits with the corner-0 bit set: a and c swap, both triangles turn.
        {1, 0xFD, {3, 2, 0, 1, 3, 0}},
        // A cell with a zero coordinate emits nothing.
        {0, 0x02, {}},
    };
    std::vector<float> normals[2];
    for (size_t n = 0; n < 3; ++n) {
        const QuadCase& c = cases[n];
        SCOPED_TRACE(n);
        SurfaceNetMesher mesher;
        mesher.Allocate(Net(4, 4));
        const uint32_t cells[4] = {Cell(c.x, 1, 1, c.mask), Cell(c.x, 0, 1), Cell(c.x, 1, 0), Cell(c.x, 0, 0)};
        ASSERT_TRUE(mesher.BuildMesh(cells, 4));
        ASSERT_EQ(mesher.GetTriangleCount() * 3, c.indices.size());
        EXPECT_EQ(std::vector<uint32_t>(mesher.GetIndices(), mesher.GetIndices() + c.indices.size()), c.indices);
        if (n < 2) {
            // Every corner of the quad gets the same face normal.
            const float* normal = mesher.GetNormals();
            for (uint32_t v = 1; v < 4; ++v)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(normal[v * 3 + k], normal[k]);
            normals[n].assign(normal, normal + 3);
        }
    }
    EXPECT_NE(normals[0][0], 0.0f);
    EXPECT_EQ(normals[1][0], -normals[0][0]);
}

TEST(SurfaceNetMesherTest, GridIsCleanForTheNextFrame)
{
    SurfaceNetMesher mesher;
    mesher.Allocate(Net(4, 4));
    const uint32_t quad[4] = {Cell(1, 1, 1), Cell(1, 0, 1), Cell(1, 1, 0), Cell(1, 0, 0)};
    ASSERT_TRUE(mesher.BuildMesh(quad, 4));
    EXPECT_EQ(mesher.GetTriangleCount(), 2u);
    // The same cell alone finds none of the earlier frame's vertices.
    ASSERT_TRUE(mesher.BuildMesh(quad, 1));
    EXPECT_EQ(mesher.GetTriangleCount(), 0u);
    EXPECT_EQ(mesher.GetNeighbourSpans()[0].m_count, 0u);
}

TEST(SurfaceNetMesherTest, FramesBeyondTheAllocationAreRefused)
{
    SurfaceNetMesher mesher;
    mesher.Allocate(Net(4, 2));
    const uint32_t three[3] = {Cell(1, 1, 1), Cell(1, 0, 1), Cell(1, 1, 0)};
    EXPECT_FALSE(mesher.BuildMesh(three, 3));
    EXPECT_EQ(mesher.GetVertexCount(), 0u);
    const uint32_t outside[2] = {Cell(1, 1, 1), Cell(4, 1, 1)};
    EXPECT_FALSE(mesher.BuildMesh(outside, 2));
    EXPECT_EQ(mesher.GetTriangleCount(), 0u);
}

} // namespace
} // namespace Orvane::OrvaneResource
