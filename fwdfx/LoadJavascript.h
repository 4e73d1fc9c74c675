#pragma once
// The script importer ("Javascript"): makes an FwdJavascriptResource from the ".js" file
// named by its "Filename" property. A file that does not open is an error: no
// resource is handed out, and the project keeps a placeholder.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadJavascript : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "57B77EFD-BD3F-4e02-BEDD-C2B855089B73";

    // "Filename" (empty) in the unnamed group.
    LoadJavascript();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // The path of the last resource made, also when it is empty.
    void GetFiles(std::vector<std::string>& files) override;
    // ".js", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadJavascript() override = default;
};

} // namespace Orvane::FwdFX
