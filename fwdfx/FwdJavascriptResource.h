#pragma once
// A JavaScript file as a project resource, for the script node: its path and its text,
// read whole and kept for the resource's whole life.

#include "FXBase/Resource/Resource.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Orvane::FwdFX {

class FwdJavascriptResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "E4256AC5-6610-417b-928B-A30790ED7499";
    // The "Javascript Node".
    static constexpr const char* kScriptNodeClassId = "35EDF94F-93C6-49b6-BD60-2AEA7CC76DA3";

    explicit FwdJavascriptResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Javascript"; }
    std::string GetNodeClassId() const override { return kScriptNodeClassId; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindScript; }

    // Stores the path and reads the file's text (search paths and the mounted project
    // archive apply); false when the file does not open.
    bool Load(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    // The file's text ended by a zero byte; null until a file was read.
    const char* GetSource() const { return m_source.get(); }
    // Bytes of the text including its zero; 0 until a file was read.
    size_t GetSourceSize() const { return m_sourceSize; }

protected:
    ~FwdJavascriptResource() override = default;

private:
    std::string m_path;
    std::unique_ptr<char[]> m_source;
    size_t m_sourceSize = 0;
};

} // namespace Orvane::FwdFX
