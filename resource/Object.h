#pragma once
// A mesh object resource: the layers of a model file (each with its number, points and
// polygons) and its surfaces (each with the material record it was loaded with, the working
// copy that drawing reads, and the effect it is drawn with).
//
// Layers are made through an ObjectLoader, so the renderer can hand out layers that also
// carry GPU data; without one the object makes plain layers. Main thread only.

#include "Core/System/RefCounter.h"
#include "resource/Material.h"
#include "resource/MaterialDescription.h"
#include "resource/MaterialList.h"
#include "resource/ObjectLayer.h"
#include "resource/lightwave/LwoFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Core {
class BaseUberShader;
class Stream;
} // namespace Orvane::Core

namespace Orvane::OrvaneResource {

class ABCFile;
class BaseObjectLoaderHandler;
class C4DFile;
class FBXFile;
class ObjectLoadTemporaryBuffers;
struct FileSignatureRecord;
struct ImportMapRecord;
struct ImportPoint;

class Mesh;
class MeshGeometry;

// What an object's layers are made through.
class ObjectLoader {
public:
    virtual ~ObjectLoader();
    virtual ObjectLayer* CreateLayer();
    // A layer's mesh parts and their geometries; the caller owns them.
    virtual Mesh* CreateMesh();
    virtual MeshGeometry* CreateMeshGeometry();
};

class Object : public Core::RefCounter {
public:
    // The name of objects loaded from memory.
    static constexpr const char* kMemoryName = "LoadedFromMemory";

    Object() = default;
    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Loads a LightWave object (LWO2) from memory. Through a loader handler the object is
    // converted in full (materials from its surfaces, layers through the import passes) and,
    // once the bytes are read, fails without the handler's import settings. Through a plain
    // loader (or none) each layer keeps one vertex per point and one mesh part per surface,
    // without the passes. Anything loaded before is dropped first. False, with a warning and
    // an empty object, when the data is not a LightWave object; damaged chunks inside one
    // are read as far as their bytes go.
    bool LoadLightWaveFromMemory(const void* data, size_t size, ObjectLoader* loader);

    // --- readers of model files -------------------------------------------------------
    // Each reads a file (search paths and the mounted archive apply) into the object,
    // making its layers through the handler; the loader context is passed on to the
    // readers untouched. Every reader needs the handler's import settings and fails without
    // them (the LightWave reader after reading the file, the others before opening it).
    bool LoadLightWaveObject(const std::string& path, BaseObjectLoaderHandler* handler, void* loaderContext);
    // extraElementLimit: -1 for none.
    bool LoadOBJ(const std::string& path, BaseObjectLoaderHandler* handler, void* loaderContext,
                 int32_t extraElementLimit = -1);
    bool LoadC4D(const std::string& path, BaseObjectLoaderHandler* handler, void* loaderContext);
    bool LoadFBX(const std::string& path, BaseObjectLoaderHandler* handler, void* loaderContext);
    bool LoadSVG(const std::string& path, BaseObjectLoaderHandler* handler, void* loaderContext);

    // --- LightWave conversion -----------------------------------------------------------
    // Reads the named object through the file hook and converts it; the object takes the
    // path as its name.
    bool LoadLightWave(const std::string& path, BaseObjectLoaderHandler* handler);
    // Converts the parsed file in progress: a material per surface, then a layer per source
    // layer. False only without import settings.
    bool ConvertLightWave(BaseObjectLoaderHandler* handler);
    // One source layer: its polygon runs through the import passes (curve runs become curve
    // groups, bone runs are passed over), its morph maps as morphs, its pivot; a layer of
    // points alone becomes a point cloud when vertex data is retained. Null without import
    // settings.
    ObjectLayer* ConvertLightWaveLayer(const LwoLayer& source, BaseObjectLoaderHandler* handler);
    // The reader's file hooks: acquire (mode 2) reads the named file, or copies the memory
    // block being loaded, into a buffer remembered process-wide; release (mode 4) frees it.
    // Files of 4 GiB or more are refused, since the hook passes sizes as 32 bits.
    static bool ReadFileBytes(const char* name, int32_t mode, uint8_t** data, uint32_t* size);
    static bool CopyMemoryBytes(const char* name, int32_t mode, uint8_t** data, uint32_t* size);

