#pragma once
// A Cinema 4D scene. The format is not published and no reader of it exists here, so Load
// fails with one log line naming the file; a reader implements the passes below by deriving
// from the class. The mesh object's Cinema 4D conversion reads a loaded scene through them:
// its polygon objects (name, points, joint weights, polygon and corner counts), their
// polygon and tag passes, and its materials.
//
// The handler also asks the scene to take itself from one of the ".scenecache" files kept
// beside the object caches before the scene file itself is read; with no reader no scene
// cache can be read back, so LoadFromCache answers false and the caller goes on with the
// scene file.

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

// The weights of one joint over a polygon object's points.
struct C4DJointWeights {
    std::string m_name;
    std::vector<float> m_weights; // one per point
};

struct C4DPolygonObject {
    std::string m_name;
    std::vector<float> m_points; // three floats a point, as the scene stores them
    std::vector<C4DJointWeights> m_jointWeights;
    uint32_t m_polygonCount = 0;
    uint32_t m_cornerCount = 0;

    uint32_t GetPointCount() const { return static_cast<uint32_t>(m_points.size() / 3); }
};

class C4DFile : public SceneFile {
public:
    C4DFile() = default;

    // Reads the document from the open stream. Here: one log line naming the file, false.
    virtual bool Load(const std::string& path, Core::Stream& stream);
    // Builds the shared object (from the object cache unless rebuild is set), the nodes and
    // the materials through the handler. False here.
    virtual bool Convert(BaseObjectLoaderHandler* handler, bool rebuild);
    // The flatten step of the converter (flatten scene set); nothing without scene nodes.
    virtual void FlattenScene(BaseObjectLoaderHandler* handler);

    virtual uint32_t GetPolygonObjectCount() const;
    // Null for a number at or past the count.
    virtual const C4DPolygonObject* GetPolygonObject(uint32_t index) const;
    virtual uint32_t GetMaterialCount() const;
    // The polygon pass of one polygon object into the list, over the point records the
    // conversion filled from its points; false when it could not make its polygons.
    virtual bool BuildPolygons(uint32_t object, ImportPolygonList& polyList, ImportPoint* points, ObjectLayer& layer);
    // The tag pass run after the polygon pass.
    virtual void ApplyTags(uint32_t object, ImportPolygonList& polyList, ImportPoint* points, ObjectLayer& layer);
    // Fills a material made with the default settings from a scene material.
    virtual void FillMaterial(uint32_t material, Material& target, BaseObjectLoaderHandler* handler);

    // Reads the scene from the cache file at cachePath when the cache was made from
    // sourcePath with the given signature. False here, and nothing is read or kept.
    bool LoadFromCache(const std::string& cachePath, const std::string& sourcePath, BaseObjectLoaderHandler* handler,
                       const FileSignatureRecord& signature);
};

} // namespace Orvane::OrvaneResource
