#pragma once
// A compiled uber-shader file (".ubc": compiled variants of the object uber-shader) as a
// project resource: loading reads the variants into the program's shared object
// uber-shader, so they need not be compiled before the first frame. The resource keeps the
// shared shader alive for as long as it lives; the variants it loaded stay in it.

#include "FXBase/Resource/Resource.h"

#include <cstdint>
#include <string>

namespace Orvane::Fwd {
class Shader;
}

namespace Orvane::FwdFX {

class FwdCompiledUbershaderResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "8F53A0B2-B3D6-4CC6-AEF5-3D50A45A08AB";
    // The first word of a compiled-variant file.
    static constexpr uint32_t kMagic = 0x13371337u;

    // Takes a hold on the shared object uber-shader.
    explicit FwdCompiledUbershaderResource(FXBase::ResourceImporter* importer);

    const char* GetTypeId() const override { return kTypeId; }
    // The name given, else the loaded path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Compiled Ubershader"; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindShader; }

    // Stores the path and reads the file's variants into the shared object uber-shader
    // (search paths and the mounted project archive apply; variants already there are
    // skipped). False when the file does not open, does not begin with the
    // compiled-variant magic or ends early.
    bool Load(const std::string& path);

    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetPath() const { return m_path; }
    Fwd::Shader* GetSharedShader() const { return m_shader; }

protected:
    // Gives the hold back.
    ~FwdCompiledUbershaderResource() override;

private:
    std::string m_name;
    std::string m_path;
    Fwd::Shader* m_shader = nullptr;
};

} // namespace Orvane::FwdFX
