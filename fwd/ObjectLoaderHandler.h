#pragma once
// The renderer's object loader handler: the one process-wide factory and sharing point of
// renderer-side objects that model readers, resources and some renderer nodes use.
//
// Factory: it makes the renderer's kinds of what the readers fill (layers, mesh parts,
// geometries, morphs, point caches, nodes, buffers), so everything read can be drawn.
//
// Sharing: one list of shared entries per kind of loaded data (objects, textures, MDD point
// caches, MDD chunk animations), in the order they were added. A file already loaded is
// handed out again instead of being read a second time; every entry counts its users. Users
// hold the address of the entry's object field (the slot), so a reload into the same entry
// is seen by all of them, and give the slot back to the Release operation of its kind.
// Objects are read from a numbered cache file in the render device's cache folder when a
// valid one exists (caches are off while the folder is empty).
//
// There is one handler at a time. A user takes the current handler with Acquire (a new one
// is made when none exists, and its constructor makes it the current one) and gives it back
// with Release; the destructor clears the current-handler pointer, so the next user after
// the last release gets a fresh, empty handler. Main thread only.

#include "fwd/MeshGeometry.h" // complete, for the covariant factory below
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/SharedEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Core {
class BaseIndexBuffer;
class BaseVertexBuffer;
} // namespace Orvane::Core

namespace Orvane::D3D11 {
class IndexBuffer;
class Texture;
class VertexBuffer;
} // namespace Orvane::D3D11

namespace Orvane::OrvaneResource {
class MDDChunkAnimation;
}

namespace Orvane::Scenegraph {
class BaseNode;
}

namespace Orvane::Fwd {

class MDDChunkAnimation;
class MDDFile;
class MeshGeometry;

class ObjectLoaderHandler : public OrvaneResource::BaseObjectLoaderHandler {
public:
    // The reserved names of the two generated 1 x 1 textures (exact, case counts).
    static constexpr const char* kDefaultTextureName = "_generated_default_texture_";
    static constexpr const char* kDefaultNormalMapName = "_generated_default_normalmap_";

    // ---- shared entries ------------------------------------------------------------------
    // Key, names and the name tests come from the resource side's entry, so point-cache
    // nodes can hold the handler's entries directly.
    using BaseSharedEntry = OrvaneResource::SharedEntry;

    // An entry of one kind: it owns one reference on its object and releases it when the
    // last user lets the entry go.
    template <typename T>
    class LoadedEntry : public OrvaneResource::SharedObjectEntry<T> {
    public:
        LoadedEntry(const std::string& key, const std::string& firstName, T* object);
        ~LoadedEntry() override;
        // Releases the object held, references the new one (the old one lives on in whoever
        // still holds it).
        void SetObject(T* object);
    };
    using LoadedObjectEntry = LoadedEntry<OrvaneResource::Object>;
    using LoadedTextureEntry = LoadedEntry<D3D11::Texture>;
    using LoadedMDDEntry = LoadedEntry<OrvaneResource::MDDFile>;
    using LoadedMDDChunkAnimationEntry = LoadedEntry<OrvaneResource::MDDChunkAnimation>;

    // The reader a source file goes to, chosen by its extension.
    enum class Reader { OBJ, C4D, FBX, SVG, LightWave };
    static Reader ChooseReader(const std::string& path);

    // Makes itself the current handler.
    ObjectLoaderHandler();
    // Lets go of every entry of the four lists (entries that users still hold live on until
    // their last release) and clears the current handler when it is this one.
    ~ObjectLoaderHandler() override;

    ObjectLoaderHandler(const ObjectLoaderHandler&) = delete;
    ObjectLoaderHandler& operator=(const ObjectLoaderHandler&) = delete;

    // The current handler with one more reference, or a new one (which is then current).
    static ObjectLoaderHandler* Acquire();
    // The current handler without a reference, or null.
    static ObjectLoaderHandler* GetCurrent();

