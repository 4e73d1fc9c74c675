#include "resource/ObjectNode.h"

#include "Core/Math/Keyframe.h"
#include "resource/MaterialNode.h"
#include "resource/Object.h"
#include "scenegraph/Bone.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/SelectInputNode.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Orvane::OrvaneResource {

namespace {

// The layer numbered index - 1, or null (an index of INT32_MIN names no layer).
ObjectLayer* LayerForIndex(const Object* object, int32_t index)
{
    if (!object || index == INT32_MIN)
        return nullptr;
    return object->FindLayer(index - 1);
}

// Whether a bone node stands for a layer's bone record: by its weight map when it has one
// (the record's bone name, when given, must match too), else by its name.
bool BoneMatchesRecord(const Scenegraph::Bone& bone, const BoneRecord& record)
{
    if (!bone.m_weightMapName.empty())
        return record.m_weightMapName == bone.m_weightMapName &&
               (record.m_name.empty() || record.m_name == bone.GetName());
    return !bone.GetName().empty() && bone.GetName() == record.m_name;
}

// The node an input selector chooses: its index value plus 0.001, truncated, into its
// "Inputs"; null outside them.
Core::BaseNode* SelectedNode(Scenegraph::SelectInputNode& selector)
{
    const double value = static_cast<double>(selector.GetIndexEnvelope().GetValue()) + 0.001;
    const Scenegraph::NodeInput& inputs = selector.GetInputsInput();
    if (!(value > -1.0) || value >= static_cast<double>(inputs.GetConnectionCount()))
        return nullptr;
    return inputs.GetNode(static_cast<uint32_t>(static_cast<int64_t>(value)));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Overlay buffer
// ---------------------------------------------------------------------------------------

ObjectNode::MaterialOverlayBuffer::~MaterialOverlayBuffer() = default;

ObjectNode::MaterialOverlay& ObjectNode::MaterialOverlayBuffer::Add()
{
    m_entries.push_back(std::make_unique<MaterialOverlay>());
    return *m_entries.back();
}

// ---------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------

ObjectNode::ObjectNode()
{
    // Listed for any node, but not offered among the framework's linkable inputs.
    m_skeletonRootInput.SetFlags(0);
}

ObjectNode::~ObjectNode()
{
    if (m_overlayBuffer)
        m_overlayBuffer->Release();
    if (m_object)
        m_object->Release();
}

uint64_t ObjectNode::GetTypeId() const { return kTypeId; }

// ---------------------------------------------------------------------------------------
// Object and layer
// ---------------------------------------------------------------------------------------

void ObjectNode::SetObject(Object* object)
{
    if (object != m_object) {
        if (object)
            object->AddRef();
        if (m_object)
            m_object->Release();
        m_object = object;
    }
    BindBones();
    RebuildMaterialOverlays();
}

void ObjectNode::SetLayerIndex(int32_t index)
{
    m_layerIndex = index;
    BindBones();
    RebuildMaterialOverlays();
}

ObjectLayer* ObjectNode::GetCurrentLayer() const
{
    if (!m_object)
        return nullptr;
    if (m_layerOverride)
        return m_layerOverride;
    int32_t index = m_layerIndex;
    const Core::Keyframe* keys = m_layerIndexEnvelope.GetKeyframe();
    if ((keys && keys->GetNumKeys() > 1) || m_layerIndexEnvelope.GetInput().GetConnectionCount() > 0) {
        // Values past any layer number are held where the integer part still fits.
        const float x = std::min(std::max(m_layerIndexEnvelope.GetValue(), 0.0f), 1.0e9f);
        index = static_cast<int32_t>(x);
        if (x - static_cast<float>(index) > 0.95f)
            ++index;
    }
    return LayerForIndex(m_object, index);
}

void ObjectNode::GetLocalBounds(Core::BoundingBox& out)
{
    if (const ObjectLayer* layer = LayerForIndex(m_object, m_layerIndex)) {
        out = Core::BoundingBox(Core::Vector3(layer->m_boundsMin[0], layer->m_boundsMin[1], layer->m_boundsMin[2]),
                                Core::Vector3(layer->m_boundsMax[0], layer->m_boundsMax[1], layer->m_boundsMax[2]));
        return;
    }
    out = Core::BoundingBox(Core::Vector3(-0.001f, -0.001f, -0.001f), Core::Vector3(0.001f, 0.001f, 0.001f));
}

void ObjectNode::UpdateOffsetMatrix()
{
    if (!m_timeSourceNode && !m_layerPivotOverride)
        if (const ObjectLayer* layer = GetCurrentLayer())
            SetPivotPosition(layer->m_pivot[0], layer->m_pivot[1], layer->m_pivot[2]);
    Node::UpdateOffsetMatrix();
}

// ---------------------------------------------------------------------------------------
// Node interface
// ---------------------------------------------------------------------------------------

void ObjectNode::ResetInstances()
{
    m_submitEnabled = 1;
    Node::ResetInstances();
}

void ObjectNode::ResetTransforms(Scenegraph::BaseNode* parent)
{
    Node::ResetTransforms(parent);
    CollectBones();
    BindBones();
}

void ObjectNode::PrepareHierarchy(Scenegraph::RenderContext& context, Scenegraph::BaseNode* parent)
{
    UpdateAnimatedObjects(context);
    ApplyMaterials(context);
    Node::PrepareHierarchy(context, parent);
}

uint32_t ObjectNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_skeletonRootInput);
    for (uint32_t i = 0; i < GetMaterialOverlayCount(); ++i)
        out.Add(&GetMaterialOverlay(i)->m_materialInput);
    // The texture and mapping inputs of the groups of the overlays that override a material.
    for (uint32_t i = 0; i < GetMaterialOverlayCount(); ++i) {
        MaterialOverlay* overlay = GetMaterialOverlay(i);
        if (!overlay->m_layerMaterial)
            continue;
        for (uint32_t t = 0; t < ObjectMaterialProperties::kTextureInputCount; ++t)
            out.Add(&overlay->m_properties.GetTextureInput(static_cast<ObjectMaterialProperties::TextureInput>(t)));
        out.Add(&overlay->m_properties.GetMappingInput());
    }
    return Node::GetInputs(out);
}

