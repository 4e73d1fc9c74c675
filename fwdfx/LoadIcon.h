#pragma once
// The icon importer ("Icon"): makes an FwdIconResource for the ".ico" file named by its
// "Filename" property, for an exported application to carry.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadIconA : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "43DBD5BEDF744E4496327C8063303D14";

    // "Filename" (empty) in the unnamed group.
    LoadIconA();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // "Filename" when it is not empty.
    void GetFiles(std::vector<std::string>& files) override;
    // ".ico", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadIconA() override = default;
};

} // namespace Orvane::FwdFX
