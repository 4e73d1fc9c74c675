#pragma once
// A numbered series of Wavefront OBJ files (one file per frame) as a project resource: the
// series is read by OBJSequenceFile into one animated object, shared through the loader
// handler. Imported-scene nodes play it like a scene; its object is also published as one
// object sub-resource.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::OrvaneResource {
class BaseObjectLoaderHandler;
class OBJSequenceFile;
struct ObjectLoadOptions;
} // namespace Orvane::OrvaneResource

namespace Orvane::FwdFX {

class FwdObjSequenceResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "5E0D875C-86D6-44A8-A53A-B72164D36531";
    // The "Imported 3D Scene" node type.
    static constexpr const char* kSceneNodeClassId = "323A7C44-458B-45A9-B568-61458E37AA3D";

    explicit FwdObjSequenceResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The file name without its drive, then " <Failed to load>" without a sequence.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "OBJ Sequence"; }
    // "%d frames", then ", loaded in %.2fs" when timed; empty without a sequence.
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return kSceneNodeClassId; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindMesh; }
    bool IsLoaded() const override { return m_sequence != nullptr; }
    // On an "Imported 3D Scene" node that owns its data: "3D Scene" := the id, "Loop End"
    // := the end time (at least 0.1), "Locked Frame Rate" := the rounded frame rate.
    void ApplyToNode(FXBase::Node* node) override;

    // Reads the series the file belongs to. Offline, with a project archive mounted, the
    // files are read from the disk (for this thread only), trying the document's folder
    // when the path does not open. True when the sequence read.
    bool Load(const std::string& path, OrvaneResource::ObjectLoadOptions* options, bool offline, bool rebuild);
    // One object sub-resource for the sequence's object, in place of the current ones.
    void RebuildSubResources();

    OrvaneResource::OBJSequenceFile* GetSequence() const { return m_sequence; }
    OrvaneResource::BaseObjectLoaderHandler* GetLoaderHandler() const { return m_handler; }
    const std::string& GetFileName() const { return m_fileName; }

protected:
    // Destroys the sequence, then releases the handler.
    ~FwdObjSequenceResource() override;

private:
    bool ReadSequence(const std::string& path, OrvaneResource::ObjectLoadOptions* options, bool rebuild);

    std::string m_fileName;
    OrvaneResource::OBJSequenceFile* m_sequence = nullptr;
    OrvaneResource::BaseObjectLoaderHandler* m_handler = nullptr;
};

} // namespace Orvane::FwdFX
