#include "fwdfx/FwdObjectNode.h"

#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Material/MaterialOverlay.h"
#include "FXBase/Material/MaterialPropertyGroup.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Resource/Resource.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/ObjectLayer.h"
#include "fwd/Shader.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "fwdfx/FwdCompiledUbershaderResource.h"
#include "fwdfx/FwdObjectResource.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"
#include "fwdfx/LoadCompiledUbershaderResource.h"
#include "platform/window/OpenFileDialog.h"
#include "resource/Object.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Orvane::FwdFX {

namespace FwdObjectNodeDetail {

constexpr const char* kAttributes = "Attributes";
constexpr const char* kUVSets = "UV Sets";
constexpr const char* kPointLevelAnimation = "Point-Level Animation";
constexpr const char* kUVOutput = "UV Output";
constexpr const char* kPhysicsAttributes = "Physics Attributes";
constexpr const char* kMaterials = "Materials";
constexpr const char* kShaderProperties = "Shader Properties";

constexpr std::array<std::string_view, 10> kYesNoProperties = {
    "Casts Shadows",       "Lit", "Render Z Only", "Culling Enabled", "Subsurface Scatter Enabled",
    "Environment Map Enabled", "Reload Materials From LWO", "Tessellation Enabled", "Reflection Enabled",
    "Refraction Enabled"};

constexpr std::array<std::string_view, 14> kDropDownProperties = {
    "Render To Shadows Only", "Use Point-Level Animation", "Thick Lines",    "Flip Polygons",
    "Normal Map Mode",        "Alpha Mode",                "Blend Mode",     "Deformer Normal Mode",
    "Show Weightmap",         "Line Mode",                 "Layer Index",    "Collision Layer Index",
    "Colour Texture UV Set",  "Diffuse Texture UV Set"};

template <size_t N>
bool IsOneOf(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool InNamedGroup(const FXBase::Property* property, const char* groupName)
{
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    return group && group->GetName() == groupName;
}

bool IsOfClass(const FXBase::Resource* resource, const char* classId)
{
    return resource && std::string_view(resource->GetTypeId()) == classId;
}

} // namespace FwdObjectNodeDetail

FwdObjectNode::FwdObjectNode()
{
    using namespace FwdObjectNodeDetail;
    SetColour(0xAAAAFF);
    SetName("");
    AddPropertyResource(kAttributes, "Object", "0", &m_object);
    AddPropertyInt(kAttributes, "Layer Index", "1", &m_layerIndex);
    AddPropertyInt(kAttributes, "Collision Layer Index", "0", &m_collisionLayerIndex);
    AddPropertyResource(kAttributes, "Shader", "0", &m_shader);
    AddPropertyResource(kAttributes, "Deformer Shader", "0", &m_deformerShader);
    AddPropertyFloat(kAttributes, "Object Dissolve", "0", &m_objectDissolve);
    AddPropertyFloat(kAttributes, "Visible", "1", &m_visible);
    AddPropertyFloat(kAttributes, "Seen By Rays", "1", &m_seenByRays);
    AddPropertyFloat(kAttributes, "Per Object Composite Alpha", "1", &m_perObjectCompositeAlpha);
    AddPropertyFloat(kAttributes, "Fertilizer Value", "1", &m_fertilizerValue);
    AddPropertyFloat(kAttributes, "Fertilizer Back Value", "0", &m_fertilizerBackValue);
    AddPropertyFloat(kAttributes, "Motion Blur Velocity Scale", "1", &m_motionBlurVelocityScale);
    AddPropertyInt(kAttributes, "Lit", "1", &m_lit);
    AddPropertyInt(kAttributes, "Casts Shadows", "1", &m_castsShadows);
    AddPropertyInt(kAttributes, "Render Z Only", "0", &m_renderZOnly);
    AddPropertyInt(kAttributes, "Culling Enabled", "1", &m_cullingEnabled);
    AddPropertyInt(kAttributes, "Render To Shadows Only", "0", &m_renderToShadowsOnly);
    AddPropertyInt(kAttributes, "Flip Polygons", "0", &m_flipPolygons);
    AddPropertyInt(kAttributes, "Subdivision Levels", "0", &m_subdivisionLevels);
    AddPropertyFloat(kAttributes, "Smoothing Iterations", "0", &m_smoothingIterations);
    AddPropertyFloat(kAttributes, "Deformer Temporal Smoothing", "0", &m_deformerTemporalSmoothing);
    AddPropertyInt(kAttributes, "Deformer Normal Mode", "0", &m_deformerNormalMode);
    AddPropertyInt(kAttributes, "Tessellation Enabled", "0", &m_tessellationEnabled);
    AddPropertyFloat(kAttributes, "Max Tessellation Factor", "1", &m_maxTessellationFactor);
    AddPropertyFloat(kAttributes, "Subdivision Near Distance", "0", &m_subdivisionNearDistance);
    AddPropertyFloat(kAttributes, "Subdivision Distance", "15", &m_subdivisionDistance);
    AddPropertyInt(kAttributes, "Lightmap Width", "256", &m_lightmapWidth);
    AddPropertyInt(kAttributes, "Lightmap Height", "256", &m_lightmapHeight);
    AddPropertyInt(kAttributes, "Reload Materials From LWO", "0", &m_reloadMaterials);
    AddPropertyInt(kAttributes, "Show Weightmap", "0", &m_showWeightmap);
    AddPropertyInt(kUVSets, "Colour Texture UV Set", "0", &m_colourTextureUVSet);
    AddPropertyInt(kUVSets, "Diffuse Texture UV Set", "0", &m_diffuseTextureUVSet);
    AddPropertyInt(kPointLevelAnimation, "Use Point-Level Animation", "0", &m_usePointLevelAnimation);
    AddPropertyFloat(kPointLevelAnimation, "Point-Level Animation Blend Amount", "1",
                     &m_pointLevelAnimationBlendAmount);
    AddPropertyFloat(kPointLevelAnimation, "Point-Level Animation Speed", "1", &m_pointLevelAnimationSpeed);
    AddPropertyFloat(kPointLevelAnimation, "Point-Level Animation Offset", "0", &m_pointLevelAnimationOffset);
    AddPropertyFloat(kUVOutput, "UV Scale X", "1", &m_uvScale[0]);
    AddPropertyFloat(kUVOutput, "UV Scale Y", "1", &m_uvScale[1]);
    AddPropertyFloat(kUVOutput, "UV Offset X", "0", &m_uvOffset[0]);
    AddPropertyFloat(kUVOutput, "UV Offset Y", "0", &m_uvOffset[1]);
    m_physics.AddProperties(this, kPhysicsAttributes);
    m_rigidBody.AddProperties(this, kPhysicsAttributes);
    if (FXBase::PropertyGroup* group = FindGroup(kUVOutput))
        group->SetExpanded(false);
}

FwdObjectNode::~FwdObjectNode()
{
    DeleteOverlays(m_materialOverlays);
    m_shaderProperties.clear();
}

void FwdObjectNode::DeleteOverlays(std::vector<OverlaySlot>& overlays)
{
    for (OverlaySlot& slot : overlays)
        delete slot.m_overlay;
    overlays.clear();
}

bool FwdObjectNode::Initialise()
{
    m_started = true;
    return FwdBaseNode::Initialise();
}

void FwdObjectNode::Update(const FXBase::UpdateContext& context)
{
    m_started = true;
    FwdBaseNode::Update(context);
}

Fwd::ObjectNode& FwdObjectNode::TargetObjectNode()
{
    Scenegraph::BaseNode* node = GetTransformEngineNode();
    if (node && node->IsKindOf(Fwd::ObjectNode::kTypeId))
        if (auto* object = dynamic_cast<Fwd::ObjectNode*>(node))
            return *object;
    return m_engineNode;
}

OrvaneResource::Object* FwdObjectNode::ResourceObject() const
{
    const auto* resource = dynamic_cast<const FwdObjectResource*>(m_object);
    return resource ? resource->GetObject() : nullptr;
}

// ---- object and materials -----------------------------------------------------------------

void FwdObjectNode::ApplyObject()
{
    Fwd::ObjectNode& node = TargetObjectNode();
    node.SetObject(nullptr);
    // Only a shader resource replaces the built-in uber-shader; anything else is ignored.
    const auto* shader = dynamic_cast<const UberShaderResource*>(m_shader);
    node.SetShaderSource(FwdObjectNodeDetail::IsOfClass(shader, kShaderResourceClassId) ? shader->GetShader()
                                                                                         : nullptr);
    if (OrvaneResource::Object* object = ResourceObject())
        node.SetObject(object);
    node.SetLayerIndex(m_layerIndex);
    node.m_collisionLayerIndex = m_collisionLayerIndex;
    node.UpdateOffsetMatrix();
}

void FwdObjectNode::RebuildMaterialGroups()
{
    using namespace FwdObjectNodeDetail;
    FXBase::PropertyGroup* oldGroup = FindGroup(kMaterials);
    if (oldGroup && !DetachGroup(oldGroup))
        oldGroup = nullptr;
    std::vector<OverlaySlot> oldOverlays;
    oldOverlays.swap(m_materialOverlays);
    std::vector<FXBase::MaterialOverlay*> oldList;
    for (const OverlaySlot& slot : oldOverlays)
        oldList.push_back(slot.m_overlay);

    RebuildShaderProperties(m_shader);

    // The engine node keeps an overlay per material of its object; the node shows those of
    // the drawn layer.
    Fwd::ObjectNode& node = m_engineNode;
    std::vector<uint32_t> shown;
    const OrvaneResource::Object* object = node.GetObject();
    if (const OrvaneResource::ObjectLayer* layer = node.GetCurrentLayer()) {
        const std::vector<int32_t> used = layer->CollectMaterialGroups();
        for (uint32_t i = 0; i < node.GetMaterialOverlayCount(); ++i) {
            const Fwd::ObjectNode::MaterialOverlay* overlay = node.GetMaterialOverlay(i);
            if (overlay && std::find(used.begin(), used.end(), overlay->m_material) != used.end())
                shown.push_back(i);
        }
    }
    FXBase::PropertyGroup* materials = nullptr;
    if (!shown.empty() && object) {
        materials = new FXBase::PropertyGroup(kMaterials);
        materials->SetExpanded(false);
        AddGroup(materials);
        auto& surfaces = const_cast<OrvaneResource::Object*>(object)->GetSurfaces();
        for (uint32_t index : shown) {
            const int32_t material = node.GetMaterialOverlay(index)->m_material;
            if (material < 0 || static_cast<size_t>(material) >= surfaces.size())
                continue;
            FXBase::MaterialOverlay* overlay =
                FXBase::MaterialOverlay::Create(&surfaces[static_cast<size_t>(material)], this, materials, oldList);
            if (!overlay)
                continue;
            if (FXBase::PropertyGroup* group = overlay->GetGroup())
                group->SetExpanded(false);
            m_materialOverlays.push_back({overlay, index});
        }
    }
    if (materials)
        materials->Release();
    if (oldGroup)
        oldGroup->Release();
    DeleteOverlays(oldOverlays);

    BindMaterials(&m_engineNode);
    if (m_started) {
        for (uint32_t i = 0; i < FXBase::Document::GetNumDocuments(); ++i)
            if (FXBase::Document* document = FXBase::Document::GetDocument(i))
                document->UpdateExposedProperties();
    }
    RebuildInputs();
}

void FwdObjectNode::RebuildShaderProperties(FXBase::Resource* shader)
{
    if (FXBase::PropertyGroup* group = FindGroup(FwdObjectNodeDetail::kShaderProperties))
        RemoveGroup(group);
    m_shaderProperties.clear();
    m_engineNode.m_shaderParameterCount = 0;
    const auto* resource = dynamic_cast<const UberShaderResource*>(shader);
    if (resource && resource->GetShader() && resource->GetShader()->GetVariantCount() == 0)
        resource->GetShader()->FindOrCreateVariant(Fwd::ShaderVariantKey());
}

void FwdObjectNode::BindMaterials(Scenegraph::BaseNode* target)
{
    Fwd::ObjectNode* node = target ? dynamic_cast<Fwd::ObjectNode*>(target) : &TargetObjectNode();
    if (!node)
        node = &m_engineNode;
    // Shader properties would bind channel by channel into the overlay slots first; the
    // list stays empty (shaders declare no properties to the node), so only the material
    // groups are bound.
    for (const OverlaySlot& slot : m_materialOverlays)
        if (Fwd::ObjectNode::MaterialOverlay* overlay = node->GetMaterialOverlay(slot.m_engineOverlay))
            slot.m_overlay->UpdateEnvelopes(overlay);
}

void FwdObjectNode::ReloadMaterials()
{
    for (const OverlaySlot& slot : m_materialOverlays)
        if (OrvaneResource::ObjectSurface* material = slot.m_overlay->GetMaterial())
            material->Reload();
    BindMaterials(&m_engineNode);
}

// ---- node operations ------------------------------------------------------------------------

void FwdObjectNode::OnPropertyChanged(FXBase::Property* property)
{
    using namespace FwdObjectNodeDetail;
    EvaluateProperties(0.0f);
    if (!property)
        return;
    property->Evaluate(0.0f, true);
    const std::string& name = property->GetName();
    const bool isShader = name == "Shader" && InNamedGroup(property, kAttributes);
    if (m_started) {
        if (name == "Object" || name == "Layer Index" || name == "Collision Layer Index" || isShader) {
            ApplyObject();
            RebuildMaterialGroups();
        } else if (name == "Reload Materials From LWO" && m_reloadMaterials != 0) {
            ReloadMaterials();
            // The property acts as a button.
            property->SetValueString("0");
            property->Evaluate(0.0f, true);
        }
    } else if (isShader) {
        property->Evaluate(0.0f, true);
        ApplyObject();
        RebuildMaterialGroups();
    }
    FwdBaseNode::OnPropertyChanged(property);
}

void FwdObjectNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::ObjectNode* node = &m_engineNode;
    if (target && target->IsKindOf(Fwd::ObjectNode::kTypeId))
        if (auto* object = dynamic_cast<Fwd::ObjectNode*>(target))
            node = object;

