#include "fwdfx/FwdSceneRecords.h"

#include "Core/Math/Keyframe.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Material/MaterialOverlay.h"
#include "FXBase/Material/MaterialPropertyGroup.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyOption.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Resource/Resource.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectNode.h"
#include "fwd/SplineNode.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"
#include "resource/Object.h"
#include "scenegraph/SplineNode.h"

#include <algorithm>
#include <string_view>

namespace Orvane::FwdFX {

namespace FwdSceneRecordsDetail {

constexpr const char* kNodes = "Nodes";
constexpr const char* kMaterials = "Materials";

// One reference for the record; null stays null.
FXBase::PropertyNumber* Hold(FXBase::PropertyNumber* property)
{
    if (property)
        property->AddRef();
    return property;
}

void Drop(FXBase::PropertyNumber*& property)
{
    if (property)
        property->Release();
    property = nullptr;
}

// Value, keys and modifiers of the old property into the new one, when both exist.
void CopyProperty(const FXBase::PropertyNumber* from, FXBase::PropertyNumber* to)
{
    if (from && to)
        from->CopyTo(to);
}

// A plain value at time 0, as the member of an old record held it.
void SetPlain(FXBase::PropertyGroup* group, std::string_view name, int32_t value)
{
    FXBase::Property* property = group->FindProperty(name);
    if (!property || property->GetPropertyType() != FXBase::kPropertyNumber)
        return;
    auto* number = static_cast<FXBase::PropertyNumber*>(property);
    number->SetChannelValueFromInt(value, 0);
    number->Evaluate(0.0f, true);
}

// The engine object of a sub-node when it is an object node with an object.
Fwd::ObjectNode* ObjectWithData(Scenegraph::BaseNode* engineNode)
{
    if (!engineNode || !engineNode->IsKindOf(Fwd::ObjectNode::kTypeId))
        return nullptr;
    auto* object = dynamic_cast<Fwd::ObjectNode*>(engineNode);
    return object && object->GetObject() ? object : nullptr;
}

Fwd::Shader* ShaderOf(const FXBase::Resource* resource)
{
    const auto* shader = dynamic_cast<const UberShaderResource*>(resource);
    return shader ? shader->GetShader() : nullptr;
}

// An animated fertilizer envelope (keys imported with the object) keeps its animation:
// the record then offers no fertilizer values.
bool FertilizerIsAnimated(Fwd::ObjectNode& object)
{
    const Core::Keyframe* keys = object.m_fertilizerTime.GetKeyframe();
    return keys && keys->GetNumKeys() > 0;
}

// The object's material of one engine overlay, or null.
OrvaneResource::Material* OverlayMaterial(Fwd::ObjectNode& object, uint32_t index)
{
    const Fwd::ObjectNode::MaterialOverlay* overlay = object.GetMaterialOverlay(index);
    OrvaneResource::Object* data = object.GetObject();
    if (!overlay || !data || overlay->m_material < 0)
        return nullptr;
    OrvaneResource::MaterialList& surfaces = data->GetSurfaces();
    const auto position = static_cast<size_t>(overlay->m_material);
    return position < surfaces.size() ? &surfaces[position] : nullptr;
}

} // namespace FwdSceneRecordsDetail

// ---------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------

FwdScene::NodeProperty::NodeProperty(const std::string& uid, FXBase::PropertyGroup* group)
    : m_uid(uid)
    , m_group(group)
{
    if (m_group)
        m_group->AddRef();
}

FwdScene::NodeProperty::~NodeProperty()
{
    if (m_group)
        m_group->Release();
}

FwdScene::ObjectNodeProperty::~ObjectNodeProperty()
{
    using FwdSceneRecordsDetail::Drop;
    for (MaterialSlot& slot : m_materials)
        delete slot.m_overlay;
    m_materials.clear();
    Drop(m_subpatchDistanceProperty);
    Drop(m_visibleProperty);
    Drop(m_fertilizerValueProperty);
    Drop(m_fertilizerBackValueProperty);
    Drop(m_normalSmoothingProperty);
    Drop(m_smoothingIterationsProperty);
    Drop(m_maxTessellationFactorProperty);
    Drop(m_subdivisionDistanceProperty);
    Drop(m_tessellationEnabledProperty);
    Drop(m_colourTextureUVSetProperty);
    Drop(m_diffuseTextureUVSetProperty);
    Drop(m_seenByRaysProperty);
    Drop(m_perObjectCompositeAlphaProperty);
}

uint64_t FwdScene::ObjectNodeProperty::GetNodeType() const { return Fwd::ObjectNode::kTypeId; }

FwdScene::SplineNodeProperty::~SplineNodeProperty()
{
    using FwdSceneRecordsDetail::Drop;
    Drop(m_showSplineProperty);
    Drop(m_splineTimeModeProperty);
    Drop(m_normaliseSplineTimeProperty);
}

uint64_t FwdScene::SplineNodeProperty::GetNodeType() const { return Scenegraph::SplineNode::kTypeId; }

void FwdScene::DeleteNodeProperties()
{
    for (NodeProperty* record : m_nodeProperties)
        delete record;
    m_nodeProperties.clear();
}

// ---------------------------------------------------------------------------------------
// Rebuilding the records
// ---------------------------------------------------------------------------------------

void FwdScene::RebuildNodeProperties()
{
    using namespace FwdSceneRecordsDetail;
    m_rebuilding = true;
    FXBase::PropertyGroup* oldNodes = FindGroup(kNodes);
    if (oldNodes && !DetachGroup(oldNodes))
        oldNodes = nullptr;

    std::vector<NodeProperty*> oldRecords;
    oldRecords.swap(m_nodeProperties);
    // A sub-node that outlives the rebuild would otherwise show its old group beside the
    // new one of the same name; the old record still holds the group for the copy below.
    for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
        FXBase::Node::ChildNode* child = GetChildNode(i);
        if (!child)
            continue;
        for (NodeProperty* record : oldRecords)
            if (record->GetUid() == child->m_uid)
                child->RemoveGroup(record->GetGroup());
    }

