#pragma once
// A Substance material package (".sbsar") as a project resource, set into the Substance
// material node's "Substance SBS". The resource offers the node the textures a loaded
// package renders; this build has no package reader, so a load always fails and the
// resource never holds a package.

#include "FXBase/Resource/Resource.h"
#include "fwdfx/SubstancePackage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Orvane::D3D11 {
class Texture;
}

namespace Orvane::FwdFX {

// Handed to a package so that it can make the textures it renders.
class FwdSubstanceTextureHandler : public OrvaneSubstance::SubstanceTextureHandler {
public:
    // A new texture (one reference for the caller) of the given size, mip levels, DXGI
    // format and first level, neither dynamic nor writable by shaders; null when it cannot
    // be made.
    D3D11::Texture* CreateTexture(uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t format,
                                  const void* initialData, uint32_t rowPitch) override;
};

class FwdSubstanceResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "EDC1D9A3-B494-4FCF-8F9E-960F07BD07D5";
    static constexpr const char* kNodeClassId = "FF8DA8C8-DC3C-4A61-A4EE-58289F75E4F1";

    explicit FwdSubstanceResource(FXBase::ResourceImporter* importer);

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Substance Material"; }
    // "Loaded in %.2fs" when the load was timed, else empty.
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return kNodeClassId; }
    // Sets the node's "Substance SBS" (group "Substance") to the resource id.
    void ApplyToNode(FXBase::Node* node) override;
    bool IsLoaded() const override { return m_package != nullptr; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindLookup; }

    // Stores the path; no package can be read here, so the answer is false.
    bool Load(const std::string& path);
    // Lets a loaded package render its textures into the list; nothing without a package
    // or a list.
    void RenderTextures(OrvaneSubstance::OutputList* outputs);
    // Hands the resource a package (owned from now on); the loader has none to give.
    void SetPackage(std::unique_ptr<OrvaneSubstance::SubstancePackage> package) { m_package = std::move(package); }

    const std::string& GetPath() const { return m_path; }
    OrvaneSubstance::SubstancePackage* GetPackage() const { return m_package.get(); }

protected:
    ~FwdSubstanceResource() override;

private:
    std::string m_path;
    std::unique_ptr<OrvaneSubstance::SubstancePackage> m_package;
};

// The loaded package, or null.
inline OrvaneSubstance::SubstancePackage* GetResourceData(const FwdSubstanceResource* resource)
{
    return resource ? resource->GetPackage() : nullptr;
}

} // namespace Orvane::FwdFX