    using namespace FwdObjectNodeDetail;
    const std::pair<const char*, Scenegraph::Envelope*> attributes[] = {
        {"Object Dissolve", &node->m_objectDissolve},
        {"Visible", &node->m_visible},
        {"Seen By Rays", &node->m_seenByRays},
        {"Fertilizer Value", &node->m_fertilizerTime},
        {"Fertilizer Back Value", &node->m_fertilizerBackTime},
        {"Subdivision Distance", &node->m_subdivisionDistance},
        {"Subdivision Near Distance", &node->m_subdivisionNearDistance},
        {"Layer Index", &node->m_layerIndexEnvelope},
        {"Max Tessellation Factor", &node->m_maxTessellationFactor},
        {"Smoothing Iterations", &node->m_smoothingIterations},
        {"Deformer Temporal Smoothing", &node->m_deformerTemporalSmoothing},
        {"Per Object Composite Alpha", &node->m_perObjectCompositeAlpha},
        {"Motion Blur Velocity Scale", &node->m_motionBlurVelocityScale},
    };
    for (const auto& [property, envelope] : attributes)
        BindEnvelope(kAttributes, property, 0, envelope);
    BindEnvelope(kUVOutput, "UV Scale X", 0, &node->m_uvScaleX);
    BindEnvelope(kUVOutput, "UV Scale Y", 0, &node->m_uvScaleY);
    BindEnvelope(kUVOutput, "UV Offset X", 0, &node->m_uvOffsetX);
    BindEnvelope(kUVOutput, "UV Offset Y", 0, &node->m_uvOffsetY);
    BindEnvelope(kPointLevelAnimation, "Point-Level Animation Blend Amount", 0, &node->m_pointAnimationBlendAmount);
    BindEnvelope(kPointLevelAnimation, "Point-Level Animation Speed", 0, &node->m_pointAnimationSpeed);
    BindEnvelope(kPointLevelAnimation, "Point-Level Animation Offset", 0, &node->m_pointAnimationOffset);

