#include "resource/SurfaceNetMesher.h"

#include "resource/BakedSurfaceNet.h"

#include <algorithm>
#include <utility>

namespace Orvane::OrvaneResource {

namespace {

int32_t g_cubeEdges[24];
int32_t g_edgeTable[256];

} // namespace

void InitSurfaceNetTables()
{
    int k = 0;
    for (int j = 0; j < 8; ++j) {
        for (int step = 1; step <= 4; step <<= 1) {
            const int other = j ^ step;
            if (other >= j) {
                g_cubeEdges[k++] = j;
                g_cubeEdges[k++] = other;
            }
        }
    }
    for (int mask = 0; mask < 256; ++mask) {
        int bits = 0;
        for (int e = 0; e < 24; e += 2) {
            const bool a = (mask >> g_cubeEdges[e]) & 1;
            const bool b = (mask >> g_cubeEdges[e + 1]) & 1;
            if (a != b)
                bits |= 1 << (e >> 1);
        }
        g_edgeTable[mask] = bits;
    }
}

const int32_t* GetSurfaceNetCubeEdges()
{
    return g_cubeEdges;
}

const int32_t* GetSurfaceNetEdgeTable()
{
    return g_edgeTable;
}

void SurfaceNetMesher::Allocate(const BakedSurfaceNet& net)
{
    InitSurfaceNetTables();
    m_gridSizeX = net.m_gridSizeX;
    m_gridSizeY = net.m_gridSizeY;
    m_gridSizeZ = net.m_gridSizeZ;
    m_capacity = net.m_largestCellCount;
    const size_t vertices = m_capacity;
    m_normals.assign(vertices * 3, 0.0f);
    m_bufferA.assign(vertices * 3, 0.0f);
    m_bufferB.assign(vertices * 3, 0.0f);
    m_indices.assign(vertices * 18, 0);
    m_neighbours.assign(vertices * 6, 0);
    m_spans.assign(vertices, Span());
    m_vertexGrid.assign(static_cast<size_t>(m_gridSizeX) * m_gridSizeY * m_gridSizeZ, -1);
    m_positions = m_bufferA.data();
    m_vertexCount = 0;
    m_triangleCount = 0;
}

bool SurfaceNetMesher::BuildMesh(const uint32_t* cells, uint32_t count)
{
    m_vertexCount = 0;
    m_triangleCount = 0;
    if (count > m_capacity)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t cell = cells[i];
        if (BakedSurfaceNet::CellX(cell) >= m_gridSizeX || BakedSurfaceNet::CellY(cell) >= m_gridSizeY ||
            BakedSurfaceNet::CellZ(cell) >= m_gridSizeZ)
            return false;
    }
    m_vertexCount = count;

    // Vertices at the cells' origins, registered in the grid.
    const float rx = 1.0f / static_cast<float>(m_gridSizeX);
    const float ry = 1.0f / static_cast<float>(m_gridSizeY);
    const float rz = 1.0f / static_cast<float>(m_gridSizeZ);
    const uint32_t sy = m_gridSizeX;
    const uint32_t sz = m_gridSizeX * m_gridSizeY;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t x = BakedSurfaceNet::CellX(cells[i]);
        const uint32_t y = BakedSurfaceNet::CellY(cells[i]);
        const uint32_t z = BakedSurfaceNet::CellZ(cells[i]);
        m_bufferA[i * 3 + 0] = static_cast<float>(x) * rx;
        m_bufferA[i * 3 + 1] = static_cast<float>(y) * ry;
        m_bufferA[i * 3 + 2] = static_cast<float>(z) * rz;
        m_normals[i * 3 + 0] = m_normals[i * 3 + 1] = m_normals[i * 3 + 2] = 0.0f;
        m_vertexGrid[z * sz + y * sy + x] = static_cast<int32_t>(i);
    }

    // Face neighbours of the cells away from the grid's border.
    uint32_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t x = BakedSurfaceNet::CellX(cells[i]);
        const uint32_t y = BakedSurfaceNet::CellY(cells[i]);
        const uint32_t z = BakedSurfaceNet::CellZ(cells[i]);
        uint32_t found = 0;
        if (x != 0 && y != 0 && z != 0 && x < m_gridSizeX - 1 && y < m_gridSizeY - 1 && z < m_gridSizeZ - 1) {
            const uint32_t m = z * sz + y * sy + x;
            const uint32_t around[6] = {m - 1, m + 1, m - sy, m + sy, m - sz, m + sz};
            for (uint32_t index : around) {
                const int32_t vertex = m_vertexGrid[index];
                if (vertex != -1)
                    m_neighbours[total + found++] = static_cast<uint32_t>(vertex);
            }
        }
        m_spans[i] = {total, found};
        total += found;
    }

    Smooth();
    BuildFaces(cells);
    AccumulateNormals();

    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t cell = cells[i];
        m_vertexGrid[BakedSurfaceNet::CellZ(cell) * sz + BakedSurfaceNet::CellY(cell) * sy +
                     BakedSurfaceNet::CellX(cell)] = -1;
    }
    return true;
}

