#pragma once
// The font importer ("TrueType Font"): makes an FwdFontResource from the ".ttf" or ".otf"
// file named by its "Filename" property. A file that does not open is an error: no
// resource is handed out, and the project keeps a placeholder.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadFont : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "48310B4A-1215-48b4-8F4D-4B54B0772518";

    // "Filename" (empty) in the unnamed group.
    LoadFont();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // The path of the last resource made, also when it is empty.
    void GetFiles(std::vector<std::string>& files) override;
    // ".ttf" and ".otf", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadFont() override = default;
};

} // namespace Orvane::FwdFX