    node->m_usePointLevelAnimation = m_usePointLevelAnimation != 0;
    node->m_deformerNormalMode = m_deformerNormalMode;
    node->m_castsShadows = m_castsShadows != 0;
    node->m_cullingEnabled = m_cullingEnabled != 0;
    node->m_lit = m_lit != 0;
    node->m_renderZOnly = m_renderZOnly != 0;
    node->m_subdivisionLevels = std::max(m_subdivisionLevels, 0);
    node->m_renderToShadowsOnly = m_renderToShadowsOnly != 0;
    node->m_flipPolygons = m_flipPolygons != 0;
    node->m_lightmapWidth = std::max(m_lightmapWidth, 0);
    node->m_lightmapHeight = std::max(m_lightmapHeight, 0);
    node->m_tessellationEnabled = m_tessellationEnabled;
    node->m_showWeightmap = m_showWeightmap;
    node->m_colourTextureUVSet = m_colourTextureUVSet;
    node->m_diffuseTextureUVSet = m_diffuseTextureUVSet;

    const auto* deformer = dynamic_cast<const ShaderResource*>(m_deformerShader);
    node->m_activeDeformerShader =
        deformer && deformer->GetEffect() ? deformer->GetEffect() : node->m_builtInDeformerShader;
    BindMaterials(node);
    m_physics.UpdateEnvelopes(this, node->m_physics);
    m_rigidBody.SyncEngineNode(this, node->m_rigidBodyShape);
}

