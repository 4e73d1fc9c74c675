#pragma once
// An FBX scene. The scene reader derives from this class and implements the passes the mesh
// object's FBX conversion reads a loaded scene through: its meshes (name, polygon and corner
// counts, the two optional per-corner tangent arrays, blend-shape channels), their point and
// polygon passes, and its materials. Without a reader Load fails with one log line.
//
// The handler also asks the scene to take itself from one of the ".scenecache" files kept
// beside the object caches before the scene file itself is read; no scene cache is read
// back here, so LoadFromCache answers false and the caller goes on with the scene file.

#include "resource/SceneFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::OrvaneResource {

class BaseObjectLoaderHandler;
class Material;
class ObjectLayer;
struct FileSignatureRecord;
struct ImportPoint;
struct ImportPolygonList;

struct FBXBlendShape {
    std::string m_name;
    uint32_t m_pointCount = 0;
    std::vector<float> m_points; // four floats a point
};

struct FBXBlendShapeChannel {
    std::vector<FBXBlendShape> m_shapes;
};

struct FBXMesh {
    std::string m_name;
    uint32_t m_polygonCount = 0;
    uint32_t m_cornerCount = 0;
    // The two optional per-corner arrays (tangents and binormals, three floats a corner);
    // empty when the file has none.
    std::vector<float> m_cornerTangents;
    std::vector<float> m_cornerBinormals;
    std::vector<FBXBlendShapeChannel> m_blendShapeChannels;

    bool HasCornerTangents() const { return !m_cornerTangents.empty() && !m_cornerBinormals.empty(); }
};

class FBXFile : public SceneFile {
public:
    FBXFile() = default;

    // Reads the scene from the open stream. Here: one log line naming the file, false.
    virtual bool Load(const std::string& path, Core::Stream& stream, bool triangulate, bool axisConvert);
    // Builds the shared object (from the object cache unless rebuild is set), the nodes and
    // the materials through the handler. False here.
    virtual bool Convert(BaseObjectLoaderHandler* handler, bool rebuild);
    virtual void FlattenScene(BaseObjectLoaderHandler* handler);

    virtual uint32_t GetMeshCount() const;
    // Null for a number at or past the count.
    virtual const FBXMesh* GetMesh(uint32_t index) const;
    virtual uint32_t GetMaterialCount() const;
    // The point pass: one point record per point of the mesh (the vector is sized to them),
    // positions times the scale, z negated under flipZ. Answers the point count.
    virtual uint32_t BuildPoints(uint32_t mesh, std::vector<ImportPoint>& points, float scale, bool flipZ);
    // The polygon pass over the point records; names empty texture-coordinate sets
    // "Unnamed UVs" and sets the layer's texture-channel sets. False when it could not make
    // the mesh's polygons.
    virtual bool BuildPolygons(uint32_t mesh, ImportPolygonList& polyList, ImportPoint* points, ObjectLayer& layer,
                               bool flipUVs, bool flipZ);
    virtual void FillMaterial(uint32_t material, Material& target, BaseObjectLoaderHandler* handler);

    // Reads the scene from the cache file at cachePath when the cache was made from
    // sourcePath with the given signature. False here, and nothing is read or kept.
    bool LoadFromCache(const std::string& cachePath, const std::string& sourcePath, BaseObjectLoaderHandler* handler,
                       const FileSignatureRecord& signature);
};

} // namespace Orvane::OrvaneResource