uint32_t ObjectNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    Scenegraph::Envelope* const own[] = {
        &m_fertilizerTime,          &m_fertilizerBackTime,  &m_objectDissolve,
        &m_subdivisionDistance,     &m_subdivisionNearDistance, &m_motionBlurVelocityScale,
        &m_visible,                 &m_layerIndexEnvelope,  &m_pointAnimationSpeed,
        &m_pointAnimationOffset,    &m_pointAnimationBlendAmount, &m_seenByRays,
        &m_perObjectCompositeAlpha,
    };
    for (Scenegraph::Envelope* envelope : own)
        out.Add(envelope);
    m_lines.GetEnvelopes(out);
    m_shader.GetEnvelopes(out);
    for (uint32_t i = 0; i < GetMaterialOverlayCount(); ++i)
        if (MaterialOverlay* overlay = GetMaterialOverlay(i); overlay->m_layerMaterial)
            overlay->m_properties.GetEnvelopes(out);
    return out.GetCount();
}

uint32_t ObjectNode::GetAnimatedObjects(Scenegraph::AnimatedObjectList& out)
{
    out.Add(&m_shader);
    return out.GetCount();
}

void ObjectNode::UpdateAnimatedObjects(Scenegraph::RenderContext& context)
{
    if (GetCurrentLayer())
        for (uint32_t i = 0; i < GetMaterialOverlayCount(); ++i)
            if (Material* material = GetMaterialOverlay(i)->m_layerMaterial)
                material->m_material.CopyFrom(material->m_loadedMaterial);
    Node::UpdateAnimatedObjects(context);
}

void ObjectNode::ApplyMaterials(Scenegraph::RenderContext& context)
{
    ObjectLayer* layer = GetCurrentLayer();
    if (!layer)
        return;
    Core::BaseUberShader* shader = m_shader.GetValue() ? m_shader.GetValue() : m_shader.GetSource();
    for (Material* material : layer->m_materials)
        if (material)
            material->m_effect = shader;
    for (uint32_t i = 0; i < GetMaterialOverlayCount(); ++i) {
        MaterialOverlay* overlay = GetMaterialOverlay(i);
        if (!overlay->m_layerMaterial)
            continue;
        overlay->m_properties.ToMaterialSettings(overlay->m_layerMaterial->m_material, &context, false);
        PrepareOverlayMaterial(nullptr, &overlay->m_properties);
    }
}

void ObjectNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Node::CopyTo(destination);
    if (!destination || destination == this || !destination->IsKindOf(kTypeId))
        return;
    auto* target = dynamic_cast<ObjectNode*>(destination);
    if (!target)
        return;
    Core::Envelope::ShareKeyframe(&m_fertilizerTime, &target->m_fertilizerTime);
    Core::Envelope::ShareKeyframe(&m_objectDissolve, &target->m_objectDissolve);
    target->SetObject(m_object);
    target->SetLayerIndex(m_layerIndex);
    target->m_collisionLayerIndex = m_collisionLayerIndex;
    target->m_subPatchLevel = m_subPatchLevel;
    target->m_useLayerBindMatrices = m_useLayerBindMatrices;
    const uint32_t count = std::min(GetMaterialOverlayCount(), target->GetMaterialOverlayCount());
    for (uint32_t i = 0; i < count; ++i)
        target->GetMaterialOverlay(i)->m_properties.CopyValuesFrom(GetMaterialOverlay(i)->m_properties);
}

