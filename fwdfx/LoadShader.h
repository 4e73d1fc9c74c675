#pragma once
// The effect importer ("Shader"): compiles the ".fx" file named by "Filename" and makes a
// ShaderResource holding the effect. An effect that does not compile gives no resource;
// the importer's error text then carries the compiler's message for the host to show.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadShader : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "CB0D815D-6F29-48da-94B3-19DB42635E55";

    // "Filename" (empty) in the unnamed group.
    LoadShader();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    // An empty "Filename" answers true without a resource.
    bool CreateResource(FXBase::Resource** resource) override;
    // "Filename" when not empty.
    void GetFiles(std::vector<std::string>& files) override;
    // ".fx", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadShader() override = default;
};

} // namespace Orvane::FwdFX
