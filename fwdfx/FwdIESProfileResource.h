#pragma once
// An IES light profile as the light nodes see it. The lookup texture the profile turns
// into is built by the profile importer; until a profile has been turned into one, the
// resource answers no texture and the light it is given to shines without a profile.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::Core {
class BaseTexture;
}

namespace Orvane::FwdFX {

class FwdIESProfileResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "46090D0A-7CF9-47CE-948C-787EB36A84D4";

    explicit FwdIESProfileResource(FXBase::ResourceImporter* importer = nullptr) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    std::string GetTypeName() const override { return "IES Light Profile"; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindLight; }

    // The profile's lookup texture, or null.
    Core::BaseTexture* GetLookupTexture() const { return m_lookupTexture; }

protected:
    ~FwdIESProfileResource() override = default;

private:
    Core::BaseTexture* m_lookupTexture = nullptr;
};

} // namespace Orvane::FwdFX
