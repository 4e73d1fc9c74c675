#include "fwdfx/FwdSubstanceMaterialNode.h"

#include "Core/System/FileUtils.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Resource/Image.h"
#include "d3d11/Texture.h"
#include "fwdfx/FwdMaterialOptimiser.h"

#include <algorithm>

namespace Orvane::FwdFX {

namespace {

constexpr const char* kModule = "FwdSubstanceMaterialNode";
constexpr const char* kSubstanceGroup = "Substance";
constexpr const char* kParametersGroup = "Substance Parameters";
constexpr const char* kCachedGroup = "Cached Textures";
constexpr const char* kImageClass = "D0A4CD06-9DB6-4a28-BF94-810233742698";
constexpr const char* kSubstanceClass = "EDC1D9A3-B494-4FCF-8F9E-960F07BD07D5";

using Engine = OrvaneResource::ObjectMaterialProperties;

// Option words of the engine material's settings.
constexpr uint32_t kNormalMapModeWord = 5;
constexpr uint32_t kDiffuseMapAsAmbientOcclusionWord = 33;
constexpr uint32_t kColourMapAsSpecularWord = 36;

// The cached-texture properties, in declaration order, with the usage cached into each.
struct CachedSlot {
    const char* m_property;
    const char* m_usage;
};
constexpr CachedSlot kCachedSlots[FwdSubstanceMaterialNode::kCachedCount] = {
    {"Base Colour Texture", "basecolor"}, {"Normal Texture", "normal"},   {"Opacity Texture", "opacity"},
    {"Roughness Texture", "roughness"},   {"Metallic Texture", "metallic"}, {"Ambient Occlusion Texture", "ambientOcclusion"},
    {"Height Texture", "height"},
};

bool Is(const std::string& usage, const char* name) { return Core::StrICmp(usage, name) == 0; }

// The cached-texture property an output's usage is cached into; null for outputs that are
// not cached (emissive, mask and unknown usages).
const char* CachedPropertyOf(const std::string& usage)
{
    if (Is(usage, "diffuse"))
        return kCachedSlots[0].m_property;
    for (const CachedSlot& slot : kCachedSlots)
        if (Is(usage, slot.m_usage))
            return slot.m_property;
    return nullptr;
}

bool IsEditableType(int32_t type) { return (type >= 0 && type <= 4) || type == 6 || (type >= 8 && type <= 10); }

// A name part that stays a single file name: path separators and drive colons become "_".
std::string SafeFileName(std::string name)
{
    for (char& c : name)
        if (c == '\\' || c == '/' || c == ':')
            c = '_';
    return name;
}

} // namespace

FwdSubstanceMaterialNode::FwdSubstanceMaterialNode()
{
    AddPropertyResource(kSubstanceGroup, "Substance SBS", "0", &m_substance);
    AddPropertyInt(kSubstanceGroup, "Output Width", "10", &m_outputWidth);
    AddPropertyInt(kSubstanceGroup, "Output Height", "10", &m_outputHeight);
    auto* parameters = new FXBase::PropertyGroup(kParametersGroup);
    AddGroup(parameters);
    parameters->Release();
    m_materialGroup.AddSubstanceProperties(this, "Material");
    for (uint32_t i = 0; i < kCachedCount; ++i)
        AddPropertyResource(kCachedGroup, kCachedSlots[i].m_property, "0", &m_cached[i]);
    SetName("Material");
    SetShape(13);
    if (FXBase::PropertyGroup* cached = FindGroup(kCachedGroup))
        cached->SetExpanded(false);
    // Textures reach this material only from the package or the cache.
    for (uint32_t i = 0; i < Engine::kTextureInputCount; ++i)
        m_material.m_properties.GetTextureInput(static_cast<Engine::TextureInput>(i)).SetFlags(0);
}

FwdSubstanceMaterialNode::~FwdSubstanceMaterialNode() = default;

OrvaneSubstance::SubstancePackage* FwdSubstanceMaterialNode::GetPackage() const
{
    return GetResourceData(dynamic_cast<const FwdSubstanceResource*>(m_substance));
}

void FwdSubstanceMaterialNode::GetActions(std::vector<FXBase::NodeAction>& list)
{
    FXBase::NodeAction action;
    action.m_label = "Cache Substance Textures";
    action.m_kind = 0;
    action.m_enabled = true;
    action.m_flagB = false;
    action.m_flagC = true;
    list.push_back(action);
}

std::string FwdSubstanceMaterialNode::MakeCachePath() const
{
    const auto* substance = dynamic_cast<const FwdSubstanceResource*>(m_substance);
    if (!substance)
        return std::string();
    const std::string folder = FwdMaterialOptimiser::GetBakeFolder();
    if (folder.empty())
        return std::string();
    std::string drive, directory, name, extension;
    Core::SplitPath(substance->GetPath(), drive, directory, name, extension);
    std::string path;
    if (!Core::GetFullPath(path, folder + "\\" + SafeFileName(name) + "_" + GetGuid() + ".dds"))
        return std::string();
    return path;
}

void FwdSubstanceMaterialNode::ExecuteAction(const std::string& name)
{
    if (name != "Cache Substance Textures" || !m_substance)
        return;
    const std::string path = MakeCachePath();
    if (!path.empty())
        CacheTextures(path, nullptr);
}

void FwdSubstanceMaterialNode::BuildCompiledShaders(std::vector<FXBase::Resource*>& list, const std::string& path)
{
    const auto* substance = dynamic_cast<const FwdSubstanceResource*>(m_substance);
    if (!substance)
        return;
    std::string drive, directory, name, extension;
    Core::SplitPath(substance->GetPath(), drive, directory, name, extension);
    std::string basePath;
    if (!Core::GetFullPath(basePath, path + "\\..\\" + SafeFileName(name) + "_" + GetGuid() + ".dds"))
        return;
    CacheTextures(basePath, &list);
}

void FwdSubstanceMaterialNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseModifier::SyncEngineNode(target);
    if (m_dirty)
        RenderOutputs();
    m_materialGroup.UpdateEnvelopes(this, &m_material.m_properties);