std::string FwdObjectNode::GetInfoText()
{
    const OrvaneResource::Object* object = ResourceObject();
    if (!object)
        return GetName().empty() ? "Null Object" : "";
    std::string drive;
    std::string directory;
    std::string file;
    std::string extension;
    Core::SplitPath(object->GetPath(), drive, directory, file, extension);
    std::string layer = Core::FormatString("%d", m_layerIndex);
    if (const OrvaneResource::ObjectLayer* current = m_engineNode.GetCurrentLayer())
        if (!current->m_name.empty())
            layer = current->m_name;
    return Core::FormatString(GetName().empty() ? "%s, %s%s" : " : %s, %s%s", layer.c_str(), file.c_str(),
                              extension.c_str());
}

bool FwdObjectNode::CanAcceptInput(FXBase::Node* candidate)
{
    Scenegraph::BaseNode* engine = candidate ? candidate->GetEngineNode() : nullptr;
    if (engine && (engine->IsKindOf(Fwd::BasePostProcessNode::kTypeId) ||
                   engine->IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId)))
        return false;
    return FwdBaseNode::CanAcceptInput(candidate);
}

void FwdObjectNode::ApplyLegacyDefaults(const std::string& build)
{
    for (const OverlaySlot& slot : m_materialOverlays)
        slot.m_overlay->GetProperties().UpgradeLegacyReflections(build);
}

