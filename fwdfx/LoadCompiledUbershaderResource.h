#pragma once
// The compiled uber-shader importer ("Compiled Ubershader"): makes an
// FwdCompiledUbershaderResource from the ".ubc" file named by its "Filename" property. A
// file that does not open or is not a compiled-variant file is an error: no resource is
// handed out. An empty "Filename" hands out a resource that loaded nothing.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadCompiledUbershaderResource : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "6FCE1523-8F75-42E8-A22F-4AFE0F030EE0";

    // "Filename" (empty) in the unnamed group.
    LoadCompiledUbershaderResource();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // The path of the last resource made (also when empty).
    void GetFiles(std::vector<std::string>& files) override;
    void GetDocumentFileList(std::vector<std::string>& files) override;
    // False: files of this kind are chosen through the dialog, never by extension.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadCompiledUbershaderResource() override = default;
};

} // namespace Orvane::FwdFX
