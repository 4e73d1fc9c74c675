#pragma once
// The face tracker's training database (".dat") as a project resource, read by the "Face
// Tracker" node. Offline, the resource keeps only the path of a file that exists on the
// disk; otherwise it keeps the file's bytes, read through the search paths and the mounted
// project archive.

#include "FXBase/Resource/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FwdFX {

// Either the path alone (offline) or the file's bytes alone.
struct MRDatabaseRecord {
    std::string m_path;
    std::vector<uint8_t> m_data;
};

class FwdMRDatabaseResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "5AC5E4AB-5BCB-4474-8102-C34452C0952A";
    static constexpr const char* kFaceTrackerNodeClassId = "B1B33D27-03CC-442B-8205-ED479B23F5B9";

    explicit FwdMRDatabaseResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive, with " <Failed to load>" when there is no record.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Machine-Learning Database"; }
    std::string GetNodeClassId() const override { return kFaceTrackerNodeClassId; }
    void ApplyToNode(FXBase::Node* node) override;
    bool IsLoaded() const override { return m_record != nullptr; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindLookup; }

    // True when a record was made.
    bool Load(const std::string& path, bool offline);

    const std::string& GetPath() const { return m_path; }
    const MRDatabaseRecord* GetRecord() const { return m_record; }
    // Whether the path named a file on the disk at the last load (no search, no archive).
    bool GetFileExists() const { return m_fileExists; }

protected:
    ~FwdMRDatabaseResource() override;

private:
    MRDatabaseRecord* m_record = nullptr;
    std::string m_path;
    bool m_fileExists = false;
};

} // namespace Orvane::FwdFX