void FwdObjectNode::GetActions(std::vector<FXBase::NodeAction>& list)
{
    FXBase::NodeAction action;
    action.m_label = kExportAction;
    list.push_back(action);
}

void FwdObjectNode::ExecuteAction(const std::string& name)
{
    if (name == kExportAction)
        ExportCompiledUbershader(nullptr);
}

void FwdObjectNode::ExportCompiledUbershader(void* ownerWindow)
{
    const Fwd::ObjectNode& node = m_engineNode;
    Fwd::Shader* shader = node.GetCustomShader() ? node.GetCustomShader() : node.GetBuiltInUberShader();
    if (!shader)
        return;
    constexpr uint32_t kPathBufferSize = 2048;
    char path[kPathBufferSize] = {};
    Platform::OpenFileName request;
    request.m_structSize = 152;
    request.m_owner = static_cast<Platform::WindowHandle>(ownerWindow);
    request.m_filter = "Compiled Ubershader Files (*.ubc)\0*.ubc\0";
    request.m_file = path;
    request.m_maxFile = kPathBufferSize;
    request.m_title = kExportAction;
    request.m_defExt = ".ubc";
    request.m_flags = Platform::OFN_EXPLORER | Platform::OFN_OVERWRITEPROMPT;
    if (!Platform::GetSaveFileNameA(&request))
        return;
    Core::FileStream file;
    if (!file.Create(path))
        return;
    shader->SaveCompiledVariants(&file);
    file.Close();
}