void ObjectNode::CopyToClone(ObjectNode* target)
{
    if (!target || target == this)
        return;
    Node::CopyTo(target);
    Core::Envelope::ShareKeyframe(&m_fertilizerTime, &target->m_fertilizerTime);
    Core::Envelope::ShareKeyframe(&m_objectDissolve, &target->m_objectDissolve);
    if (m_object != target->m_object) {
        if (m_object)
            m_object->AddRef();
        if (target->m_object)
            target->m_object->Release();
        target->m_object = m_object;
    }
    target->m_layerIndex = m_layerIndex;
    target->m_collisionLayerIndex = m_collisionLayerIndex;
    target->m_subPatchLevel = m_subPatchLevel;
    target->m_useLayerBindMatrices = m_useLayerBindMatrices;
    if (m_overlayBuffer != target->m_overlayBuffer) {
        if (m_overlayBuffer)
            m_overlayBuffer->AddRef();
        if (target->m_overlayBuffer)
            target->m_overlayBuffer->Release();
        target->m_overlayBuffer = m_overlayBuffer;
    }
    target->BindBones();
}

// ---------------------------------------------------------------------------------------
// Material overlays
// ---------------------------------------------------------------------------------------

void ObjectNode::PrepareOverlayMaterial(Scenegraph::RenderContext*, ObjectMaterialProperties*) {}

ObjectNode::MaterialOverlay* ObjectNode::FindMaterialOverlay(int32_t material) const
{
    for (uint32_t i = 0; i < GetMaterialOverlayCount(); ++i)
        if (GetMaterialOverlay(i)->m_material == material)
            return GetMaterialOverlay(i);
    return nullptr;
}

void ObjectNode::RebuildMaterialOverlays()
{
    if (!m_overlayBuffer)
        m_overlayBuffer = new MaterialOverlayBuffer();
    m_overlayBuffer->Clear();
    const ObjectLayer* layer = GetCurrentLayer();
    if (!layer)
        return;
    const MaterialList& surfaces = m_object->GetSurfaces();
    for (Material* material : layer->m_materials) {
        MaterialOverlay& overlay = m_overlayBuffer->Add();
        overlay.m_layerMaterial = material;
        if (!material)
            continue;
        for (size_t i = 0; i < surfaces.size(); ++i)
            if (&surfaces[i] == material)
                overlay.m_material = static_cast<int32_t>(i);
        overlay.m_settings = material->m_material;
        overlay.m_properties.m_name = material->m_name;
        overlay.m_properties.FromMaterialSettings(material->m_loadedMaterial);
        // The input's name lives in the group, which is not renamed afterwards.
        overlay.m_materialInput.SetName(overlay.m_properties.m_name.c_str());
        overlay.m_materialInput.AddAcceptedType(MaterialNode::kTypeId);
        overlay.m_materialInput.AddAcceptedType(kMultiMaterialSelectTypeId);
        overlay.m_materialInput.AddAcceptedType(Scenegraph::SelectInputNode::kTypeId);
    }
}

void ObjectNode::ResetMaterialOverlays()
{
    for (uint32_t i = 0; i < GetMaterialOverlayCount(); ++i)
        for (float& value : GetMaterialOverlay(i)->m_overrideValues)
            value = 0.0f;
}

void ObjectNode::ResetMaterialOverlays(Scenegraph::RenderContext& context)
{
    for (uint32_t i = 0; i < GetMaterialOverlayCount(); ++i) {
        MaterialOverlay* overlay = GetMaterialOverlay(i);
        Material* material = overlay->m_layerMaterial;
        if (!material)
            continue;
        std::fill(std::begin(overlay->m_overrideValues), std::end(overlay->m_overrideValues), 0.0f);
        // The per-draw overrides start from "no override" every frame.
        material->m_overrideColour[0] = material->m_overrideColour[1] = material->m_overrideColour[2] = 0.0f;
        material->m_overrideColour[3] = 10.0f;
        material->m_overrideMatrix = Core::Matrix4();
        material->m_overrideFactors[0] = 1.0f;
        material->m_overrideFactors[1] = 0.0f;
        bool taken = false;
        const Scenegraph::NodeInput& input = overlay->m_materialInput;
        for (uint32_t c = 0; c < input.GetConnectionCount() && !taken; ++c)
            taken = ApplyMaterialNode(input.GetNode(c), material, context);
        if (!taken) {
            PrepareOverlayMaterial(nullptr, &overlay->m_properties);
            overlay->m_properties.ToMaterialSettings(material->m_material, &context, false);
        }
    }
}