    if (m_storeNodePropertiesOnRoot != 0) {
        auto* nodes = new FXBase::PropertyGroup(kNodes);
        AddGroup(nodes);
        nodes->Release();
    }

    int32_t position = 0;
    for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
        FXBase::Node::ChildNode* child = GetChildNode(i);
        Scenegraph::BaseNode* engineNode = child ? child->GetEngineNode() : nullptr;
        if (!engineNode)
            continue;
        if (ObjectWithData(engineNode)) {
            ObjectNodeProperty* old = nullptr;
            for (NodeProperty* record : oldRecords)
                if (record->GetUid() == child->m_uid)
                    if ((old = dynamic_cast<ObjectNodeProperty*>(record)))
                        break;
            CreateObjectNodeProperty(child, old, position);
        } else if (engineNode->IsKindOf(Scenegraph::SplineNode::kTypeId)) {
            SplineNodeProperty* old = nullptr;
            for (NodeProperty* record : oldRecords)
                if (record->GetUid() == child->m_uid)
                    if ((old = dynamic_cast<SplineNodeProperty*>(record)))
                        break;
            CreateSplineNodeProperty(child, old, position);
        }
        ++position;
    }

    for (NodeProperty* record : oldRecords)
        delete record;
    if (oldNodes)
        oldNodes->Release();

    RebuildMaterialInputs();
    m_rebuilding = false;
    SyncEngineNode(GetEngineNode());
}

namespace FwdSceneRecordsDetail {

// The record's group "<position>: <name>", in the sub-node's property list and, while the
// scene node keeps one, under its "Nodes" group. One reference for the caller.
FXBase::PropertyGroup* CreateRecordGroup(FXBase::Node& sceneNode, FXBase::Node::ChildNode& subNode,
                                         Scenegraph::BaseNode& engineNode, int32_t position)
{
    std::string name;
    if (engineNode.IsKindOf(Scenegraph::Node::kTypeId))
        name = static_cast<Scenegraph::Node&>(engineNode).GetName();
    auto* group = new FXBase::PropertyGroup(Core::FormatString("%d: %s", position, name.c_str()));
    subNode.AddGroup(group);
    if (FXBase::PropertyGroup* nodes = sceneNode.FindGroup(kNodes))
        nodes->AddGroup(group);
    return group;
}

} // namespace FwdSceneRecordsDetail

