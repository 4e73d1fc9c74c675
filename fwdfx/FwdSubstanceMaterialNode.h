#pragma once
// The Substance material node: a material whose textures come from a procedural Substance
// package (the "Substance SBS" resource). The package's inputs become the properties of
// "Substance Parameters", its outputs feed the engine material's texture slots by usage,
// and "Cache Substance Textures" bakes them into DDS image resources that the seven
// "Cached Textures" properties hold. Without a package (this build never loads one) the
// cached textures are the material's only texture source.

#include "FXBase/Material/MaterialPropertyGroup.h"
#include "fwdfx/FwdBaseModifier.h"
#include "fwdfx/FwdSubstanceResource.h"
#include "fwd/MaterialNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::FwdFX {

class FwdSubstanceMaterialNode : public FwdBaseModifier {
public:
    static constexpr const char* kClassId = "FF8DA8C8-DC3C-4A61-A4EE-58289F75E4F1";
    static constexpr const char* kCachedFolderName = "Substance Cached Textures";
    // The seven cached outputs, in property order.
    static constexpr uint32_t kCachedCount = 7;

    FwdSubstanceMaterialNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_material; }
    // "Cache Substance Textures".
    void GetActions(std::vector<FXBase::NodeAction>& list) override;
    void ExecuteAction(const std::string& name) override;
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    bool CanDrawPreview() override { return true; }
    void BuildCompiledShaders(std::vector<FXBase::Resource*>& list, const std::string& path) override;
    const char* GetTypeName() const override { return "Substance Material"; }
    Fwd::MaterialNode* GetMaterialNode() { return &m_material; }

    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    void OnPropertyChanged(FXBase::Property* property) override;

    // Empties "Substance Parameters" and, with a package, adds one unbound property per
    // editable input, holding its default; marks the outputs for rendering.
    void RebuildParameters();
    // Hands the parameters and the output size to the package and renders the outputs.
    void RenderOutputs();
    // Exports each cacheable output beside the base path and stores the resource ids in
    // "Cached Textures"; the resources made or reloaded are appended to the list when given.
    void CacheTextures(const std::string& basePath, std::vector<FXBase::Resource*>* list);
    // Writes one output as DDS and imports it; the resource id, or 0.
    int32_t ExportTexture(const std::string& path, D3D11::Texture* texture);

    OrvaneSubstance::SubstancePackage* GetPackage() const;
    const OrvaneSubstance::OutputList* GetOutputs() const { return m_outputs.get(); }
    bool IsDirty() const { return m_dirty != 0; }
    FXBase::MaterialPropertyGroup& GetMaterialProperties() { return m_materialGroup; }

protected:
    ~FwdSubstanceMaterialNode() override;

private:
    // The base path of the cached files: the project file's folder, the package file's name
    // without folder and extension, "_", the GUID, ".dds"; empty (reported) without a
    // project file.
    std::string MakeCachePath() const;

    Fwd::MaterialNode m_material;
    FXBase::MaterialPropertyGroup m_materialGroup;
    FwdSubstanceTextureHandler m_textureHandler;
    FXBase::Resource* m_substance = nullptr;
    std::unique_ptr<OrvaneSubstance::OutputList> m_outputs;
    uint8_t m_dirty = 1;
    int32_t m_outputWidth = 10;
    int32_t m_outputHeight = 10;
    FXBase::Resource* m_cached[kCachedCount] = {};
};

} // namespace Orvane::FwdFX
