#pragma once
// The loader-handler base: the factory and sharing interface through which the model
// readers create the engine-side objects they fill (objects, layers, meshes, materials,
// nodes, buffers), load textures, and share loaded objects and point caches. The
// renderer's handler derives from it and overrides the factories; the base answers none
// for every factory the renderer alone can fill, so a handler (the renderer's, or the
// plain one of a test) can be built up one operation at a time. Layers, meshes and mesh
// geometries default to the plain ones of ObjectLoader.
//
// A resource points the handler at a copy of its importer's options just before a load
// and clears the pointer afterwards; the readers take their options from there, and the
// handler's two name lists collect what the load could not find. Main thread only.

#include "Core/System/RefCounter.h"
#include "resource/Object.h"
#include "resource/SharedEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::D3D11 {
class IndexBuffer;
class Texture;
class VertexBuffer;
} // namespace Orvane::D3D11

namespace Orvane::Scenegraph {
class CameraNode;
class LightNode;
class Node;
class SplineNode;
} // namespace Orvane::Scenegraph

namespace Orvane::OrvaneResource {

class BaseMorph;
class MDDFile;
class MDDNode;
class MorphNode;
class ObjectNode;
class PointLevelAnimation;
class SplineDeformerNode;
class SubMaterial;
struct FileSignatureRecord;
struct ObjectLoadOptions;

class BaseObjectLoaderHandler : public Core::RefCounter, public ObjectLoader {
public:
    BaseObjectLoaderHandler() = default;
    BaseObjectLoaderHandler(const BaseObjectLoaderHandler&) = delete;
    BaseObjectLoaderHandler& operator=(const BaseObjectLoaderHandler&) = delete;

    // --- virtual operations, in their fixed order ------------------------------------
    // Frees both name lists.
    ~BaseObjectLoaderHandler() override;

    // Factories of the objects the readers fill; the caller owns what they make.
    virtual Object* CreateObject();
    virtual MDDFile* CreateMDDFile();
    // A layer for the object (the base makes it through CreateLayer).
    virtual ObjectLayer* CreateObjectLayer(Object* parent);
    // An empty mesh part for the layer (the base makes it through CreateMesh()).
    virtual Mesh* CreateMesh(ObjectLayer* layer);
    using ObjectLoader::CreateMesh;
    // An empty mesh geometry; the renderer's carries the next unique id.
    MeshGeometry* CreateMeshGeometry() override;
    virtual Material* CreateMaterial();
    // A new, empty sub-material record (reference count 1); none here.
    virtual SubMaterial* CreateSubMaterial();
    // A morph target for the layer, of the renderer's kind; none here, and a layer record's
    // morphs are then stepped over.
    virtual BaseMorph* CreateMorph(ObjectLayer* layer);
    // A plain transform node of the renderer's kind.
    virtual Scenegraph::Node* CreateSceneNode();
    virtual D3D11::IndexBuffer* CreateIndexBuffer();
    virtual D3D11::VertexBuffer* CreateVertexBuffer();

    // Textures, with a reference for the caller.
    virtual D3D11::Texture* GetDefaultTexture();
    virtual D3D11::Texture* GetDefaultNormalMap();
    virtual D3D11::Texture* LoadTexture(const std::string& path);
    // A texture named by a model file: the flag is set for a normal map, and relative paths
    // resolve against the model's own path. The base hands the path to the form above.
    virtual D3D11::Texture* LoadTexture(const std::string& path, int32_t normalMap, const std::string& objectPath);
    virtual D3D11::Texture* GetTexture(const std::string& name);

    // Shared objects: each answers the object slot of a shared entry (the entry keeps the
    // object there) and adds a use; ReleaseObject gives one back.
    virtual Object** FindObject(const std::string& name);
    virtual Object** LoadObject(const std::string& path, Object* parent, bool skipCache);
    virtual Object** AddLoadedObject(Object* object, const std::string& name);
    virtual void ReleaseObject(Object** slot);

    // Shared point caches, one per path; each answer adds a use to the entry.
    virtual MDDFileEntry* FindMDDFile(const std::string& path);
    virtual MDDFileEntry* LoadMDDFile(const std::string& path);
    virtual void ReleaseMDDFile(MDDFileEntry* entry);

    // A point-level animation of the renderer's kind; a plain one here.
    virtual PointLevelAnimation* CreatePointLevelAnimation();

    // Engine nodes of imported scenes; the caller owns them.
    virtual ObjectNode* CreateObjectNode();
    virtual MorphNode* CreateMorphNode();
    virtual MDDNode* CreateMDDNode();
    virtual SplineDeformerNode* CreateSplineDeformerNode();
    virtual Scenegraph::Node* CreateClonerNode();
    // Effectors belong to the renderer: none here.
    virtual Scenegraph::Node* CreatePlainEffector();
    virtual Scenegraph::Node* CreateTargetEffector();
    virtual Scenegraph::Node* CreateRandomiseEffector();
    virtual Scenegraph::Node* CreateSineEffector();
    virtual Scenegraph::SplineNode* CreateSplineNode();
    // A new default light node and a new default perspective camera node.
    virtual Scenegraph::LightNode* CreateLightNode();
    virtual Scenegraph::CameraNode* CreateCameraNode();

    // Object caches: false here.
    virtual bool SaveObjectCache(const std::string& sourcePath, Object* object, const FileSignatureRecord& signature);
    virtual bool LoadObjectCache(const std::string& sourcePath, Object* object, const FileSignatureRecord& signature);
    // Builds the missing mip levels of the shared textures; nothing here.
    virtual void GenerateMipMaps();

    // --- name lists ------------------------------------------------------------------
    // Empties both lists, keeping their storage; resources call it before each load.
    void ClearNameLists();

    // The options of the load in progress (not owned), or null. Its first ten fields are
    // the loader settings that the file signature folds in.
    const ObjectLoadOptions* m_importSettings = nullptr;
    // The error messages of the current load (an object, point cache, parent or goal of a
    // scene that was not found, an object that failed to load).
    std::vector<std::string> m_loadMessages;
    // The name of each file (object, point cache, texture) the current load could not find
    // or resolve, appended beside its message.
    std::vector<std::string> m_missingFiles;
};

} // namespace Orvane::OrvaneResource