bool FwdScene::CreateObjectNodeProperty(FXBase::Node::ChildNode* subNode, ObjectNodeProperty* old, int32_t index)
{
    using namespace FwdSceneRecordsDetail;
    Fwd::ObjectNode* object = subNode ? ObjectWithData(subNode->GetEngineNode()) : nullptr;
    if (!object)
        return false;
    FXBase::PropertyGroup* group = CreateRecordGroup(*this, *subNode, *object, index);
    auto* record = new ObjectNodeProperty(subNode->m_uid, group);
    group->Release();

    ObjectNodeProperty& r = *record;
    const std::string subdivision = Core::FormatString("%d", std::max(object->m_subPatchLevel - 3, 0));
    const Fwd::ObjectLayer* layer = object->GetCurrentLayer();
    const std::string colourSet = Core::FormatString("%d", layer ? layer->m_textureChannelSets[0] : 0);
    const std::string diffuseSet = Core::FormatString("%d", layer ? layer->m_textureChannelSets[1] : 0);

    group->AddPropertyResource("Shader", "0", &r.m_shader);
    r.m_subpatchDistanceProperty = Hold(group->AddPropertyFloat("Subpatch Distance", "15", &r.m_subpatchDistance));
    group->AddPropertyInt("Casts Shadows", "1", &r.m_castsShadows);
    group->AddPropertyInt("Render Z Only", "0", &r.m_renderZOnly);
    group->AddPropertyInt("Render To Shadows Only", "0", &r.m_renderToShadowsOnly);
    group->AddPropertyInt("Flip Polygons", "0", &r.m_flipPolygons);
    group->AddPropertyInt("Lit", "1", &r.m_lit);
    group->AddPropertyInt("Normal Map Mode", "1", &r.m_normalMapMode);
    r.m_visibleProperty = Hold(group->AddPropertyFloat("Visible", "1", &r.m_visible));
    group->AddPropertyInt("Subdivision Levels", subdivision, &r.m_subdivisionLevels);
    r.m_smoothingIterationsProperty =
        Hold(group->AddPropertyFloat("Smoothing Iterations", subdivision, &r.m_smoothingIterations));
    r.m_tessellationEnabledProperty =
        Hold(group->AddPropertyInt("Tessellation Enabled", "0", &r.m_tessellationEnabled));
    r.m_maxTessellationFactorProperty =
        Hold(group->AddPropertyFloat("Max Tessellation Factor", "16", &r.m_maxTessellationFactor));
    r.m_subdivisionDistanceProperty =
        Hold(group->AddPropertyFloat("Subdivision Distance", "15", &r.m_subdivisionDistance));
    r.m_seenByRaysProperty = Hold(group->AddPropertyFloat("Seen By Rays", "1", &r.m_seenByRays));
    r.m_perObjectCompositeAlphaProperty =
        Hold(group->AddPropertyFloat("Per Object Composite Alpha", "1", &r.m_perObjectCompositeAlpha));
    r.m_colourTextureUVSetProperty =
        Hold(group->AddPropertyInt("Colour Texture UV Set", colourSet, &r.m_colourTextureUVSet));
    r.m_diffuseTextureUVSetProperty =
        Hold(group->AddPropertyInt("Diffuse Texture UV Set", diffuseSet, &r.m_diffuseTextureUVSet));
    group->AddPropertyInt("Lightmap Width", "256", &r.m_lightmapWidth);
    group->AddPropertyInt("Lightmap Height", "256", &r.m_lightmapHeight);
    if (!FertilizerIsAnimated(*object)) {
        r.m_fertilizerValueProperty = Hold(group->AddPropertyFloat("Fertilizer Value", "1", &r.m_fertilizerValue));
        r.m_fertilizerBackValueProperty =
            Hold(group->AddPropertyFloat("Fertilizer Back Value", "0", &r.m_fertilizerBackValue));
    }
    r.m_normalSmoothingProperty = Hold(group->AddPropertyFloat("Normal Smoothing", "1", &r.m_normalSmoothing));

    if (old) {
        CopyProperty(old->m_subdivisionDistanceProperty, r.m_subdivisionDistanceProperty);
        CopyProperty(old->m_maxTessellationFactorProperty, r.m_maxTessellationFactorProperty);
        CopyProperty(old->m_tessellationEnabledProperty, r.m_tessellationEnabledProperty);
        CopyProperty(old->m_colourTextureUVSetProperty, r.m_colourTextureUVSetProperty);
        CopyProperty(old->m_diffuseTextureUVSetProperty, r.m_diffuseTextureUVSetProperty);
        CopyProperty(old->m_seenByRaysProperty, r.m_seenByRaysProperty);
        CopyProperty(old->m_perObjectCompositeAlphaProperty, r.m_perObjectCompositeAlphaProperty);
        CopyProperty(old->m_fertilizerValueProperty, r.m_fertilizerValueProperty);
        CopyProperty(old->m_fertilizerBackValueProperty, r.m_fertilizerBackValueProperty);
        CopyProperty(old->m_normalSmoothingProperty, r.m_normalSmoothingProperty);
    }

    if (object->GetMaterialOverlayCount() > 0) {
        auto* materials = new FXBase::PropertyGroup(kMaterials);
        materials->SetExpanded(false);
        group->AddGroup(materials);
        std::vector<FXBase::MaterialOverlay*> oldOverlays;
        if (old)
            for (const ObjectNodeProperty::MaterialSlot& slot : old->m_materials)
                oldOverlays.push_back(slot.m_overlay);
        for (uint32_t i = 0; i < object->GetMaterialOverlayCount(); ++i) {
            OrvaneResource::Material* material = OverlayMaterial(*object, i);
            FXBase::MaterialOverlay* overlay = FXBase::MaterialOverlay::Create(material, this, materials, oldOverlays);
            if (!overlay)
                continue;
            if (FXBase::PropertyGroup* materialGroup = overlay->GetGroup()) {
                materialGroup->SetExpanded(false);
                for (uint32_t g = 0; g < materialGroup->GetNumGroups(); ++g)
                    materialGroup->GetGroup(g)->SetExpanded(false);
            }
            r.m_materials.push_back({overlay, i});
        }
        materials->Release();
    }

    if (old) {
        SetPlain(group, "Casts Shadows", old->m_castsShadows);
        SetPlain(group, "Render Z Only", old->m_renderZOnly);
        SetPlain(group, "Render To Shadows Only", old->m_renderToShadowsOnly);
        SetPlain(group, "Flip Polygons", old->m_flipPolygons);
        SetPlain(group, "Lit", old->m_lit);
        SetPlain(group, "Normal Map Mode", old->m_normalMapMode);
        SetPlain(group, "Subdivision Levels", old->m_subdivisionLevels);
        SetPlain(group, "Lightmap Width", old->m_lightmapWidth);
        SetPlain(group, "Lightmap Height", old->m_lightmapHeight);
        CopyProperty(old->m_subpatchDistanceProperty, r.m_subpatchDistanceProperty);
        CopyProperty(old->m_visibleProperty, r.m_visibleProperty);
        CopyProperty(old->m_smoothingIterationsProperty, r.m_smoothingIterationsProperty);
        if (old->m_shader)
            if (FXBase::Property* shader = group->FindProperty("Shader")) {
                shader->SetValueString(Core::FormatString("%d", static_cast<int32_t>(old->m_shader->GetId())));
                shader->Evaluate(0.0f, true);
            }
    }

    group->EvaluateProperties(0.0f);
    m_nodeProperties.push_back(record);
    return true;
}