    Engine& material = m_material.m_properties;
    for (uint32_t slot = 0; slot < Engine::kTextureCount; ++slot) {
        material.m_textures[slot] = nullptr;
        material.m_defaultTextures[slot] = nullptr;
    }
    const auto setScalar = [&material](Engine::Scalar scalar, float value) {
        material.m_scalars[scalar].m_value = value;
        material.m_scalars[scalar].SetDefaultValue(value);
    };
    setScalar(Engine::kRoughness, 0.5f);
    setScalar(Engine::kMetallicness, 0.0f);
    material.Option(kDiffuseMapAsAmbientOcclusionWord) = 0;
    material.Option(kColourMapAsSpecularWord) = 1;
    const auto put = [&material](Engine::TextureSlot slot, Core::BaseTexture* texture) {
        material.m_textures[slot] = texture;
        material.m_defaultTextures[slot] = texture;
    };

    bool hasNormal = false;
    bool hasHeight = false;
    if (m_substance && m_outputs) {
        for (const OrvaneSubstance::Output& output : m_outputs->GetOutputs()) {
            Core::BaseTexture* texture = output.m_texture;
            const std::string& usage = output.m_usage;
            if (Is(usage, "diffuse") || Is(usage, "basecolor")) {
                put(Engine::kColourTexture, texture);
                put(Engine::kSpecularMap, texture);
            } else if (Is(usage, "normal")) {
                put(Engine::kNormalMap, texture);
                hasNormal = true;
            } else if (Is(usage, "opacity") || Is(usage, "mask")) {
                put(Engine::kAlphaMap, texture);
            } else if (Is(usage, "roughness")) {
                put(Engine::kRoughnessMap, texture);
                setScalar(Engine::kRoughness, 1.0f);
            } else if (Is(usage, "metallic")) {
                put(Engine::kMetallicnessMap, texture);
                setScalar(Engine::kMetallicness, 1.0f);
            } else if (Is(usage, "ambientOcclusion")) {
                put(Engine::kAmbientOcclusionMap, texture);
            } else if (Is(usage, "height")) {
                put(Engine::kDisplacementMap, texture);
                hasHeight = true;
            } else if (Is(usage, "emissive")) {
                put(Engine::kEmissivenessMap, texture);
            }
        }
    } else {
        Core::BaseTexture* textures[kCachedCount];
        for (uint32_t i = 0; i < kCachedCount; ++i)
            textures[i] = FXBase::GetResourceData(dynamic_cast<const FXBase::Image*>(m_cached[i]));
        if (textures[0]) {
            put(Engine::kColourTexture, textures[0]);
            put(Engine::kSpecularMap, textures[0]);
        }
        if (textures[1]) {
            put(Engine::kNormalMap, textures[1]);
            hasNormal = true;
        }
        if (textures[2])
            put(Engine::kAlphaMap, textures[2]);
        if (textures[3]) {
            put(Engine::kRoughnessMap, textures[3]);
            setScalar(Engine::kRoughness, 1.0f);
        }
        if (textures[4]) {
            put(Engine::kMetallicnessMap, textures[4]);
            setScalar(Engine::kMetallicness, 1.0f);
        }
        if (textures[5])
            put(Engine::kAmbientOcclusionMap, textures[5]);
        if (textures[6]) {
            put(Engine::kDisplacementMap, textures[6]);
            hasHeight = true;
        }
    }
    // Normal mapping and displacement only with a texture to drive them.
    if (!hasNormal)
        material.Option(kNormalMapModeWord) = 0;
    if (!hasHeight)
        setScalar(Engine::kDisplacement, 0.0f);
}