void FwdObjectNode::BuildCompiledShaders(std::vector<FXBase::Resource*>& list, const std::string& path)
{
    Fwd::Shader* shader = m_engineNode.GetBuiltInUberShader();
    if (!shader)
        return;
    for (const FXBase::Resource* resource : list)
        if (FwdObjectNodeDetail::IsOfClass(resource, kCompiledUbershaderClassId))
            return;
    // Written to and imported from the file system, not the project archive.
    Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);
    const std::string filePath = path + "\\" + kCompiledUbershaderFile;
    bool written = false;
    {
        Core::FileStream file;
        if (file.Create(filePath)) {
            written = shader->SaveCompiledVariants(&file);
            file.Close();
        }
    }
    // A file that was not written may be a stale one of an earlier build: it is not
    // registered.
    if (!written)
        return;

    auto* importer = new LoadCompiledUbershaderResource();
    FXBase::ImporterClassInfo info;
    info.m_classId = LoadCompiledUbershaderResource::kClassId;
    info.m_name = "Compiled Ubershader";
    info.m_description = "Compiled Ubershader";
    info.m_category = "Shader";
    importer->SetClassInfo(info);
    if (FXBase::Property* fileName = importer->FindProperty("", "Filename"))
        fileName->SetValueString(filePath);
    FXBase::Resource* resource = nullptr;
    if (importer->CreateResource(&resource) && resource) {
        if (FXBase::Property* fileName = importer->FindProperty("", "Filename"))
            fileName->SetValueString(kCompiledUbershaderFile);
        if (auto* compiled = dynamic_cast<FwdCompiledUbershaderResource*>(resource))
            compiled->SetName(kCompiledUbershaderFile);
        list.push_back(resource);
        if (FXBase::Document* document = FXBase::Document::GetCurrent()) {
            FXBase::ResourceManager* manager = document->GetResourceManager();
            resource->SetId(manager->GetFreeResourceId());
            manager->AddResource(resource);
        }
        resource->Release();
    }
    importer->Release();
}

// ---- property information ---------------------------------------------------------------------

bool FwdObjectNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    for (const OverlaySlot& slot : m_materialOverlays)
        if (slot.m_overlay->GetPropertyInfo(request))
            return true;
    if (m_rigidBody.GetPropertyInfo(request) || m_physics.GetPropertyInfo(request))
        return true;
    if (GetOwnPropertyInfo(request))
        return true;
    return FwdBaseNode::GetPropertyInfo(request);
}