bool FwdScene::CreateSplineNodeProperty(FXBase::Node::ChildNode* subNode, SplineNodeProperty* old, int32_t index)
{
    using namespace FwdSceneRecordsDetail;
    Scenegraph::BaseNode* engineNode = subNode ? subNode->GetEngineNode() : nullptr;
    if (!engineNode || !engineNode->IsKindOf(Scenegraph::SplineNode::kTypeId))
        return false;
    FXBase::PropertyGroup* group = CreateRecordGroup(*this, *subNode, *engineNode, index);
    auto* record = new SplineNodeProperty(subNode->m_uid, group);
    group->Release();

    record->m_showSplineProperty = Hold(group->AddPropertyInt("Show Spline", "0", &record->m_showSpline));
    record->m_splineTimeModeProperty =
        Hold(group->AddPropertyInt("Spline Time Mode", "0", &record->m_splineTimeMode));
    record->m_normaliseSplineTimeProperty =
        Hold(group->AddPropertyInt("Normalise Spline Time", "0", &record->m_normaliseSplineTime));
    if (old) {
        CopyProperty(old->m_showSplineProperty, record->m_showSplineProperty);
        CopyProperty(old->m_splineTimeModeProperty, record->m_splineTimeModeProperty);
        CopyProperty(old->m_normaliseSplineTimeProperty, record->m_normaliseSplineTimeProperty);
    }
    group->EvaluateProperties(0.0f);
    m_nodeProperties.push_back(record);
    return true;
}

// ---------------------------------------------------------------------------------------
// Applying the records
// ---------------------------------------------------------------------------------------

