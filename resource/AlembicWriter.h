#pragma once
// The writer of Alembic archives: polygon meshes captured over time, one sample per frame,
// each object sampled uniformly at 1/30 s from time 0. This build has no Alembic library,
// so OpenArchive reports the export as unavailable and fails without creating a file; the
// other operations then find no archive and do nothing.

#include <cstdint>
#include <string>

namespace Orvane::OrvaneResource {

class AlembicWriter {
public:
    AlembicWriter() = default;
    ~AlembicWriter();
    AlembicWriter(const AlembicWriter&) = delete;
    AlembicWriter& operator=(const AlembicWriter&) = delete;

    // Creates the archive at path. Logs a warning and answers false here; nothing is written.
    bool OpenArchive(const std::string& path);

    // Adds a polygon mesh object of that name under the archive's top object. False
    // without an open archive.
    bool AddPolyMesh(const std::string& name);

    // Appends one sample to the named mesh: vertexCount positions (and normals) as float
    // triples, UVs as float pairs (one per face corner when perCornerUVs, else one per
    // vertex), indexCount face-vertex indices and faceCount face sizes. Normals, UVs,
    // indices and face sizes may be null. False without an open archive or such a mesh.
    bool WritePolyMeshSample(const std::string& name, const float* positions, const float* normals, const float* uvs,
                             const int32_t* indices, const int32_t* faceCounts, int32_t vertexCount,
                             int32_t indexCount, int32_t faceCount, bool perCornerUVs);

    // Completes and closes the archive; nothing to do without one.
    void Finish();

    bool IsOpen() const { return m_open; }

private:
    bool m_open = false;
};

} // namespace Orvane::OrvaneResource
