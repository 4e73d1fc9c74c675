#pragma once
// The Substance importer ("Substance"): makes an FwdSubstanceResource from the ".sbsar"
// package named by "Filename". This build reads no packages, so every import of a file
// is reported and hands out nothing.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadFwdSubstanceResource : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "5359C9CE-828F-4E93-9F45-9D160A4D3B93";

    // "Filename" (empty) in the unnamed group.
    LoadFwdSubstanceResource();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    // True with an unloaded resource for an empty "Filename"; false otherwise.
    bool CreateResource(FXBase::Resource** resource) override;
    // "Filename" when not empty.
    void GetFiles(std::vector<std::string>& files) override;
    // ".sbsar", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadFwdSubstanceResource() override = default;
};

} // namespace Orvane::FwdFX
