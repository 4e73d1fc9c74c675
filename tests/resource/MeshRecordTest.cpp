// The saved mesh record: where each field of a part and its geometry goes, material numbers
// against the object's list, the version check, and reads that stay in step with the
// stream when the lists have nowhere to go or the record ends early.

#include "CpuLoaderHandler.h"
#include "LogCapture.h"
#include "resource/Object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace Orvane::OrvaneResource {
namespace SavedMeshTests {

using Test::At;
using Test::Bytes;
using Test::ReadFrom;
using Test::Written;
using Test::CpuLoaderHandler;
using Test::LogCapture;
using Test::SetAt;

struct MeshFixture : testing::Test {
    MeshFixture()
    {
        m_object->GetSurfaces().resize(3);
        m_layer.SetParentObject(m_object);
    }
    ~MeshFixture() override { m_object->Release(); }

    // A part of the layer whose geometry has lists A (vertex map) 3, B (polygon sizes) 0
    // and C (polygon corners) 6.
    std::unique_ptr<Mesh> MakeMesh()
    {
        auto mesh = std::make_unique<Mesh>();
        mesh->m_layer = &m_layer;
        mesh->m_material = &m_object->GetSurfaces()[2];
        mesh->m_partIndex = 5;
        const float bounds[6] = {-1, -2, -3, 4, 5, 6};
        std::memcpy(mesh->m_boundsMin, bounds, 12);
        std::memcpy(mesh->m_boundsMax, bounds + 3, 12);
        mesh->m_fertilizerRange[0] = 0.25f;
        mesh->m_fertilizerRange[1] = 0.75f;
        mesh->m_reservedData[1] = 9.0f;
        mesh->m_flag = true;
        auto* geometry = new MeshGeometry();
        geometry->m_numTriangles = 2;
        geometry->m_vertexMap = {7, 8, 9};
        geometry->m_polygonIndices = {0, 1, 2, 2, 1, 0};
        geometry->m_vertexBaseIndex = 11;
        geometry->m_firstTriangle = 12;
        mesh->m_meshGeometry = geometry;
        return mesh;
    }

    Bytes Write(const Mesh& mesh)
    {
        return Written([&](Core::Stream& s) { mesh.Write(s); });
    }

    Object* m_object = new Object();
    ObjectLayer m_layer;
    CpuLoaderHandler m_handler;
};

TEST_F(MeshFixture, HeaderFieldsThenListsAThenBThenC)
{
    const auto mesh = MakeMesh();
    const Bytes bytes = Write(*mesh);
    ASSERT_EQ(bytes.size(), 120u); // 84 + 12 + 0 + 24
    EXPECT_EQ(At<int32_t>(bytes, 0), 2000);
    EXPECT_EQ(At<int32_t>(bytes, 4), 2); // the third material of the object
    EXPECT_EQ(At<uint32_t>(bytes, 8), 2u);
    EXPECT_EQ(At<uint32_t>(bytes, 12), 0u); // B
    EXPECT_EQ(At<uint32_t>(bytes, 16), 6u); // C
    EXPECT_EQ(At<uint32_t>(bytes, 20), 3u); // A
    EXPECT_EQ(At<int32_t>(bytes, 24), 11);
    EXPECT_EQ(At<int32_t>(bytes, 28), 12);
    EXPECT_EQ(At<int32_t>(bytes, 32), 5);
    EXPECT_EQ(At<uint32_t>(bytes, 36), mesh->m_meshGeometry->m_uniqueId);
    EXPECT_EQ(At<float>(bytes, 40), -1.0f);
    EXPECT_EQ(At<float>(bytes, 60), 6.0f);
    EXPECT_EQ(At<float>(bytes, 64), 0.25f);
    EXPECT_EQ(At<float>(bytes, 76), 9.0f);
    EXPECT_EQ(At<int32_t>(bytes, 80), 1);
    EXPECT_EQ(At<uint32_t>(bytes, 84), 7u);  // A first
    EXPECT_EQ(At<uint32_t>(bytes, 96), 0u);  // then C (B is empty)
    EXPECT_EQ(At<uint32_t>(bytes, 104), 2u);

    // Material numbers: no object gives -1, no layer 0; a part without geometry writes
    // zero counts and no lists.
    mesh->m_layer = nullptr;
    EXPECT_EQ(At<int32_t>(Write(*mesh), 4), 0);
    ObjectLayer orphan;
    mesh->m_layer = &orphan;
    EXPECT_EQ(At<int32_t>(Write(*mesh), 4), -1);
    Mesh bare;
    bare.m_layer = &m_layer;
    const Bytes bareBytes = Write(bare);
    ASSERT_EQ(bareBytes.size(), 84u);
    for (const size_t at : {8u, 12u, 16u, 20u, 24u, 28u, 36u})
        EXPECT_EQ(At<uint32_t>(bareBytes, at), 0u) << at;
    EXPECT_EQ(At<int32_t>(bareBytes, 4), -1);
}

TEST_F(MeshFixture, ReadRestoresThePartIntoANewGeometryWithItsOwnId)
{
    const auto source = MakeMesh();
    Bytes bytes = Write(*source);
    Core::MemStream stream;
    ReadFrom(stream, bytes);
    Mesh mesh;
    mesh.m_layer = &m_layer;
    // The handler's geometry takes the id after this one.
    const uint32_t newId = MeshGeometry::NextUniqueId() + 1;
    LogCapture log;
    ASSERT_TRUE(mesh.Read(stream, m_handler));
    EXPECT_TRUE(log.Records().empty());
    EXPECT_EQ(stream.Tell(), bytes.size());
    EXPECT_EQ(mesh.m_material, &m_object->GetSurfaces()[2]);
    EXPECT_EQ(mesh.m_partIndex, 5u);
    EXPECT_EQ(mesh.m_boundsMin[1], -2.0f);
    EXPECT_EQ(mesh.m_boundsMax[2], 6.0f);
    EXPECT_EQ(mesh.m_fertilizerRange[1], 0.75f);
    EXPECT_EQ(mesh.m_reservedData[1], 9.0f);
    EXPECT_TRUE(mesh.m_flag);
    ASSERT_NE(mesh.m_meshGeometry, nullptr);
    const MeshGeometry& geometry = *mesh.m_meshGeometry;
    EXPECT_EQ(geometry.m_uniqueId, newId);
    EXPECT_NE(geometry.m_uniqueId, source->m_meshGeometry->m_uniqueId);
    EXPECT_EQ(geometry.m_numTriangles, 2u);
    EXPECT_EQ(geometry.m_numVertices, 3u);
    EXPECT_EQ(geometry.m_numPolygons, 0u);
    EXPECT_EQ(geometry.m_numPolygonIndices, 6u);
    EXPECT_EQ(geometry.m_vertexBaseIndex, 11u);
    EXPECT_EQ(geometry.m_firstTriangle, 12u);
    EXPECT_EQ(geometry.m_vertexMap, (std::vector<uint32_t>{7, 8, 9}));
    EXPECT_EQ(geometry.m_polygonIndices, source->m_meshGeometry->m_polygonIndices);
}

TEST_F(MeshFixture, MaterialNumbersOutsideTheListReadAsNone)
{
    const auto source = MakeMesh();
    for (const int32_t stored : {-1, 3, -7}) {
        SCOPED_TRACE(stored);
        Bytes bytes = Write(*source);
        SetAt<int32_t>(bytes, 4, stored);
        Core::MemStream stream;
        ReadFrom(stream, bytes);
        Mesh mesh;
        mesh.m_layer = &m_layer;
        mesh.m_material = &m_object->GetSurfaces()[0];
        ASSERT_TRUE(mesh.Read(stream, m_handler));
        EXPECT_EQ(mesh.m_material, nullptr);
    }
}

TEST_F(MeshFixture, AnotherVersionIsRefusedAndLeavesTheMeshAlone)
{
    Bytes bytes = Write(*MakeMesh());
    SetAt<int32_t>(bytes, 0, 1001);
    Core::MemStream stream;
    ReadFrom(stream, bytes);
    Mesh mesh;
    mesh.m_layer = &m_layer;
    LogCapture log;
    EXPECT_FALSE(mesh.Read(stream, m_handler));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 1);
    EXPECT_EQ(log.Records()[0].file, "Mesh");
    EXPECT_EQ(log.Records()[0].text, "Bad version for saved mesh");
    EXPECT_EQ(mesh.m_meshGeometry, nullptr);
    EXPECT_EQ(mesh.m_partIndex, 0u);
}