namespace FwdSceneRecordsDetail {

void ApplyObjectRecord(FwdScene::ObjectNodeProperty& record, Fwd::ObjectNode& object)
{
    if (Fwd::Shader* shader = ShaderOf(record.m_shader))
        object.SetShaderSource(shader);
    object.m_subpatchDistance = record.m_subpatchDistance;
    object.m_castsShadows = record.m_castsShadows != 0;
    object.m_lit = record.m_lit != 0;
    object.m_subdivisionLevels = record.m_subdivisionLevels;
    object.m_lightmapWidth = record.m_lightmapWidth;
    object.m_lightmapHeight = record.m_lightmapHeight;
    object.m_tessellationEnabled = record.m_tessellationEnabled != 0;
    object.m_renderToShadowsOnly = record.m_renderToShadowsOnly != 0;
    object.m_renderZOnly = record.m_renderZOnly != 0;
    object.m_flipPolygons = record.m_flipPolygons != 0;
    object.m_colourTextureUVSet = record.m_colourTextureUVSet;
    object.m_diffuseTextureUVSet = record.m_diffuseTextureUVSet;
    // "Normal Map Mode" and "Normal Smoothing" are kept with the record only.
    FXBase::BindPropertyEnvelope(record.m_visibleProperty, 0, &object.m_visible);
    FXBase::BindPropertyEnvelope(record.m_smoothingIterationsProperty, 0, &object.m_smoothingIterations);
    FXBase::BindPropertyEnvelope(record.m_maxTessellationFactorProperty, 0, &object.m_maxTessellationFactor);
    FXBase::BindPropertyEnvelope(record.m_subdivisionDistanceProperty, 0, &object.m_subdivisionDistance);
    FXBase::BindPropertyEnvelope(record.m_seenByRaysProperty, 0, &object.m_seenByRays);
    FXBase::BindPropertyEnvelope(record.m_perObjectCompositeAlphaProperty, 0, &object.m_perObjectCompositeAlpha);
    if (record.m_fertilizerValueProperty)
        FXBase::BindPropertyEnvelope(record.m_fertilizerValueProperty, 0, &object.m_fertilizerTime);
    if (record.m_fertilizerBackValueProperty)
        FXBase::BindPropertyEnvelope(record.m_fertilizerBackValueProperty, 0, &object.m_fertilizerBackTime);
    for (const FwdScene::ObjectNodeProperty::MaterialSlot& slot : record.m_materials)
        if (Fwd::ObjectNode::MaterialOverlay* overlay = object.GetMaterialOverlay(slot.m_engineOverlay))
            slot.m_overlay->UpdateEnvelopes(overlay);
}

void ApplySplineRecord(const FwdScene::SplineNodeProperty& record, Scenegraph::SplineNode& spline)
{
    // Only the renderer's spline draws itself.
    if (auto* shown = dynamic_cast<Fwd::SplineNode*>(&spline))
        shown->m_showSpline = record.m_showSpline != 0;
    spline.m_parameterMode = record.m_splineTimeMode;
    spline.m_normaliseParameter = record.m_normaliseSplineTime != 0;
}

} // namespace FwdSceneRecordsDetail

void FwdScene::ApplyNodeProperties(FXBase::Node* target)
{
    using namespace FwdSceneRecordsDetail;
    FXBase::Node* node = target ? target : this;
    node->RebuildChildNodeIndex();

    Fwd::Shader* sceneShader = ShaderOf(m_shaderResource);
    for (uint32_t i = 0; i < node->GetNumChildNodes(); ++i) {
        FXBase::Node::ChildNode* child = node->GetChildNode(i);
        Scenegraph::BaseNode* engineNode = child ? child->GetEngineNode() : nullptr;
        if (engineNode && engineNode->IsKindOf(Fwd::ObjectNode::kTypeId))
            if (auto* object = dynamic_cast<Fwd::ObjectNode*>(engineNode))
                object->SetShaderSource(sceneShader);
    }

    for (NodeProperty* record : m_nodeProperties) {
        FXBase::Node::ChildNode* child = node->FindChildNode(record->GetUid());
        Scenegraph::BaseNode* engineNode = child ? child->GetEngineNode() : nullptr;
        if (!engineNode)
            continue;
        // The plain settings are read from the members at time 0.
        if (FXBase::PropertyGroup* group = record->GetGroup())
            group->EvaluateProperties(0.0f);
        if (auto* objectRecord = dynamic_cast<ObjectNodeProperty*>(record)) {
            if (engineNode->IsKindOf(Fwd::ObjectNode::kTypeId))
                if (auto* object = dynamic_cast<Fwd::ObjectNode*>(engineNode))
                    ApplyObjectRecord(*objectRecord, *object);
        } else if (auto* splineRecord = dynamic_cast<SplineNodeProperty*>(record)) {
            if (engineNode->IsKindOf(Scenegraph::SplineNode::kTypeId))
                ApplySplineRecord(*splineRecord, static_cast<Scenegraph::SplineNode&>(*engineNode));
        }
    }
}

