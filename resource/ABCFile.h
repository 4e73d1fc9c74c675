#pragma once
// An Alembic scene. The scene reader derives from this class and implements the passes the
// mesh object's Alembic conversion reads a loaded scene through: its meshes (name, polygon
// and corner counts), their point, animation and polygon passes, and its materials; the
// scene also holds its particle systems and the file size its resource fills. Without a
// reader Load fails with one log line.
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

struct ABCMesh {
    std::string m_name;
    uint32_t m_polygonCount = 0;
    uint32_t m_cornerCount = 0;
};

// A particle system of the scene; the particle cache resource keeps a pointer to it and
// never deletes it.
struct ABCParticleSystem {
    std::string m_name;
};

class ABCFile : public SceneFile {
public:
    ABCFile() = default;

    // Reads the archive from the open file, or from memory. Here: one log line naming the
    // file, false.
    virtual bool Load(Core::Stream& file, bool triangulate);
    virtual bool LoadFromMemory(Core::Stream& stream, const std::string& path, bool triangulate);
    // Builds the shared object (from the object cache unless rebuild is set), the nodes and
    // the materials through the handler. False here.
    virtual bool Convert(BaseObjectLoaderHandler* handler, bool rebuild);
    virtual void FlattenScene(BaseObjectLoaderHandler* handler);

    virtual uint32_t GetMeshCount() const;
    // Null for a number at or past the count.
    virtual const ABCMesh* GetMesh(uint32_t index) const;
    virtual uint32_t GetMaterialCount() const;
    // The point pass: one point record per point of the mesh (the vector is sized to them),
    // positions times the scale, z negated under flipZ. Answers the point count.
    virtual uint32_t BuildPoints(uint32_t mesh, std::vector<ImportPoint>& points, float scale, bool flipZ);
    // The animation pass: may give the layer a point-level animation made by the handler.
    virtual void BuildAnimation(uint32_t mesh, ObjectLayer& layer, BaseObjectLoaderHandler* handler);
    // The polygon pass over the point records; false when it could not make the polygons.
    virtual bool BuildPolygons(uint32_t mesh, ImportPolygonList& polyList, ImportPoint* points, ObjectLayer& layer,
                               bool flipUVs, bool flipZ);
    virtual void FillMaterial(uint32_t material, Material& target, BaseObjectLoaderHandler* handler);

    uint32_t GetParticleSystemCount() const { return static_cast<uint32_t>(m_particleSystems.size()); }
    const ABCParticleSystem* GetParticleSystem(uint32_t index) const
    {
        return index < m_particleSystems.size() ? &m_particleSystems[index] : nullptr;
    }

    // Reads the scene from the cache file at cachePath when the cache was made from
    // sourcePath with the given signature. False here, and nothing is read or kept.
    bool LoadFromCache(const std::string& cachePath, const std::string& sourcePath, BaseObjectLoaderHandler* handler,
                       const FileSignatureRecord& signature);

    std::vector<ABCParticleSystem> m_particleSystems;
    uint64_t m_fileSize = 0; // filled by the resource
};

} // namespace Orvane::OrvaneResource
