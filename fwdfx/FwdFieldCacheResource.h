#pragma once
// A baked field cache (".field") as a project resource, played by the field cache node
// through its "Field Cache" property. The resource owns the frame streamer and the record
// it plays from (the open file and the frame table); the streamer goes first.
//
// File header (little-endian), 36 bytes: version (not read), three u32 describing the field
// volume (passed on), frame count, frame table size T, largest frame in 32-bit words, a u32
// not read, frames per second (float); then the frame table of T u64 file offsets.

#include "FXBase/Resource/Resource.h"

#include <memory>
#include <string>

namespace Orvane::Core {
class FileStream;
}

namespace Orvane::D3D11 {
class BaseVideoStreamPrefetcher;
struct FieldCacheStreamInfo;
}

namespace Orvane::FwdFX {

class FwdFieldCacheResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "3F5637F5-15F0-4DA7-B54D-FB2247F30FCE";
    static constexpr const char* kNodeClassId = "87D35633-73CE-4E7A-A796-5A440C2ECEFA";
    static constexpr uint32_t kHeaderSize = 36;

    explicit FwdFieldCacheResource(FXBase::ResourceImporter* importer);

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Field Cache"; }
    std::string GetNodeClassId() const override { return kNodeClassId; }
    // Sets the node's "Field Cache" to the resource id (nodes that own their data only).
    void ApplyToNode(FXBase::Node* node) override;
    bool IsLoaded() const override { return m_streamer != nullptr; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindCache; }

    // Stores the path, finds the file (an offline cache on the disk only, at its path or
    // beside the project file), reads the header and frame table and starts the streamer.
    // False when the file does not open, the header describes a table, frames or a frame
    // size the file does not hold, or the streamer does not start.
    bool Load(const std::string& path, bool offline);

    const std::string& GetPath() const { return m_path; }
    const D3D11::FieldCacheStreamInfo* GetStreamInfo() const { return m_info.get(); }
    const D3D11::BaseVideoStreamPrefetcher* GetStreamer() const { return m_streamer.get(); }

protected:
    ~FwdFieldCacheResource() override;

private:
    // Deletes the streamer, then the file and the record.
    void Free();

    std::string m_path;
    std::unique_ptr<D3D11::BaseVideoStreamPrefetcher> m_streamer;
    std::unique_ptr<D3D11::FieldCacheStreamInfo> m_info;
    std::unique_ptr<Core::FileStream> m_file;
};

// The record the field cache node streams from, or null.
inline const D3D11::FieldCacheStreamInfo* GetResourceData(const FwdFieldCacheResource* resource)
{
    return resource ? resource->GetStreamInfo() : nullptr;
}

} // namespace Orvane::FwdFX
