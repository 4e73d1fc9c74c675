#pragma once
// A resource made from editable source code (uber-shaders): it keeps the source file's
// path, and its five source operations let a host show, change and save the text.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::FXBase {

class BaseSourceCodeResource : public Resource {
public:
    explicit BaseSourceCodeResource(ResourceImporter* importer) : Resource(importer) {}

    bool IsSourceCodeResource() const override { return true; }

    virtual std::string GetSourceCode() const = 0;
    virtual std::string GetMessageText() const = 0;
    virtual void SetSourceCode(const std::string& text) = 0;
    virtual bool SaveSourceCode() = 0;
    virtual bool ResetMessageText() = 0;

    const std::string& GetSourcePath() const { return m_sourcePath; }
    void SetSourcePath(const std::string& path) { m_sourcePath = path; }

    // Whether any component of the path, split at '\' and '/', is "..". Paths that a
    // project gives are appended below the project folder; such a component would leave it.
    static bool HasParentComponent(const std::string& path);

protected:
    ~BaseSourceCodeResource() override = default;

    std::string m_sourcePath;
};

} // namespace Orvane::FXBase