void FwdSubstanceMaterialNode::RebuildParameters()
{
    FXBase::PropertyGroup* group = FindGroup(kParametersGroup);
    if (group) {
        group->Clear(true);
        if (OrvaneSubstance::SubstancePackage* package = GetPackage()) {
            for (const OrvaneSubstance::InputDescription& input : package->GetInputs()) {
                if (input.m_type >= 0 && input.m_type <= 3)
                    group->AddPropertyFloat(input.m_name, input.m_defaultValue, nullptr);
                else if (input.m_type == 6)
                    group->AddPropertyString(input.m_name, input.m_defaultValue, nullptr);
                else if (IsEditableType(input.m_type))
                    group->AddPropertyInt(input.m_name, input.m_defaultValue, nullptr);
            }
        }
    }
    m_dirty = 1;
}

void FwdSubstanceMaterialNode::RenderOutputs()
{
    FXBase::PropertyGroup* group = FindGroup(kParametersGroup);
    OrvaneSubstance::SubstancePackage* package = GetPackage();
    if (!group || !package)
        return;
    for (const OrvaneSubstance::InputDescription& input : package->GetInputs()) {
        FXBase::Property* property = FindProperty(kParametersGroup, input.m_name);
        if (!property)
            continue;
        std::string value = property->GetValueString();
        if (input.m_type == OrvaneSubstance::kInputString)
            value.erase(std::remove(value.begin(), value.end(), '\r'), value.end());
        package->SetInput(input, value);
    }
    if (!m_outputs)
        m_outputs = std::make_unique<OrvaneSubstance::OutputList>();
    // One size before the wanted one, so that the package always sees a change.
    package->SetOutputSize(m_outputWidth - 1, m_outputHeight - 1);
    package->SetOutputSize(m_outputWidth, m_outputHeight);
    package->Render(*m_outputs, m_textureHandler);
    m_dirty = 0;
}

void FwdSubstanceMaterialNode::CacheTextures(const std::string& basePath, std::vector<FXBase::Resource*>* list)
{
    if (!m_substance || !m_outputs)
        return;
    std::string drive, directory, name, extension;
    Core::SplitPath(basePath, drive, directory, name, extension);
    const FXBase::Document* document = FXBase::Document::GetCurrent();
    for (const OrvaneSubstance::Output& output : m_outputs->GetOutputs()) {
        const char* propertyName = CachedPropertyOf(output.m_usage);
        if (!propertyName || !output.m_texture)
            continue;
        const std::string file = drive + directory + name + "_" + Core::ToLower(output.m_usage) + extension;
        const int32_t id = ExportTexture(file, output.m_texture);
        if (id != 0 && list && document && document->GetResourceManager()) {
            if (FXBase::Resource* resource = document->GetResourceManager()->FindResource(static_cast<uint32_t>(id))) {
                resource->AddRef();
                list->push_back(resource);
            }
        }
        if (FXBase::Property* property = FindProperty(kCachedGroup, propertyName))
            property->SetValueString(Core::FormatString("%d", id));
    }
}

