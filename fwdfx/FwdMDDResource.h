#pragma once
// An MDD point cache as a project resource. The cache is loaded through the shared object
// loader handler, so every user of one file shares one copy: a point cache (".mdd",
// ".mddopt") or a chunk animation (".mddchk"). MDD deformer nodes refer to the resource
// through their "MDD File" property and take its shared entry into their engine node.
//
// Actions: "Optimise MDD" drops the frames that interpolation reproduces from the shared
// cache and writes the shortened copy to an ".mddopt" file the user names. ExportChunks
// turns the cache into chunk files for the layers of an object resource.

#include "FXBase/Resource/Resource.h"
#include "resource/SharedEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Fwd {
class ObjectLoaderHandler;
}

namespace Orvane::FwdFX {

class FwdMDDResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "31D98DFC-A85D-4742-A3C5-E3D32E81C5F9";
    // The MDD deformer node.
    static constexpr const char* kNodeClassId = "CBC8A39B-EE2D-4a60-91E9-F2B28A751DD9";
    static constexpr const char* kOptimiseAction = "Optimise MDD";

    explicit FwdMDDResource(FXBase::ResourceImporter* importer = nullptr) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Fwd MDD File"; }
    std::string GetNodeClassId() const override { return kNodeClassId; }
    // Sets the resource id into the node's "Attributes" / "MDD File"; instances and nodes
    // without the property are left alone. The node's class is not compared.
    void ApplyToNode(FXBase::Node* node) override;
    // "Optimise MDD".
    void GetActions(std::vector<FXBase::ResourceAction>& actions) override;
    // "Optimise MDD" (exact name) on a loaded point cache: asks for the file, shortens the
    // shared cache and writes the optimised copy. A failed write is logged with the file.
    void ExecuteAction(const std::string& action, void* ownerWindow) override;

    // Stores the path and takes the shared point cache (or, for ".mddchk" in any letter
    // case, the shared chunk animation) of the file; false when the handler has none.
    bool Load(const std::string& path);

    // Writes the chunk animation of every layer of the object resource whose point count
    // equals the cache's, to this resource's file name followed by "chk"; every matching
    // layer writes the same file, so the last one's chunks are kept. 1 when a save
    // succeeded; 0 without a loaded point cache, for a resource that is no object resource
    // or holds no object, or when nothing was saved.
    uint8_t ExportChunks(FXBase::Resource* objectResource);

    const std::string& GetPath() const { return m_fileName; }
    // The shared entries, null when none is held.
    OrvaneResource::MDDFileEntry* GetMDDFileEntry() const { return m_mddFile; }
    OrvaneResource::MDDChunkAnimationEntry* GetChunkAnimationEntry() const { return m_chunkAnimation; }

protected:
    // Gives the shared entries back to the handler, then lets the handler go.
    ~FwdMDDResource() override;

private:
    std::string m_fileName;
    OrvaneResource::MDDFileEntry* m_mddFile = nullptr;
    OrvaneResource::MDDChunkAnimationEntry* m_chunkAnimation = nullptr;
    Fwd::ObjectLoaderHandler* m_loaderHandler = nullptr;
};

// The shared point cache the MDD deformer nodes read, or null.
inline OrvaneResource::MDDFileEntry* GetResourceData(const FwdMDDResource* resource)
{
    return resource ? resource->GetMDDFileEntry() : nullptr;
}

} // namespace Orvane::FwdFX