void FwdScene::RebuildMaterialInputs()
{
    using namespace FwdSceneRecordsDetail;
    Scenegraph::LWSSceneRootNode& root = m_sceneRoot;
    root.ClearMaterialInputs();
    RebuildChildNodeIndex();
    for (NodeProperty* record : m_nodeProperties) {
        auto* objectRecord = dynamic_cast<ObjectNodeProperty*>(record);
        if (!objectRecord)
            continue;
        FXBase::Node::ChildNode* child = FindChildNode(record->GetUid());
        Scenegraph::BaseNode* engineNode = child ? child->GetEngineNode() : nullptr;
        if (!engineNode || !engineNode->IsKindOf(Fwd::ObjectNode::kTypeId))
            continue;
        auto* object = dynamic_cast<Fwd::ObjectNode*>(engineNode);
        if (!object)
            continue;
        for (const ObjectNodeProperty::MaterialSlot& slot : objectRecord->m_materials)
            if (FXBase::PropertyGroup* group = slot.m_overlay->GetGroup())
                root.AddMaterialInput(FXBase::MaterialPropertyGroup::MatchKey(group->GetName()),
                                      OverlayMaterial(*object, slot.m_engineOverlay));
    }
    root.SortMaterialInputs();
    RebuildInputs();
}

void FwdScene::ReloadMaterials()
{
    m_reloadingMaterials = true;
    for (NodeProperty* record : m_nodeProperties)
        if (auto* objectRecord = dynamic_cast<ObjectNodeProperty*>(record))
            for (const ObjectNodeProperty::MaterialSlot& slot : objectRecord->m_materials)
                if (OrvaneResource::Material* material = slot.m_overlay->GetMaterial())
                    material->Reload();
    ApplyNodeProperties(nullptr);
    m_reloadingMaterials = false;
}

void FwdScene::ApplyLegacyDefaults(const std::string& build)
{
    for (NodeProperty* record : m_nodeProperties)
        if (auto* objectRecord = dynamic_cast<ObjectNodeProperty*>(record))
            for (const ObjectNodeProperty::MaterialSlot& slot : objectRecord->m_materials)
                slot.m_overlay->GetProperties().UpgradeLegacyReflections(build);
}

bool FwdScene::GetRecordPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    for (NodeProperty* record : m_nodeProperties)
        if (auto* objectRecord = dynamic_cast<ObjectNodeProperty*>(record))
            for (const ObjectNodeProperty::MaterialSlot& slot : objectRecord->m_materials)
                if (slot.m_overlay->GetPropertyInfo(request))
                    return true;

    if (!request.m_property || request.m_infoType != FXBase::kInfoOptions)
        return false;
    const std::string& name = request.m_property->GetName();
    if (name != "Colour Texture UV Set" && name != "Diffuse Texture UV Set")
        return false;
    const FXBase::PropertyGroup* group = request.m_property->GetParentGroup();
    for (NodeProperty* record : m_nodeProperties) {
        if (!group || record->GetGroup() != group)
            continue;
        FXBase::Node::ChildNode* child = FindChildNode(record->GetUid());
        Scenegraph::BaseNode* engineNode = child ? child->GetEngineNode() : nullptr;
        auto* object = engineNode && engineNode->IsKindOf(Fwd::ObjectNode::kTypeId)
                           ? dynamic_cast<Fwd::ObjectNode*>(engineNode)
                           : nullptr;
        if (const Fwd::ObjectLayer* layer = object ? object->GetCurrentLayer() : nullptr)
            for (int32_t slot = 0; slot < 4; ++slot)
                if (!layer->m_uvSetNames[slot].empty())
                    request.m_options.Add(FXBase::PropertyOption(slot, layer->m_uvSetNames[slot]));
        return true;
    }
    return false;
}

} // namespace Orvane::FwdFX