    // ---- factory ---------------------------------------------------------------------------
    OrvaneResource::Object* CreateObject() override;
    OrvaneResource::MDDFile* CreateMDDFile() override;
    MDDChunkAnimation* CreateMDDChunkAnimation();
    // Objects loaded through the handler get the renderer's layers (Fwd::ObjectLayer).
    OrvaneResource::ObjectLayer* CreateLayer() override;
    // The layers' mesh parts are the renderer's (Fwd::Mesh); the owning layer is set.
    OrvaneResource::Mesh* CreateMesh() override;
    OrvaneResource::Mesh* CreateMesh(OrvaneResource::ObjectLayer* layer) override;
    // A new, empty mesh geometry with the next process-wide unique id (the first is 1; ids
    // are never reused). The caller owns it.
    MeshGeometry* CreateMeshGeometry() override;
    OrvaneResource::Material* CreateMaterial() override;
    OrvaneResource::SubMaterial* CreateSubMaterial() override;
    // Morphs and point-level animations of the renderer's kind (Fwd::Morph,
    // Fwd::PointLevelAnimation), which make their GPU buffers when prepared.
    OrvaneResource::BaseMorph* CreateMorph(OrvaneResource::ObjectLayer* layer) override;
    OrvaneResource::PointLevelAnimation* CreatePointLevelAnimation() override;
    // An immutable index buffer of count 32-bit indices, or a vertex buffer of count x stride
    // bytes, filled from the array, which the buffer then keeps as its CPU copy and frees
    // with itself (an array made with new[]). The array is freed also when the buffer
    // cannot be made (null then).
    using OrvaneResource::BaseObjectLoaderHandler::CreateIndexBuffer;
    using OrvaneResource::BaseObjectLoaderHandler::CreateVertexBuffer;
    Core::BaseIndexBuffer* CreateIndexBuffer(uint32_t* indices, uint32_t count);
    Core::BaseVertexBuffer* CreateVertexBuffer(uint8_t* vertices, uint32_t count, uint32_t stride);

    OrvaneResource::ObjectNode* CreateObjectNode() override;
    // The morph controller stays the base's (none) until a renderer one exists.
    OrvaneResource::MDDNode* CreateMDDNode() override;
    OrvaneResource::SplineDeformerNode* CreateSplineDeformerNode() override;
    Scenegraph::Node* CreateClonerNode() override;
    Scenegraph::Node* CreatePlainEffector() override;
    Scenegraph::Node* CreateTargetEffector() override;
    Scenegraph::Node* CreateRandomiseEffector() override;
    Scenegraph::Node* CreateSineEffector() override;
    Scenegraph::SplineNode* CreateSplineNode() override;
    Scenegraph::LightNode* CreateLightNode() override;
    Scenegraph::CameraNode* CreateCameraNode() override;

    // A new engine node of the kind of an imported scene node: the first kind of the table
    // the source is of decides (instancer, object, morph controller, light, camera, bone,
    // MDD node, spline deformer, cloner, the effectors, fracture, spline, else a plain
    // transform node); the source's node copy then fills it. Null for a source that is no
    // transform node. The caller owns it.
    static Scenegraph::BaseNode* CreateSceneNode(Scenegraph::BaseNode* source);

    // ---- shared objects --------------------------------------------------------------------
    // The first object entry that matches the path; no use is added.
    OrvaneResource::Object** FindObject(const std::string& path) override;
    // The slot of the shared object of the path with one use added, or null. The last
    // matching entry is the candidate; in the player's situation (an archive mounted or a
    // search path pushed) it is handed out without touching the file, else the file is read
    // again into it. An entry naming the exact path wins over a match by file name.
    OrvaneResource::Object** LoadObject(const std::string& path, OrvaneResource::Object* loaderContext,
                                        bool skipCache) override;
    // Registers an object built elsewhere under the name; the entry takes its own reference.
    OrvaneResource::Object** AddLoadedObject(OrvaneResource::Object* object, const std::string& name) override;
    // Gives one use of the slot back; the last use removes the entry. Unknown slots are
    // ignored.
    void ReleaseObject(OrvaneResource::Object** slot) override;

    OrvaneResource::MDDFileEntry* FindMDDFile(const std::string& path) override;
    OrvaneResource::MDDFileEntry* LoadMDDFile(const std::string& path) override;
    void ReleaseMDDFile(OrvaneResource::MDDFileEntry* entry) override;

    OrvaneResource::MDDChunkAnimationEntry* FindMDDChunkAnimation(const std::string& path);
    OrvaneResource::MDDChunkAnimationEntry* LoadMDDChunkAnimation(const std::string& path);
    void ReleaseMDDChunkAnimation(OrvaneResource::MDDChunkAnimationEntry* entry);

