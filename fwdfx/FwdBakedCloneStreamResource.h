#pragma once
// A baked clone cache (".ccache") as a project resource, played by the baked cloner through
// its "Clone Cache" property. The resource owns the clone data, read whole at load.

#include "FXBase/Resource/Resource.h"

#include <memory>
#include <string>

namespace Orvane::Fwd {
class BakedCloneStream;
}

namespace Orvane::FwdFX {

class FwdBakedCloneStreamResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "3E87BC09-5CFD-4B3C-935C-8A0D7C85607D";
    static constexpr const char* kNodeClassId = "81CFF41D-4099-4B6A-B3EA-CCF0B6768464";

    explicit FwdBakedCloneStreamResource(FXBase::ResourceImporter* importer);

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Clone Cache"; }
    std::string GetNodeClassId() const override { return kNodeClassId; }
    // Sets the node's "Clone Cache" to the resource id (nodes that own their data only).
    void ApplyToNode(FXBase::Node* node) override;
    bool IsLoaded() const override { return m_clones != nullptr; }

    // Stores the path and reads the whole file; false when it does not open.
    bool Load(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    const Fwd::BakedCloneStream* GetClones() const { return m_clones.get(); }

protected:
    ~FwdBakedCloneStreamResource() override;

private:
    std::string m_path;
    std::unique_ptr<Fwd::BakedCloneStream> m_clones;
};

// The clone data the baked cloner plays, or null.
inline const Fwd::BakedCloneStream* GetResourceData(const FwdBakedCloneStreamResource* resource)
{
    return resource ? resource->GetClones() : nullptr;
}

} // namespace Orvane::FwdFX