void SurfaceNetMesher::Smooth()
{
    // The passes alternate between the buffers; an even number of passes ends in A.
    float* from = m_bufferA.data();
    float* to = m_bufferB.data();
    for (int pass = 0; pass < kSmoothingPasses; ++pass) {
        for (uint32_t i = 0; i < m_vertexCount; ++i) {
            const Span& span = m_spans[i];
            if (span.m_count == 0) {
                for (int c = 0; c < 3; ++c)
                    to[i * 3 + c] = from[i * 3 + c];
                continue;
            }
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (uint32_t n = 0; n < span.m_count; ++n) {
                const uint32_t neighbour = m_neighbours[span.m_first + n];
                for (int c = 0; c < 3; ++c)
                    sum[c] += from[neighbour * 3 + c];
            }
            const float share = 1.0f / static_cast<float>(span.m_count);
            for (int c = 0; c < 3; ++c)
                to[i * 3 + c] = 0.25f * from[i * 3 + c] + 0.75f * (sum[c] * share);
        }
        std::swap(from, to);
    }
    m_positions = from;
}

void SurfaceNetMesher::BuildFaces(const uint32_t* cells)
{
    const uint32_t strides[3] = {1, m_gridSizeX, m_gridSizeX * m_gridSizeY};
    uint32_t written = 0;
    for (uint32_t i = 0; i < m_vertexCount; ++i) {
        const uint32_t cell = cells[i];
        const uint32_t x = BakedSurfaceNet::CellX(cell);
        const uint32_t y = BakedSurfaceNet::CellY(cell);
        const uint32_t z = BakedSurfaceNet::CellZ(cell);
        if (x == 0 || y == 0 || z == 0)
            continue;
        const uint32_t mask = BakedSurfaceNet::CellMask(cell);
        const uint32_t m = z * strides[2] + y * strides[1] + x;
        const int32_t edges = g_edgeTable[mask];
        const bool flip = (mask & 1) != 0;
        for (int axis = 0; axis < 3; ++axis) {
            if ((edges & (1 << axis)) == 0)
                continue;
            const uint32_t first = strides[(axis + 1) % 3];
            const uint32_t second = strides[(axis + 2) % 3];
            uint32_t a = m - first;
            uint32_t c = m - second;
            if (flip)
                std::swap(a, c);
            const uint32_t d = m - first - second;
            const int32_t vm = m_vertexGrid[m];
            const int32_t va = m_vertexGrid[a];
            const int32_t vc = m_vertexGrid[c];
            const int32_t vd = m_vertexGrid[d];
            if (vm == -1 || va == -1 || vc == -1 || vd == -1)
                continue;
            const uint32_t quad[6] = {static_cast<uint32_t>(vd), static_cast<uint32_t>(va), static_cast<uint32_t>(vm),
                                      static_cast<uint32_t>(vc), static_cast<uint32_t>(vd), static_cast<uint32_t>(vm)};
            std::copy(quad, quad + 6, m_indices.begin() + written);
            written += 6;
        }
    }
    m_triangleCount = written / 3;
}

void SurfaceNetMesher::AccumulateNormals()
{
    const float* p = m_positions;
    for (uint32_t q = 0; q + 6 <= m_triangleCount * 3; q += 6) {
        const uint32_t* i = &m_indices[q];
        const float e1[3] = {p[i[0] * 3] - p[i[2] * 3], p[i[0] * 3 + 1] - p[i[2] * 3 + 1],
                             p[i[0] * 3 + 2] - p[i[2] * 3 + 2]};
        const float e2[3] = {p[i[1] * 3] - p[i[2] * 3], p[i[1] * 3 + 1] - p[i[2] * 3 + 1],
                             p[i[1] * 3 + 2] - p[i[2] * 3 + 2]};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        for (uint32_t corner : {i[2], i[1], i[0], i[3]})
            for (int c = 0; c < 3; ++c)
                m_normals[corner * 3 + c] += n[c];
    }
}

} // namespace Orvane::OrvaneResource