    // ---- object and scene caches -------------------------------------------------------------
    // The name of object cache n of a source: the cache folder, '\', the source's file name
    // and extension, ".cache." and "00%d" of n (ship.obj.cache.009, ship.obj.cache.0010).
    static std::string ObjectCacheName(const std::string& cacheFolder, const std::string& sourcePath, uint32_t n);
    // The render device's cache folder; empty (caches off) without a device.
    static std::string GetCacheFolder();
    // Writes the next free numbered cache of the source; existing caches are never replaced.
    // False, with a log, when the cache file cannot be created; false with caches off.
    bool SaveObjectCache(const std::string& sourcePath, OrvaneResource::Object* object,
                         const OrvaneResource::FileSignatureRecord& signature) override;
    // Tries the source's caches in listing order; true when one was accepted.
    bool LoadObjectCache(const std::string& sourcePath, OrvaneResource::Object* object,
                         const OrvaneResource::FileSignatureRecord& signature) override;
    // The scene-cache lookup of a scene file type (one with LoadFromCache (cache path, source
    // path, handler, signature)): each ".scenecache" file of the source in listing order until
    // one is accepted. False with caches off.
    template <typename SceneFile>
    static bool LoadSceneCache(ObjectLoaderHandler* handler, const std::string& path, SceneFile& sceneFile,
                               const OrvaneResource::FileSignatureRecord& signature);

    // ---- textures ------------------------------------------------------------------------
    // The 1 x 1 opaque white texture and the 1 x 1 flat normal map (B8G8R8A8_UNORM, shader
    // resource only), kept under their reserved names; the caller receives a reference of its
    // own. Null when there is no render device or the texture cannot be made.
    D3D11::Texture* GetDefaultTexture() override;
    D3D11::Texture* GetDefaultNormalMap() override;
    // A texture named by a model file, resolved around the model (the object name), with a
    // reference for the caller; null when it cannot be found or loaded (the name is then
    // added to the missing files). The flag is not used.
    D3D11::Texture* LoadTexture(const std::string& path, int32_t flag, const std::string& objectName) override;
    // The readers' form: anchored at the object being loaded through LoadObject.
    D3D11::Texture* LoadTexture(const std::string& path) override;
    // A texture by the name stored in a cache record; never null while a device exists (the
    // default texture stands in for one that cannot be loaded).
    D3D11::Texture* LoadTextureByName(const std::string& name);
    D3D11::Texture* GetTexture(const std::string& name) override { return LoadTextureByName(name); }
    // The first texture entry one of whose names equals the name (case ignored), or null.
    LoadedTextureEntry* FindTextureEntry(const std::string& name) const;
    // Gives every shared texture without one a full mip chain, in place.
    void GenerateMipMaps() override;

    // The four lists, for inspection.
    const std::vector<LoadedObjectEntry*>& GetObjectEntries() const { return m_objects; }
    const std::vector<LoadedTextureEntry*>& GetTextureEntries() const { return m_textures; }
    const std::vector<LoadedMDDEntry*>& GetMDDEntries() const { return m_mddFiles; }
    const std::vector<LoadedMDDChunkAnimationEntry*>& GetChunkAnimationEntries() const { return m_chunkAnimations; }

    // True in the player's situation: a project archive is mounted or a search path pushed.
    static bool IsPlayerSituation();

protected:
    // Reads one object cache file (the object's cache reader); a seam for tests.
    virtual bool ReadObjectCache(const std::string& cachePath, const std::string& sourcePath,
                                 OrvaneResource::Object* object, const OrvaneResource::FileSignatureRecord& signature);
    // Reads the source file with the reader of its extension; a seam for tests.
    virtual bool ReadObjectFile(Reader reader, const std::string& path, OrvaneResource::Object* object,
                                void* loaderContext);

private:
    // The cache files of the source matching the pattern suffix (".cache.*" or
    // ".scenecache.*"), full paths in listing order; none with caches off.
    static std::vector<std::string> ListCaches(const std::string& sourcePath, const char* suffix);
    D3D11::Texture* GetGeneratedTexture(const char* name, uint32_t texel);
    // Creates a texture and loads the file; null (the texture released) on failure.
    static D3D11::Texture* LoadTextureFile(const std::string& path);

    std::vector<LoadedObjectEntry*> m_objects;
    std::vector<LoadedTextureEntry*> m_textures;
    std::vector<LoadedMDDEntry*> m_mddFiles;
    std::vector<LoadedMDDChunkAnimationEntry*> m_chunkAnimations;
    // The source path of the object LoadObject is reading, which anchors its textures.
    std::string m_loadingObjectPath;

    static ObjectLoaderHandler* s_current;
};

template <typename SceneFile>
bool ObjectLoaderHandler::LoadSceneCache(ObjectLoaderHandler* handler, const std::string& path, SceneFile& sceneFile,
                                         const OrvaneResource::FileSignatureRecord& signature)
{
    for (const std::string& cachePath : ListCaches(path, ".scenecache.*"))
        if (sceneFile.LoadFromCache(cachePath, path, handler, signature))
            return true;
    return false;
}

} // namespace Orvane::Fwd
