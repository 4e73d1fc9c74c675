#pragma once
// The MDD importer ("MDD File"): makes an FwdMDDResource from the point cache named by its
// "Filename" property. A file that does not load is logged and leaves no resource.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadFwdMDD : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "20CD7E80-6F70-465e-9F2F-1124AE9004CA";

    // "Filename" (empty) in the unnamed group.
    LoadFwdMDD();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    // An empty "Filename" gives the unloaded resource; a file that does not load is logged
    // ("unable to load MDD file: " and the path) and gives none.
    bool CreateResource(FXBase::Resource** resource) override;
    // "Filename" when it is not empty.
    void GetFiles(std::vector<std::string>& files) override;
    // ".mdd" only, any letter case (the dialog offers the optimised and chunk files too).
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadFwdMDD() override = default;
};

} // namespace Orvane::FwdFX
