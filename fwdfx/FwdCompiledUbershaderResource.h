#pragma once
// A compiled uber-shader file (".ubc": the compiled variants of the object uber-shader) as
// a project resource: its path and its bytes, read whole, so a project can hand its
// precompiled variants to the renderer before the first frame.

#include "FXBase/Resource/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FwdFX {

class FwdCompiledUbershaderResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "8F53A0B2-B3D6-4CC6-AEF5-3D50A45A08AB";
    // The first word of a compiled-variant file.
    static constexpr uint32_t kMagic = 0x13371337u;

    explicit FwdCompiledUbershaderResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The name given, else the path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Compiled Ubershader"; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindShader; }

    // Stores the path and reads the file (search paths and the mounted project archive
    // apply). False when it does not open or does not begin with the compiled-variant
    // magic; nothing is kept then.
    bool Load(const std::string& path);

    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetPath() const { return m_path; }
    const std::vector<uint8_t>& GetData() const { return m_data; }

protected:
    ~FwdCompiledUbershaderResource() override = default;

private:
    std::string m_name;
    std::string m_path;
    std::vector<uint8_t> m_data;
};

} // namespace Orvane::FwdFX