int32_t FwdSubstanceMaterialNode::ExportTexture(const std::string& path, D3D11::Texture* texture)
{
    if (!FwdMaterialOptimiser::WriteTextureFile(path, texture)) {
        ORV_LOG_AT(1, kModule, 452, "") << "Failed to save Substance exported texture.";
        return 0;
    }
    if (!FwdMaterialOptimiser::MirrorCopy(path, FwdMaterialOptimiser::GetMirrorDestination(path))) {
        ORV_LOG_AT(1, kModule, 473, "") << "Failed to copy Substance exported texture to temporary location.";
        return 0;
    }
    return FwdMaterialOptimiser::ImportImageFile(path, kCachedFolderName, kModule, 525, false);
}

bool FwdSubstanceMaterialNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (m_materialGroup.GetPropertyInfo(request))
        return true;
    FXBase::Property* property = request.m_property;
    if (!property)
        return FwdBaseModifier::GetPropertyInfo(request);
    const std::string& name = property->GetName();
    const FXBase::PropertyGroup* parent = property->GetParentGroup();
    const bool isParameter = parent && parent->GetName() == kParametersGroup;
    const bool isSize = name == "Output Width" || name == "Output Height";
    switch (request.m_infoType) {
    case FXBase::kInfoWidget:
        if (isParameter) {
            if (OrvaneSubstance::SubstancePackage* package = GetPackage()) {
                for (const OrvaneSubstance::InputDescription& input : package->GetInputs()) {
                    if (input.m_name != name)
                        continue;
                    if (input.m_widget == OrvaneSubstance::kWidgetColour) {
                        request.m_widget = 1;
                        return true;
                    }
                    if (input.m_widget == OrvaneSubstance::kWidgetToggle) {
                        request.m_widget = 7;
                        return true;
                    }
                    break;
                }
            }
        }
        if (isSize) {
            request.m_widget = 3;
            return true;
        }
        if (name == "Normal Map Enabled") {
            request.m_widget = 7;
            return true;
        }
        break;
    case FXBase::kInfoOptions:
        if (isSize) {
            static constexpr const char* kSizes[] = {"16", "32", "64", "128", "256", "512", "1024", "2048", "4096", "8192"};
            for (int32_t i = 0; i < 10; ++i)
                request.m_options.Add(FXBase::PropertyOption(i + 4, kSizes[i]));
            return true;
        }
        break;
    case FXBase::kInfoResourceTypes:
        if (name == "Substance SBS") {
            request.m_resourceClassIds.PushBack(kSubstanceClass);
            return true;
        }
        if (parent && parent->GetName() == kCachedGroup) {
            request.m_resourceClassIds.PushBack(kImageClass);
            return true;
        }
        break;
    case FXBase::kInfoExposable:
        if (isSize || isParameter) {
            request.m_exposable = false;
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseModifier::GetPropertyInfo(request);
}

void FwdSubstanceMaterialNode::OnPropertyChanged(FXBase::Property* property)
{
    FwdBaseModifier::OnPropertyChanged(property);
    if (!property)
        return;
    m_materialGroup.OnPropertyChanged(property);
    const std::string& name = property->GetName();
    const FXBase::PropertyGroup* parent = property->GetParentGroup();
    if (name == "Substance SBS") {
        m_outputs.reset();
        RebuildParameters();
    } else if (parent && parent->GetName() == kParametersGroup) {
        m_dirty = 1;
    } else if (name == "Output Width" || name == "Output Height") {
        m_dirty = 1;
    }
    if (IsInitialised())
        SyncEngineNode(nullptr);
}

} // namespace Orvane::FwdFX
