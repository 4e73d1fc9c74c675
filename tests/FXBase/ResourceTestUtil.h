#pragma once
// Fixtures of the resource tests: an importer class whose resource is named after its
// "Filename" (a name holding "fail" fails to import, one holding "mesh" brings
// sub-resource 2), a catalogue for it, and a current document whose factories know it.

#include "FXBaseTestUtil.h"

#include "Core/System/FileStream.h"
#include "Core/System/MemStream.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Scene.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvane::FXBase::Testing {

class TestResource : public Resource {
public:
    static constexpr const char* kTypeId = "0A1B2C3D-0000-4000-8000-0000000000B1";
    using Resource::Resource;

    const char* GetTypeId() const override { return kTypeId; }
    std::string GetName() const override { return m_name; }
    std::string m_name;
    int m_finished = 0;
    void FinishLoading() override { ++m_finished; }

protected:
    ~TestResource() override = default;
};

class TestImporter : public ResourceImporter {
public:
    static constexpr const char* kClassId = "0A1B2C3D-0000-4000-8000-0000000000A1";
    // The archive the calling thread's file lookups used during the last import.
    static inline Core::ZipUtils::ZipFile* s_archiveSeen = nullptr;
    static inline int s_imports = 0;

    std::string m_fileName;
    float m_scale = 1.0f;
    float m_offline = 0.0f;

    TestImporter()
    {
        AddPropertyString("", "Filename", "", &m_fileName);
        AddPropertyFloat("", "Resource Offline", "0", &m_offline);
        AddPropertyFloat("Options", "Scale", "1", &m_scale);
    }

    bool CreateResource(Resource** resource) override
    {
        ++s_imports;
        s_archiveSeen = Core::BaseFileStream::GetMountedArchive();
        const std::string fileName = FindProperty("", "Filename")->GetValueString();
        if (!resource || fileName.find("fail") != std::string::npos)
            return false;
        auto* made = new TestResource(this);
        made->m_name = Core::GetPathWithoutDrive(fileName);
        // A "mesh" brings sub-resource 2 of its own, as mesh files bring their images.
        if (fileName.find("mesh") != std::string::npos) {
            auto* sub = new Resource(2u);
            made->AddSubResource(sub);
            sub->Release();
        }
        *resource = made;
        return true;
    }
    void GetFiles(std::vector<std::string>& files) override
    {
        const std::string fileName = FindProperty("", "Filename")->GetValueString();
        if (!fileName.empty())
            files.push_back(fileName);
    }

protected:
    ~TestImporter() override = default;
};

inline void* TestImporterCatalogue(int32_t query, int32_t index)
{
    if (index != 0)
        return nullptr;
    switch (query) {
    case kCatalogueClassId:
        return const_cast<char*>(TestImporter::kClassId);
    case kCatalogueName:
        return const_cast<char*>("Test File");
    case kCatalogueDescription:
        return const_cast<char*>("Loads a test file");
    case kCatalogueCategory:
        return const_cast<char*>("Test");
    case kCatalogueConstruct: {
        auto* importer = new TestImporter();
        importer->SetClassInfo({TestImporter::kClassId, "Test File", "Loads a test file", "Test"});
        return importer;
    }
    default:
        return nullptr;
    }
}

// A current document whose factories also know the test importer, with one scene, one
// layer and one node whose resource properties tests add.
class ResourceDocument : public CurrentDocument {
public:
    ResourceDocument()
    {
        auto factory = std::make_unique<Factory>();
        factory->SetResourceImporterCatalogue(&TestImporterCatalogue);
        Get()->GetFactoryManager()->AddFactory(std::move(factory));
        auto* scene = new Scene();
        Get()->AddScene(scene);
        scene->Release();
        m_layer = new Layer();
        scene->AddLayer(m_layer); // takes over the creation reference
        m_node = new RecordingNode();
        m_layer->AddNode(m_node);
        m_node->Release();
    }

    FactoryManager* Factories() { return Get()->GetFactoryManager(); }
    ResourceManager* Manager() { return Get()->GetResourceManager(); }

    Layer* m_layer = nullptr;
    RecordingNode* m_node = nullptr;
};

// A new test resource made by a fresh importer of the file, with the id (one reference
// for the caller).
inline TestResource* MakeTestResource(FactoryManager* factories, const std::string& fileName, uint32_t id)
{
    ResourceImporter* importer = factories->CreateResourceImporter(TestImporter::kClassId);
    importer->FindProperty("", "Filename")->SetValueString(fileName);
    Resource* resource = nullptr;
    importer->CreateResource(&resource);
    importer->Release();
    resource->SetId(id);
    return static_cast<TestResource*>(resource);
}

// What a writer puts into a memory stream.
inline std::string StreamText(Core::MemStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

} // namespace Orvane::FXBase::Testing
