#pragma once
// A RealFlow particle sequence (numbered BIN files) as a project resource: the particle
// tracks of the whole sequence, kept in an ".rfa" cache beside it and played by the
// RealFlow particle nodes.
//
// The chosen file names the sequence: its name without the last three characters (the
// frame number) is the base name, the frames are base name + 000, 001, ... + extension,
// and the cache is base name + ".rfa" in the same folder.

#include "FXBase/Resource/Resource.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
class RealflowData;
}

namespace Orvane::FwdFX {

class FwdRealflowResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "442AF980-738F-4E3D-8601-B47D850A7BBD";
    // The longest sequence looked for.
    static constexpr int32_t kMaxFrames = 999;

    explicit FwdRealflowResource(FXBase::ResourceImporter* importer);

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Realflow Bin Sequence"; }
    bool IsLoaded() const override { return m_data != nullptr; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindCache; }

    // Takes the tracks from the cache when it can be trusted (always while a project archive
    // is mounted or search paths are set; otherwise when it is not older than the chosen
    // file), else reads the sequence, keeps the optimised (or only the valid) keys and,
    // without a mounted archive, writes the cache. False when the sequence is not found
    // or its first file is no BIN file.
    bool Load(const std::string& path, bool optimise);

    // The file name of frame `index` of a sequence: base name + the index in at least three
    // digits + extension, in the folder given as drive + directory.
    static std::string FramePath(const std::string& folder, const std::string& baseName, int32_t index,
                                 const std::string& extension);

    const std::string& GetPath() const { return m_path; }
    const std::string& GetCachePath() const { return m_cachePath; }
    const std::vector<std::string>& GetFrameFiles() const { return m_frameFiles; }
    OrvaneResource::RealflowData* GetData() const { return m_data.get(); }

protected:
    ~FwdRealflowResource() override;

private:
    std::string m_path;
    std::string m_cachePath;
    std::vector<std::string> m_frameFiles;
    std::unique_ptr<OrvaneResource::RealflowData> m_data;
};

// The particle tracks the RealFlow nodes play, or null.
inline OrvaneResource::RealflowData* GetResourceData(const FwdRealflowResource* resource)
{
    return resource ? resource->GetData() : nullptr;
}

} // namespace Orvane::FwdFX
