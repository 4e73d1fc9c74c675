#pragma once
// The uber-shader importer's shared part: makes its resource through
// CreateUberShaderResource (the engine side's), loads the ".fx" file named by "Filename"
// into it, and, for a project's file list, writes the shader's compiled variants as a
// ".shc" file into the project folder and lists it.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FXBase {

class UberShaderResource;

class LoadUberShader : public ResourceImporter {
public:
    // "Filename" (empty) in the unnamed group.
    LoadUberShader();

    bool ShowImportDialog(void* ownerWindow, Resource* replacing, void* dialogService) override;
    // An empty "Filename" hands out a resource without a shader and answers true; a file
    // that does not load is an error: no resource, false.
    bool CreateResource(Resource** resource) override;
    // "Filename" when not empty.
    void GetFiles(std::vector<std::string>& files) override;
    // "Filename", then the ".shc" variant cache written into the project folder: the file
    // is created at the project folder, '\', the directory and name of "Filename" and
    // ".shc", and listed as drive, directory and name with ".shc". Nothing more is listed
    // when the file cannot be created or fully written, or when "Filename" has a ".."
    // component (it would be written outside the project folder).
    void GetDocumentFileList(std::vector<std::string>& files) override;

    // A new resource bound to this importer.
    virtual UberShaderResource* CreateUberShaderResource() = 0;

protected:
    ~LoadUberShader() override = default;

    std::string GetFileName() const;
};

} // namespace Orvane::FXBase