bool ObjectNode::ApplyMaterialNode(Core::BaseNode* node, Material* material, Scenegraph::RenderContext& context)
{
    auto* candidate = dynamic_cast<Scenegraph::BaseNode*>(node);
    if (!candidate || !candidate->m_enabled || !material)
        return false;
    if (candidate->IsKindOf(Scenegraph::SelectInputNode::kTypeId)) {
        candidate = dynamic_cast<Scenegraph::BaseNode*>(
            SelectedNode(*static_cast<Scenegraph::SelectInputNode*>(candidate)));
        if (!candidate)
            return false;
    }
    if (!candidate->IsKindOf(MaterialNode::kTypeId) || !candidate->m_enabled ||
        !candidate->IsActiveAtTime(context.m_time))
        return false;
    auto* materialNode = dynamic_cast<MaterialNode*>(candidate);
    if (!materialNode)
        return false;
    PrepareOverlayMaterial(&context, &materialNode->m_properties);
    materialNode->m_properties.ToMaterialSettings(material->m_material, &context, true);
    return true;
}

// ---------------------------------------------------------------------------------------
// Bones
// ---------------------------------------------------------------------------------------

Scenegraph::BaseNode* ObjectNode::GetSkeletonStart()
{
    if (m_skeletonRootInput.GetConnectionCount() > 0)
        if (auto* connected = dynamic_cast<Scenegraph::BaseNode*>(m_skeletonRootInput.GetNode(0)))
            return connected;
    return m_skeletonSearchRoot ? m_skeletonSearchRoot : this;
}

void ObjectNode::CollectBones()
{
    m_bones.clear();
    m_deformingBones.clear();
    Scenegraph::BaseNode* start = GetSkeletonStart();
    if (start->IsKindOf(Scenegraph::Bone::kTypeId))
        if (auto* bone = dynamic_cast<Scenegraph::Bone*>(start)) {
            bone->ComputeRestPose(nullptr);
            m_bones.push_back(bone);
        }
    CollectBonesUnder(start);
    for (Scenegraph::Bone* bone : m_bones)
        if (bone->m_weightMapOnly == 0)
            m_deformingBones.push_back(bone);
}

void ObjectNode::CollectBonesUnder(Scenegraph::BaseNode* node)
{
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = node->GetChild(i);
        if (!child)
            continue;
        if (child->IsKindOf(Scenegraph::Bone::kTypeId))
            if (auto* bone = dynamic_cast<Scenegraph::Bone*>(child)) {
                bone->ComputeRestPose(node);
                m_bones.push_back(bone);
            }
        CollectBonesUnder(child);
    }
}

void ObjectNode::BindBones()
{
    m_skinBindings.clear();
    ObjectLayer* layer = GetCurrentLayer();
    if (!layer)
        return;
    for (BoneRecord& record : layer->m_bones) {
        Scenegraph::Bone* match = nullptr;
        for (Scenegraph::Bone* bone : m_bones)
            if (BoneMatchesRecord(*bone, record)) {
                match = bone;
                break;
            }
        SkinBinding binding;
        if (m_useLayerBindMatrices)
            std::memcpy(binding.m_bindMatrix.m, record.m_bindMatrix, sizeof(record.m_bindMatrix));
        else if (match)
            binding.m_bindMatrix = match->m_inverseRestMatrix;
        binding.m_layerBinding = &record;
        binding.m_bone = match;
        m_skinBindings.push_back(binding);
    }
}

void ObjectNode::PrepareChildren(Scenegraph::RenderContext& context, bool evaluate)
{
    if (!GetCurrentLayer())
        return;
    if (evaluate) {
        Scenegraph::BaseNode* start = GetSkeletonStart();
        for (uint32_t i = 0; i < start->GetNumChildren(); ++i)
            if (Scenegraph::BaseNode* child = start->GetChild(i))
                child->EvaluateTransformHierarchy(start, context);
    }
    for (const SkinBinding& binding : m_skinBindings)
        if (binding.m_layerBinding)
            binding.m_layerBinding->m_boneNode = binding.m_bone;
}

} // namespace Orvane::OrvaneResource