bool FwdObjectNode::GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    using namespace FwdObjectNodeDetail;
    const FXBase::Property* property = request.m_property;
    if (!property)
        return false;
    const std::string& name = property->GetName();
    const OrvaneResource::ObjectLayer* layer = m_engineNode.GetCurrentLayer();
    switch (request.m_infoType) {
    case FXBase::kInfoOptions:
        if (IsOneOf(kYesNoProperties, name)) {
            AddOptions(request.m_options, {{0, "No"}, {1, "Yes"}});
            return true;
        }
        if (name == "Normal Map Mode") {
            AddOptions(request.m_options, {{0, "Disabled"},
                                           {1, "Normal Mapping"},
                                           {2, "Parallax Mapping"},
                                           {3, "Parallax Occlusion Mapping"}});
            return true;
        }
        if (name == "Alpha Mode") {
            AddOptions(request.m_options, {{0, "Opaque"}, {1, "Alpha To Coverage"}, {2, "Alpha Blended"}});
            return true;
        }
        if (name == "Blend Mode") {
            AddOptions(request.m_options, {{0, "Solid"}, {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"}});
            return true;
        }
        if (name == "Deformer Normal Mode") {
            AddOptions(request.m_options, {{0, "Smooth"}, {1, "Flat"}});
            return true;
        }
        if (name == "Line Mode") {
            AddOptions(request.m_options, {{0, "Show All"},
                                           {1, "Silhouette"},
                                           {2, "Normal Difference"},
                                           {3, "Silhouette and Normal Difference"}});
            return true;
        }
        if (name == "Show Weightmap") {
            request.m_options.Add(FXBase::PropertyOption(0, "<None>"));
            if (layer)
                for (size_t i = 0; i < layer->m_weightMapNames.size(); ++i)
                    request.m_options.Add(
                        FXBase::PropertyOption(static_cast<int32_t>(i + 1), layer->m_weightMapNames[i]));
            return true;
        }
        if (name == "Layer Index" || name == "Collision Layer Index") {
            // Values are list positions + 1, so the entries come sorted by value.
            const OrvaneResource::Object* object = m_engineNode.GetObject();
            if (object && !object->GetLayers().empty()) {
                const std::vector<OrvaneResource::ObjectLayer*>& layers = object->GetLayers();
                for (size_t i = 0; i < layers.size(); ++i) {
                    const int32_t value = static_cast<int32_t>(i + 1);
                    const std::string& layerName = layers[i] ? layers[i]->m_name : std::string();
                    request.m_options.Add(FXBase::PropertyOption(
                        value, layerName.empty() ? Core::FormatString("%d : <unnamed>", value)
                                                 : Core::FormatString("%d : %s", value, layerName.c_str())));
                }
            } else {
                for (int32_t i = 1; i <= kDefaultLayerEntries; ++i)
                    request.m_options.Add(FXBase::PropertyOption(i, Core::FormatString("%d : <unnamed>", i)));
            }
            request.m_options.Add(FXBase::PropertyOption(0, "<none>"));
            return true;
        }
        if (name == "Colour Texture UV Set" || name == "Diffuse Texture UV Set") {
            if (layer) {
                for (int32_t slot = 0; slot < 4; ++slot)
                    if (!layer->m_uvSetNames[slot].empty())
                        request.m_options.Add(FXBase::PropertyOption(slot, layer->m_uvSetNames[slot]));
            } else {
                request.m_options.Add(FXBase::PropertyOption(0, "<None>"));
            }
            return true;
        }
        break;
    case FXBase::kInfoWidget:
        if (IsOneOf(kYesNoProperties, name) || IsOneOf(kDropDownProperties, name)) {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        if (name == "Colour" || name == "Specular Colour" || name == "Lines Colour") {
            request.m_widget = FXBase::kWidgetColourPicker;
            return true;
        }
        if (InNamedGroup(property, kShaderProperties)) {
            for (const ShaderProperty& record : m_shaderProperties) {
                if (record.m_property == property) {
                    request.m_widget = record.m_widget;
                    return true;
                }
            }
        }
        break;
    case FXBase::kInfoRange:
        if (name == "Layer Index") {
            request.m_rangeMin = 0.0f;
            request.m_rangeMax = static_cast<float>(kDefaultLayerEntries);
            return true;
        }
        if (name == "Object Dissolve") {
            request.m_rangeMin = 0.0f;
            request.m_rangeMax = 1.0f;
            return true;
        }
        if (name == "Subdivision Distance") {
            request.m_rangeMin = 0.0f;
            request.m_rangeMax = 1000.0f;
            return true;
        }
        break;
    case FXBase::kInfoResourceTypes:
        if (name == "Object") {
            request.m_resourceClassIds.PushBack(kObjectResourceClassId);
            return true;
        }
        if (name == "Shader" || name == "Line Shader") {
            request.m_resourceClassIds.PushBack(kShaderResourceClassId);
            return true;
        }
        if (name == "Colour Texture" || name == "Normal Texture" || name == "Specular Texture" ||
            name == "Diffuse Texture") {
            request.m_resourceClassIds.PushBack("D0A4CD06-9DB6-4a28-BF94-810233742698");
            request.m_resourceClassIds.PushBack("EC3727C4-3318-4a9d-81E5-BE1D25BC4259");
            return true;
        }
        if (name == "Deformer Shader") {
            request.m_resourceClassIds.PushBack(kEffectResourceClassId);
            return true;
        }
        break;
    case FXBase::kInfoEnabled:
        if (InNamedGroup(property, kPointLevelAnimation)) {
            request.m_enabled = layer && layer->m_pointLevelAnimation;
            return true;
        }
        break;
    case FXBase::kInfoExposable:
        if (name == "Object" || name == "Layer Index" || name == "Shader" || name == "Line Shader" ||
            name == "Deformer Shader") {
            request.m_exposable = false;
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace Orvane::FwdFX
