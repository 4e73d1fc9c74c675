#pragma once
// Imported scenes for the scene node tests, standing in for the scene importers: a builder
// of imported node trees (scene root, objects showing layers of mesh objects, cameras,
// lights, bones, nulls, point caches, spline deformers, splines, instancers), and scene
// resources of each accepted class that own such a tree.

#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Resource/BaseSceneResource.h"
#include "fwd/Bone.h"
#include "fwd/LightNode.h"
#include "fwd/ObjectInstancerNode.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectNode.h"
#include "fwd/SplineNode.h"
#include "resource/LwoTestSupport.h"
#include "resource/MDDNode.h"
#include "resource/Object.h"
#include "resource/SplineDeformerNode.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LWSSceneRootNode.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Orvane::FwdFX::Testing {

// Mesh objects get the renderer's layers, as through the program's loader.
class RendererLayerLoader : public OrvaneResource::ObjectLoader {
public:
    OrvaneResource::ObjectLayer* CreateLayer() override { return new Fwd::ObjectLayer(); }
};

// A mesh object of `layers` one-triangle layers (named as given; "" for none) loaded from
// the path's file name (one reference for the caller).
inline OrvaneResource::Object* MakeMeshObject(const std::string& path, std::vector<std::string> layerNames = {""})
{
    Test::LwoBuilder b;
    b.Tags({"Chrome"});
    for (size_t i = 0; i < layerNames.size(); ++i) {
        b.Layer(static_cast<uint16_t>(i), layerNames[i].c_str()).Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
        b.Faces({{0, 1, 2}});
        b.PolygonTags("SURF", {{0, 0}});
    }
    const std::vector<uint8_t> bytes = b.Bytes();
    auto* object = new OrvaneResource::Object();
    RendererLayerLoader loader;
    EXPECT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), &loader));
    object->SetPath(path);
    return object;
}

// Builds one imported tree. Every node but the root stays owned by the builder; the root
// is handed to a scene resource (which deletes only the root), so the builder must outlive
// the resource's users.
class ImportedSceneBuilder {
public:
    ImportedSceneBuilder()
        : m_root(new Scenegraph::LWSSceneRootNode())
    {
        m_root->SetName("Scene");
        m_root->SetIdText("root");
    }
    ~ImportedSceneBuilder()
    {
        delete m_root;
        for (OrvaneResource::Object* object : m_objects)
            object->Release();
    }
    ImportedSceneBuilder(const ImportedSceneBuilder&) = delete;
    ImportedSceneBuilder& operator=(const ImportedSceneBuilder&) = delete;

    Scenegraph::LWSSceneRootNode* Root() const { return m_root; }

    // A node of the type under the parent (the root for null), named, with its id text.
    template <typename T>
    T* Add(const char* name, const char* idText, Scenegraph::BaseNode* parent = nullptr)
    {
        auto node = std::make_unique<T>();
        node->SetName(name);
        node->SetIdText(idText);
        (parent ? parent : m_root)->AddChild(node.get());
        T* raw = node.get();
        m_nodes.push_back(std::move(node));
        return raw;
    }

    // A node made elsewhere (for example one that is no transform node) under the parent.
    template <typename T>
    T* Adopt(std::unique_ptr<T> node, Scenegraph::BaseNode* parent = nullptr)
    {
        T* raw = node.get();
        (parent ? parent : m_root)->AddChild(raw);
        m_nodes.push_back(std::move(node));
        return raw;
    }

    // An object node showing the layer (1-based) of the mesh object.
    Fwd::ObjectNode* AddObject(const char* name, const char* idText, OrvaneResource::Object* object,
                               int32_t layerIndex = 1, Scenegraph::BaseNode* parent = nullptr)
    {
        Fwd::ObjectNode* node = Add<Fwd::ObjectNode>(name, idText, parent);
        node->SetObject(object);
        node->SetLayerIndex(layerIndex);
        return node;
    }

    // A mesh object kept alive with the tree.
    OrvaneResource::Object* Mesh(const std::string& path, std::vector<std::string> layerNames = {""})
    {
        m_objects.push_back(MakeMeshObject(path, std::move(layerNames)));
        return m_objects.back();
    }

    // The root goes to the caller (a scene resource); the nodes below stay here.
    Scenegraph::LWSSceneRootNode* TakeRoot()
    {
        Scenegraph::LWSSceneRootNode* root = m_root;
        m_root = nullptr;
        return root;
    }

private:
    Scenegraph::LWSSceneRootNode* m_root;
    std::vector<std::unique_ptr<Scenegraph::BaseNode>> m_nodes;
    std::vector<OrvaneResource::Object*> m_objects;
};

// A loaded scene resource of any accepted class: the given class id and the imported tree
// of a builder (not owned). FBX scenes list their animation stacks.
class ImportedSceneResource : public FXBase::BaseSceneResource {
public:
    ImportedSceneResource(const char* classId, Scenegraph::BaseNode* root)
        : m_classId(classId), m_root(root)
    {
    }
    const char* GetTypeId() const override { return m_classId.c_str(); }
    Scenegraph::BaseNode* GetImportedRoot() const override { return m_root; }
    uint32_t GetNumAnimationStacks() const override { return static_cast<uint32_t>(m_animationStacks.size()); }
    std::string GetAnimationStackName(uint32_t index) const override
    {
        return index < m_animationStacks.size() ? m_animationStacks[index] : std::string();
    }

    std::vector<std::string> m_animationStacks;

private:
    std::string m_classId;
    Scenegraph::BaseNode* m_root;
};

// Adds the resource to the document's resources; answers its id.
inline uint32_t AddResource(FXBase::Document& document, FXBase::Resource* resource, const std::string& path)
{
    FXBase::ResourceManager* manager = document.GetResourceManager();
    const uint32_t id = manager->GetFreeResourceId();
    if (auto* scene = dynamic_cast<FXBase::BaseSceneResource*>(resource))
        scene->SetPath(path);
    resource->SetId(id);
    manager->AddResource(resource);
    resource->Release();
    return id;
}

} // namespace Orvane::FwdFX::Testing
