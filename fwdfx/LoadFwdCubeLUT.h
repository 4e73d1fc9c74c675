#pragma once
// The colour lookup table importer (".Cube LUT"): makes an FwdCubeLUTResource from the file
// named by its "Filename" property. ".3dl" tables are not offered by extension, yet a
// ".3dl" file chosen through "All Files" or stored in a project loads as a 3D table.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadFwdCubeLUT : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "79041D59-777C-44E7-8C17-DB25186FB19F";

    // "Filename" (empty) in the unnamed group.
    LoadFwdCubeLUT();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    // An empty "Filename" gives the resource without data; a file that does not load is
    // logged ("unable to load Cube LUT file: " and the path) and gives none.
    bool CreateResource(FXBase::Resource** resource) override;
    // "Filename" when it is not empty.
    void GetFiles(std::vector<std::string>& files) override;
    // ".cube", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadFwdCubeLUT() override = default;
};

} // namespace Orvane::FwdFX
