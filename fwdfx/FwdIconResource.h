#pragma once
// An icon that an exported application is to carry. Only its path is kept: the file is
// not read here, so a missing or damaged icon file still loads.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::FwdFX {

class FwdIconResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "5C141E60-87AA-4374-B923-0F7E91183D00";

    explicit FwdIconResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Icon"; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindImage; }

    // Stores the path; true.
    bool Load(const std::string& path);
    const std::string& GetPath() const { return m_path; }

protected:
    ~FwdIconResource() override = default;

private:
    std::string m_path;
};

} // namespace Orvane::FwdFX
