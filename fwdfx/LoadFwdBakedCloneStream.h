#pragma once
// The clone cache importer ("Clone Cache"): makes an FwdBakedCloneStreamResource from the
// ".ccache" file named by "Filename". The import never fails: a cache that does not open
// is reported and hands out no resource.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadFwdBakedCloneStream : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "B8E17C23-F969-4AEB-84B9-B0F1B6E90F40";

    // "Filename" (empty) in the unnamed group.
    LoadFwdBakedCloneStream();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    // True whatever happens; null handed out for an empty "Filename" or a failed load.
    bool CreateResource(FXBase::Resource** resource) override;
    // "Filename" when not empty.
    void GetFiles(std::vector<std::string>& files) override;
    // ".ccache", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadFwdBakedCloneStream() override = default;
};

} // namespace Orvane::FwdFX
