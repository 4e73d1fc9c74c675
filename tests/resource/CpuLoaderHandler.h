#pragma once
// Test helper: a loader handler that makes plain objects (no GPU): plain objects, layers,
// meshes, geometries, morphs, point-level animations, materials, point caches and nodes,
// with a small shared list of loaded objects and point caches keyed by path. Every factory
// call is counted by name, and each morph and animation made is noted in order. Also the
// byte helpers the record tests share.

#include "Core/System/MemStream.h"
#include "resource/BaseMorph.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/MDDFile.h"
#include "resource/MDDNode.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectNode.h"
#include "resource/PointLevelAnimation.h"
#include "resource/SplineDeformerNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/SplineNode.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Test {

class CpuMorph : public OrvaneResource::BaseMorph {
public:
    void Prepare() override { ++m_prepared; }
    int m_prepared = 0;
};

class CpuLoaderHandler : public OrvaneResource::BaseObjectLoaderHandler {
public:
    ~CpuLoaderHandler() override
    {
        for (auto& entry : m_objects)
            if (entry->object)
                entry->object->Release();
        for (auto& [key, entry] : m_caches) {
            if (entry->m_object)
                entry->m_object->Release();
            entry->Release();
        }
    }

    OrvaneResource::Object* CreateObject() override { return Count("CreateObject", new OrvaneResource::Object()); }
    OrvaneResource::MDDFile* CreateMDDFile() override { return Count("CreateMDDFile", new OrvaneResource::MDDFile()); }
    OrvaneResource::ObjectLayer* CreateObjectLayer(OrvaneResource::Object*) override
    {
        return Count("CreateObjectLayer", new OrvaneResource::ObjectLayer());
    }
    OrvaneResource::Material* CreateMaterial() override
    {
        return Count("CreateMaterial", new OrvaneResource::Material());
    }
    Scenegraph::Node* CreateSceneNode() override { return Count("CreateSceneNode", new Scenegraph::Node()); }
    OrvaneResource::ObjectLayer* CreateLayer() override { return new OrvaneResource::ObjectLayer(); }
    OrvaneResource::MeshGeometry* CreateMeshGeometry() override
    {
        return m_makeGeometries ? new OrvaneResource::MeshGeometry() : nullptr;
    }
    OrvaneResource::BaseMorph* CreateMorph(OrvaneResource::ObjectLayer*) override
    {
        m_made.push_back("morph");
        return Count("CreateMorph", new CpuMorph());
    }
    OrvaneResource::PointLevelAnimation* CreatePointLevelAnimation() override
    {
        m_made.push_back("animation");
        return Count("CreatePointLevelAnimation", new OrvaneResource::PointLevelAnimation());
    }
    OrvaneResource::ObjectNode* CreateObjectNode() override
    {
        return Count("CreateObjectNode", new OrvaneResource::ObjectNode());
    }
    OrvaneResource::MDDNode* CreateMDDNode() override { return Count("CreateMDDNode", new OrvaneResource::MDDNode()); }
    OrvaneResource::SplineDeformerNode* CreateSplineDeformerNode() override
    {
        return Count("CreateSplineDeformerNode", new OrvaneResource::SplineDeformerNode());
    }
    Scenegraph::SplineNode* CreateSplineNode() override
    {
        return Count("CreateSplineNode", new Scenegraph::SplineNode());
    }

    // Shared objects by name: the slot of the entry, one use per answer.
    OrvaneResource::Object** FindObject(const std::string& name) override
    {
        for (auto& entry : m_objects) {
            if (entry->name == name && entry->object) {
                ++entry->uses;
                return &entry->object;
            }
        }
        return nullptr;
    }
    OrvaneResource::Object** AddLoadedObject(OrvaneResource::Object* object, const std::string& name) override
    {
        m_objects.push_back(std::make_unique<ObjectEntry>(ObjectEntry{object, name, 1}));
        return &m_objects.back()->object;
    }
    void ReleaseObject(OrvaneResource::Object** slot) override
    {
        for (auto& entry : m_objects) {
            if (&entry->object == slot && entry->object && --entry->uses == 0) {
                entry->object->Release();
                entry->object = nullptr;
            }
        }
    }

    // Point caches by path, loaded once.
    OrvaneResource::MDDFileEntry* FindMDDFile(const std::string& path) override
    {
        const auto found = m_caches.find(path);
        if (found == m_caches.end())
            return nullptr;
        found->second->AddRef();
        return found->second;
    }
    OrvaneResource::MDDFileEntry* LoadMDDFile(const std::string& path) override
    {
        if (OrvaneResource::MDDFileEntry* entry = FindMDDFile(path))
            return entry;
        auto* cache = CreateMDDFile();
        if (!cache->Load(path)) {
            cache->Release();
            m_loadMessages.push_back("Unable to load MDD file: " + path);
            m_missingFiles.push_back(path);
            return nullptr;
        }
        auto* entry = new OrvaneResource::MDDFileEntry();
        entry->m_key = path;
        entry->AddUserName(path);
        entry->m_object = cache;
        m_caches[path] = entry;
        entry->AddRef(); // the caller's use
        return entry;
    }
    void ReleaseMDDFile(OrvaneResource::MDDFileEntry* entry) override
    {
        if (entry)
            entry->Release();
    }

    // Whether CreateMeshGeometry makes one; the morphs and animations made, in order.
    bool m_makeGeometries = true;
    std::vector<std::string> m_made;

    int Calls(const std::string& name) const
    {
        const auto found = m_calls.find(name);
        return found == m_calls.end() ? 0 : found->second;
    }

private:
    struct ObjectEntry {
        OrvaneResource::Object* object;
        std::string name;
        int uses;
    };

    template <typename T>
    T* Count(const char* name, T* made)
    {
        ++m_calls[name];
        return made;
    }

    std::map<std::string, int> m_calls;
    std::vector<std::unique_ptr<ObjectEntry>> m_objects;
    std::map<std::string, OrvaneResource::MDDFileEntry*> m_caches; // one reference each
};

using Bytes = std::vector<uint8_t>;

// The bytes a writer puts into a memory stream.
template <typename WriteFn>
Bytes Written(WriteFn&& write)
{
    Core::MemStream stream;
    write(stream);
    const uint8_t* data = stream.GetData();
    return Bytes(data, data + stream.GetSize());
}

// A reading stream over exactly the given bytes (borrowed: keep them alive).
inline void ReadFrom(Core::MemStream& stream, Bytes& bytes)
{
    stream.Attach(bytes.data(), bytes.size(), 0);
}

template <typename T>
T At(const Bytes& bytes, size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template <typename T>
void SetAt(Bytes& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

} // namespace Orvane::Test
