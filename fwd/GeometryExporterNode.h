#pragma once
// Writes the geometry of a connected node, as it is on the GPU this frame (after every
// deformation), to files: Wavefront OBJ text, one file per frame or a single file, or one
// Alembic archive with a sample per frame. The export runs as a late pre-render job so the
// read-back sees the geometry drawn in that frame.

#include "fwd/ObjectNodeInput.h"
#include "fwd/RenderJob.h"
#include "scenegraph/BaseNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Core {
class Stream;
}
namespace Orvane::D3D11 {
class StructuredBuffer;
}
namespace Orvane::OrvaneResource {
class AlembicWriter;
}

namespace Orvane::Fwd {

class GeometryExporterNode;
struct ObjectRenderData;

class GeometryExporterRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 100000;

    explicit GeometryExporterRenderJob(GeometryExporterNode& owner) : m_owner(owner) {}
    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

private:
    GeometryExporterNode& m_owner;
};

// Writes a triangle mesh as OBJ text: header, object and group names, K "v" lines, the
// "vt" lines (3 x T per-corner pairs, else K), T "f" lines with 1-based indices (a corner
// of index 0xFFFFFFFF is left out), a final empty line and a zero byte. Numbers are written
// the same in every locale. Positions are 4 floats a vertex, UVs 2 floats a pair (null:
// none).
bool WriteOBJText(Core::Stream& stream, const char* objectName, const float* positions, const float* uvs,
                  const uint32_t* indices, uint32_t vertexCount, uint32_t triangleCount, bool perCornerUVs);

class GeometryExporterNode : public Scenegraph::BaseNode {
public:
    static constexpr int32_t kFormatOBJ = 0;
    static constexpr int32_t kFormatAlembic = 1;

    GeometryExporterNode();
    ~GeometryExporterNode() override;

    // "Geometry", then the base's.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // Queues the export job while enabled and exporting.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;

    // Counter to 0; an open Alembic writer is dropped without completing its archive.
    void BeginExport();
    // Completes and drops an open Alembic writer.
    void FinishExport();
    // One frame: written when the sequence is on or it is the first frame since
    // BeginExport; the counter advances either way.
    void ExportFrame(RenderContext& context);
    // The first connected geometry written to the path; false when nothing was written.
    bool ExportGeometry(RenderContext& context, const std::string& path);
    // The geometry of a record written to the path (read back from its GPU buffers).
    bool ExportRenderData(const ObjectRenderData& data, const std::string& path);

    // The path of a sequence frame: drive, folder and name, the counter, the extension.
    static std::string MakeSequencePath(const std::string& path, int32_t counter);
    // The path with its extension replaced.
    static std::string ReplaceExtension(const std::string& path, const char* extension);

    ObjectNodeInput& GetGeometryInput() { return m_geometryInput; }
    RenderJob* GetJob() const { return m_job; }
    int32_t GetFrameCounter() const { return m_frameCounter; }

    bool m_exporting = false;
    bool m_sequence = false;
    int32_t m_format = kFormatOBJ;
    std::string m_path;

private:
    // A CPU-readable copy of a GPU buffer, made again when the source's count or stride
    // changes; the mapped bytes, or null.
    const void* ReadBack(D3D11::StructuredBuffer* source, D3D11::StructuredBuffer*& copy);

    int32_t m_frameCounter = 0;
    GeometryExporterRenderJob* m_job = nullptr;
    std::unique_ptr<OrvaneResource::AlembicWriter> m_alembicWriter;
    D3D11::StructuredBuffer* m_positionCopy = nullptr;
    D3D11::StructuredBuffer* m_uvCopy = nullptr;
    D3D11::StructuredBuffer* m_normalCopy = nullptr;
    D3D11::StructuredBuffer* m_indexCopy = nullptr;
    D3D11::StructuredBuffer* m_vertexCountCopy = nullptr;
    D3D11::StructuredBuffer* m_triangleCountCopy = nullptr;
    std::vector<float> m_alembicPositions;
    std::vector<float> m_alembicNormals;
    ObjectNodeInput m_geometryInput{"Geometry", 1};
};

} // namespace Orvane::Fwd
