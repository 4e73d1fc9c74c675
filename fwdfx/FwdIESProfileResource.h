#pragma once
// An IES light profile as a project resource. Light nodes take it through their "IES
// Profile" property and look the profile's intensity curve up in its lookup texture; a
// resource without a profile (none loaded, or a file without usable photometric data)
// answers no texture, and the light shines without a profile. Placing the resource makes
// no node.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::Core {
class BaseTexture;
}

namespace Orvane::Fwd {
class IESLightFile;
}

namespace Orvane::FwdFX {

class FwdIESProfileResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "46090D0A-7CF9-47CE-948C-787EB36A84D4";

    explicit FwdIESProfileResource(FXBase::ResourceImporter* importer = nullptr) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "IES Light Profile"; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindLight; }

    // Stores the path (also when the load fails) and reads the profile; false, without a
    // profile, when the file does not open or is no IES file.
    bool Load(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    // Null until a load succeeded.
    Fwd::IESLightFile* GetIESFile() const { return m_iesFile; }
    // The profile's lookup texture, or null.
    Core::BaseTexture* GetLookupTexture() const;

protected:
    ~FwdIESProfileResource() override;

private:
    void ReleaseFile();

    std::string m_path;
    Fwd::IESLightFile* m_iesFile = nullptr;
};

// The profile light nodes read, or null.
inline Fwd::IESLightFile* GetResourceData(const FwdIESProfileResource* resource)
{
    return resource ? resource->GetIESFile() : nullptr;
}

} // namespace Orvane::FwdFX