// With no geometry to hold them, the lists are stepped over: the next record starts where
// the writer put it.
TEST_F(MeshFixture, WithoutAGeometryTheListsAreSkipped)
{
    const auto source = MakeMesh();
    Bytes bytes = Write(*source);
    const uint32_t marker = 0xC0FFEEu;
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&marker), reinterpret_cast<const uint8_t*>(&marker) + 4);
    Core::MemStream stream;
    ReadFrom(stream, bytes);
    m_handler.m_makeGeometries = false;
    Mesh mesh;
    mesh.m_layer = &m_layer;
    ASSERT_TRUE(mesh.Read(stream, m_handler));
    EXPECT_EQ(mesh.m_meshGeometry, nullptr);
    EXPECT_EQ(mesh.m_partIndex, 5u);
    uint32_t next = 0;
    ASSERT_EQ(stream.ReadUInt32(next), 4u);
    EXPECT_EQ(next, marker);
}

TEST_F(MeshFixture, RecordsThatEndEarlyOrClaimMoreThanTheyHoldFail)
{
    const Bytes whole = Write(*MakeMesh());
    LogCapture log;
    for (const bool withGeometry : {true, false}) {
        m_handler.m_makeGeometries = withGeometry;
        for (size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(length);
            Bytes bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            Core::MemStream stream;
            ReadFrom(stream, bytes);
            Mesh mesh;
            mesh.m_layer = &m_layer;
            EXPECT_FALSE(mesh.Read(stream, m_handler));
        }
    }
    // A count of four thousand million is refused before anything is allocated.
    Bytes bytes = whole;
    SetAt<uint32_t>(bytes, 20, 0xFFFFFFFFu);
    Core::MemStream stream;
    ReadFrom(stream, bytes);
    Mesh mesh;
    mesh.m_layer = &m_layer;
    log.Clear();
    m_handler.m_makeGeometries = true;
    EXPECT_FALSE(mesh.Read(stream, m_handler));
    EXPECT_TRUE(log.Contains("Saved mesh record is truncated."));
}

TEST(MeshGeometryTest, IdsComeFromOneCounterAndTheTriangleListFollowsThePolygons)
{
    MeshGeometry first;
    MeshGeometry second;
    EXPECT_EQ(second.m_uniqueId, first.m_uniqueId + 1);
    EXPECT_EQ(MeshGeometry::NextUniqueId(), second.m_uniqueId + 1);

    // A quad, a line and a triangle; a last polygon claiming corners that aren't there.
    MeshGeometry geometry;
    geometry.m_polygonSizes = {4, 2, 3, 5};
    geometry.m_polygonIndices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    geometry.RebuildTriangleIndices();
    EXPECT_EQ(geometry.m_triangleIndices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 6, 7, 8}));
}

} // namespace SavedMeshTests
} // namespace Orvane::OrvaneResource