    // --- scene conversions ----------------------------------------------------------------
    // One layer per mesh (polygon object) of a scene its bridge has read, materials from the
    // scene's (one default material when it has none). False without import settings.
    bool ConvertCinema4DScene(C4DFile& scene, BaseObjectLoaderHandler* handler);
    bool ConvertFbxScene(FBXFile& scene, BaseObjectLoaderHandler* handler);
    bool ConvertAlembicScene(ABCFile& scene, BaseObjectLoaderHandler* handler);

    // Logs the assertion "importProperties" and answers false when the handler carries no
    // import settings.
    static bool HasImportProperties(const BaseObjectLoaderHandler* handler);
    // Puts a weight naming the record into the point's weight block (made from the scratch
    // pools on first use), unless the block names the record already or holds 20 weights.
    static void AddImportWeight(ObjectLoadTemporaryBuffers& pools, ImportPoint& point, ImportMapRecord* record,
                                float weight);

    // --- object caches ----------------------------------------------------------------
    // The cache file: a 4,120-byte header (version, name, signature, material and layer
    // counts), then each material's record and each layer's record.
    static constexpr int32_t kCacheVersion = 3002;
    static constexpr uint32_t kCacheNameBytes = 4096;
    static constexpr uint32_t kCacheHeaderBytes = 4120;

    // Writes the object's cache under the source file's signature; false when the stream
    // takes fewer bytes than written.
    bool WriteCache(Core::Stream& stream, const FileSignatureRecord& signature) const;
    // Opens the cache (search paths and the mounted archive; a cache the archive lacks is
    // then looked for on disk) and reads it. False when it opens nowhere or is not a cache of
    // this source under these settings.
    bool LoadFromCache(const std::string& cachePath, const std::string& sourcePath, BaseObjectLoaderHandler* handler,
                       const FileSignatureRecord& signature);
    // Reads a cache: false, silently, for another version or signature, and false with a
    // warning when a material record is cut short; a layer record that fails is dropped and
    // the next one read. The object takes the source path as its name.
    bool ReadCache(Core::Stream& stream, const std::string& sourcePath, BaseObjectLoaderHandler* handler,
                   const FileSignatureRecord& signature);

    // The file names of the textures the materials use (colour, normal, diffuse, specular,
    // alpha, ambient occlusion, roughness and metallicness maps, in that order per material),
    // each once; the generated defaults are never listed.
    void GetTextureFiles(std::vector<std::string>& files) const;

    // The first layer with the model file's layer number, or null.
    ObjectLayer* FindLayer(int32_t number) const;

    void Clear();

    const std::string& GetName() const { return m_name; }
    // The file the object was loaded from (system path); empty for objects from memory.
    void SetPath(const std::string& path) { m_path = path; }
    const std::string& GetPath() const { return m_path; }
    const std::vector<ObjectLayer*>& GetLayers() const { return m_layers; }
    // Appends a layer, which the object then owns (null is ignored).
    void AddLayer(ObjectLayer* layer)
    {
        if (layer)
            m_layers.push_back(layer);
    }
    // The materials, a reference held on each; the layers hold their own on those they use.
    MaterialList& GetSurfaces() { return m_surfaces; }
    const MaterialList& GetSurfaces() const { return m_surfaces; }

private:
    bool ReadAndConvertLightWave(const char* readerName, LwoFileAccessFunction hook, BaseObjectLoaderHandler* handler);
    bool ConvertLightWaveFromMemory(const uint8_t* data, uint32_t size, BaseObjectLoaderHandler* handler);

    std::string m_name;
    LwoFile* m_lwoFile = nullptr; // the LightWave file being converted, null at other times
    std::string m_path;
    std::vector<ObjectLayer*> m_layers; // owned
    MaterialList m_surfaces;
};

} // namespace Orvane::OrvaneResource
