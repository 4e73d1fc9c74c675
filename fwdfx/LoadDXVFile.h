#pragma once
// The DXV importer ("DXV Video"): a .dxv file becomes a VideoResource, opened with alpha. It
// never fails: a file that does not open leaves an unloaded resource in the project, with a
// warning.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadDXVFile : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "C9ED30E4-0F81-4E0C-8E86-E55CE5C7284B";

    // "Filename" (empty) and "Resource Offline" (1) in the unnamed group.
    LoadDXVFile();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // "Filename" unless offline.
    void GetFiles(std::vector<std::string>& files) override;
    // ".dxv", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadDXVFile() override = default;
};

} // namespace Orvane::FwdFX
