#pragma once
// A mesh object (LightWave object, Wavefront OBJ, SVG shape file, or a scene read as one
// object) as a project resource. The object is shared through the loader handler: the
// resource holds one use of the handler's loaded-object entry and a reference on the
// handler, and gives both back when it goes. Which handler it loads through is left to
// the subclass (CreateLoaderHandler); what it does after each load too (OnLoaded).
//
// Objects built in code can be held directly (SetObject with the object), without a
// handler entry.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::OrvaneResource {
class BaseObjectLoaderHandler;
class Object;
struct ObjectLoadOptions;
} // namespace Orvane::OrvaneResource

namespace Orvane::Core {
class Stream;
}

namespace Orvane::FXBase {

class BaseObjectResource : public Resource {
public:
    static constexpr const char* kTypeId = "54E76DCB-6A9D-4835-B70E-E8C0F8C47DDA";
    // The "3D Object" node type.
    static constexpr const char* kObjectNodeClassId = "CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1";
    // The importer class that makes object resources.
    static constexpr const char* kImporterClassId = "00AE5BFB-9B31-4550-97E5-8A257EAB9B74";
    static constexpr const char* kExportHeaderAction = "Export Header";

    explicit BaseObjectResource(ResourceImporter* importer = nullptr) : Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The file name without its drive (the object's own path for an object held directly).
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Fwd Object"; }
    // "1 Layer, 0 Material" style counts (singular for 0 and 1), then ", loaded in %.2fs"
    // when the load was timed; empty without an object.
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return kObjectNodeClassId; }
    int32_t GetResourceKind() const override { return kResourceKindMesh; }
    bool IsLoaded() const override { return GetObject() != nullptr; }
    // On a "3D Object" node that owns its data: "Object" := this resource's reference
    // number, "Layer Index" := "1", each when the node has it.
    void ApplyToNode(Node* node) override;
    // "Export Header".
    void GetActions(std::vector<ResourceAction>& actions) override;
    // "Export Header": asks for a header file and writes the first layer into it.
    void ExecuteAction(const std::string& action, void* ownerWindow) override;

    // The handler this resource loads through, with a reference for the resource.
    virtual OrvaneResource::BaseObjectLoaderHandler* CreateLoaderHandler() = 0;
    // Runs at the end of every load; nothing here.
    virtual void OnLoaded() {}

    // Loads the file through the handler with a copy of the options (the handler's lists
    // are emptied first and keep what this load could not find). True when the handler
    // gave an object entry.
    bool Load(const std::string& path, const OrvaneResource::ObjectLoadOptions& options);
    // Binds this fresh resource to an entry already loaded: the resource takes over the
    // caller's use of the entry and its reference on the handler.
    void SetObject(const std::string& fileName, OrvaneResource::Object** entry,
                   OrvaneResource::BaseObjectLoaderHandler* handler);
    // Holds the object directly, with a reference of its own (null lets go).
    void SetObject(OrvaneResource::Object* object);
    // Registers the object with the handler under the name and holds that entry.
    bool LoadFromHandler(const std::string& name, OrvaneResource::Object* object);
    // Makes an object resource for an object built at run time, through an importer of
    // the object class, and adds it to the current document's resources. Null (reported)
    // without such an importer.
    static BaseObjectResource* CreateObjectResource(const std::string& name, OrvaneResource::Object* object);

    // Writes the x and y of the first layer's vertices and three indices per polygon as C
    // declarations. False when nothing was written or a write failed.
    bool WriteHeader(Core::Stream& stream) const;
    // WriteHeader into the opened file; a failure is logged with the file's name.
    bool ExportHeader(Core::Stream& stream, const std::string& fileName) const;
    // Builds the missing mip levels of the handler's textures.
    void GenerateMipMaps();

    OrvaneResource::Object* GetObject() const;
    OrvaneResource::Object** GetObjectEntry() const { return m_entry; }
    OrvaneResource::BaseObjectLoaderHandler* GetLoaderHandler() const { return m_handler; }
    const std::string& GetFileName() const { return m_fileName; }

protected:
    // Gives the entry back to the handler, then releases the handler.
    ~BaseObjectResource() override;

private:
    void ReleaseEntry();

    std::string m_fileName;
    OrvaneResource::Object** m_entry = nullptr;
    OrvaneResource::BaseObjectLoaderHandler* m_handler = nullptr;
    OrvaneResource::Object* m_object = nullptr; // held directly, with a reference
};

} // namespace Orvane::FXBase
