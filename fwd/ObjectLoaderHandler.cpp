#include "fwd/ObjectLoaderHandler.h"

#include "d3d11/IndexBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/Bone.h"
#include "fwd/CameraNode.h"
#include "fwd/ClonerNode.h"
#include "fwd/FractureMoNode.h"
#include "fwd/LightNode.h"
#include "fwd/MDDChunkAnimation.h"
#include "fwd/MDDFile.h"
#include "fwd/MDDNode.h"
#include "fwd/Mesh.h"
#include "fwd/MeshGeometry.h"
#include "fwd/MoEffectorNodes.h"
#include "fwd/Morph.h"
#include "fwd/ObjectInstancerNode.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectNode.h"
#include "fwd/PointLevelAnimation.h"
#include "fwd/SplineNode.h"
#include "resource/MDDNode.h"
#include "resource/Material.h"
#include "resource/MorphNode.h"
#include "resource/SplineDeformerNode.h"
#include "resource/SubMaterial.h"
#include "scenegraph/BaseCameraNode.h"

#include <iterator>
#include <vector>

namespace Orvane::Fwd {

ObjectLoaderHandler* ObjectLoaderHandler::s_current = nullptr;

// ---------------------------------------------------------------------------------------
// Shared entries
// ---------------------------------------------------------------------------------------

template <typename T>
ObjectLoaderHandler::LoadedEntry<T>::LoadedEntry(const std::string& key, const std::string& firstName, T* object)
{
    this->m_key = key;
    this->AddUserName(firstName);
    this->m_object = object;
}

template <typename T>
ObjectLoaderHandler::LoadedEntry<T>::~LoadedEntry()
{
    if (this->m_object)
        this->m_object->Release();
    this->m_object = nullptr;
}

template <typename T>
void ObjectLoaderHandler::LoadedEntry<T>::SetObject(T* object)
{
    if (object)
        object->AddRef();
    if (this->m_object)
        this->m_object->Release();
    this->m_object = object;
}

template class ObjectLoaderHandler::LoadedEntry<OrvaneResource::Object>;
template class ObjectLoaderHandler::LoadedEntry<D3D11::Texture>;
template class ObjectLoaderHandler::LoadedEntry<OrvaneResource::MDDFile>;
template class ObjectLoaderHandler::LoadedEntry<OrvaneResource::MDDChunkAnimation>;

// ---------------------------------------------------------------------------------------
// The current handler
// ---------------------------------------------------------------------------------------

namespace {

template <typename Entry>
void ReleaseAll(std::vector<Entry*>& entries)
{
    for (Entry* entry : entries)
        entry->Release();
    entries.clear();
    entries.shrink_to_fit();
}

} // namespace

ObjectLoaderHandler::ObjectLoaderHandler() { s_current = this; }

ObjectLoaderHandler::~ObjectLoaderHandler()
{
    ReleaseAll(m_objects);
    ReleaseAll(m_textures);
    ReleaseAll(m_mddFiles);
    ReleaseAll(m_chunkAnimations);
    if (s_current == this)
        s_current = nullptr;
}

ObjectLoaderHandler* ObjectLoaderHandler::Acquire()
{
    if (s_current) {
        s_current->AddRef();
        return s_current;
    }
    return new ObjectLoaderHandler();
}

ObjectLoaderHandler* ObjectLoaderHandler::GetCurrent() { return s_current; }

// ---------------------------------------------------------------------------------------
// Factory
// ---------------------------------------------------------------------------------------

OrvaneResource::Object* ObjectLoaderHandler::CreateObject() { return new OrvaneResource::Object(); }

OrvaneResource::MDDFile* ObjectLoaderHandler::CreateMDDFile() { return new MDDFile(); }

MDDChunkAnimation* ObjectLoaderHandler::CreateMDDChunkAnimation() { return new MDDChunkAnimation(); }

OrvaneResource::ObjectLayer* ObjectLoaderHandler::CreateLayer() { return new ObjectLayer(); }

OrvaneResource::Mesh* ObjectLoaderHandler::CreateMesh() { return new Mesh(); }

OrvaneResource::Mesh* ObjectLoaderHandler::CreateMesh(OrvaneResource::ObjectLayer* layer)
{
    OrvaneResource::Mesh* mesh = CreateMesh();
    mesh->m_layer = layer;
    return mesh;
}

MeshGeometry* ObjectLoaderHandler::CreateMeshGeometry()
{
    // The geometry takes its unique id from the process-wide counter as it is made.
    return new MeshGeometry();
}

OrvaneResource::Material* ObjectLoaderHandler::CreateMaterial() { return new OrvaneResource::Material(); }

OrvaneResource::SubMaterial* ObjectLoaderHandler::CreateSubMaterial() { return new OrvaneResource::SubMaterial(); }

OrvaneResource::BaseMorph* ObjectLoaderHandler::CreateMorph(OrvaneResource::ObjectLayer*) { return new Morph(); }

OrvaneResource::PointLevelAnimation* ObjectLoaderHandler::CreatePointLevelAnimation()
{
    return new PointLevelAnimation();
}

Core::BaseIndexBuffer* ObjectLoaderHandler::CreateIndexBuffer(uint32_t* indices, uint32_t count)
{
    auto* buffer = new D3D11::IndexBuffer();
    // The buffer owns the array from here on, also when it cannot be made.
    buffer->SetData(reinterpret_cast<uint8_t*>(indices));
    if (!buffer->Create(count * 4u, false, indices, false)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

Core::BaseVertexBuffer* ObjectLoaderHandler::CreateVertexBuffer(uint8_t* vertices, uint32_t count, uint32_t stride)
{
    auto* buffer = new D3D11::VertexBuffer();
    buffer->SetData(vertices, true);
    if (!buffer->Create(count * stride, false, vertices)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

OrvaneResource::ObjectNode* ObjectLoaderHandler::CreateObjectNode() { return new ObjectNode(); }

OrvaneResource::MDDNode* ObjectLoaderHandler::CreateMDDNode() { return new MDDNode(); }

OrvaneResource::SplineDeformerNode* ObjectLoaderHandler::CreateSplineDeformerNode()
{
    return new OrvaneResource::SplineDeformerNode();
}

Scenegraph::Node* ObjectLoaderHandler::CreateClonerNode() { return new ClonerNode(); }

Scenegraph::Node* ObjectLoaderHandler::CreatePlainEffector() { return new PlainMoEffectorNode(); }

Scenegraph::Node* ObjectLoaderHandler::CreateTargetEffector() { return new TargetMoEffectorNode(); }

Scenegraph::Node* ObjectLoaderHandler::CreateRandomiseEffector() { return new RandomiseMoEffectorNode(); }

Scenegraph::Node* ObjectLoaderHandler::CreateSineEffector() { return new SineMoEffectorNode(); }

Scenegraph::SplineNode* ObjectLoaderHandler::CreateSplineNode() { return new SplineNode(); }

Scenegraph::LightNode* ObjectLoaderHandler::CreateLightNode() { return new LightNode(); }

Scenegraph::CameraNode* ObjectLoaderHandler::CreateCameraNode() { return new CameraNode(); }

// ---------------------------------------------------------------------------------------
// Engine nodes of imported scenes
// ---------------------------------------------------------------------------------------

namespace {

// The kind-specific settings an importer gives a node, over what the transform node's
// copy carries (names, pivot, inheritance, baked tracks, shared transform keyframes).
void CopyObjectSettings(const ObjectNode& source, ObjectNode& copy)
{
    copy.SetObject(source.GetObject());
    copy.SetLayerIndex(source.GetLayerIndex());
    copy.m_collisionLayerIndex = source.m_collisionLayerIndex;
    copy.m_layerPivotOverride = source.m_layerPivotOverride;
    copy.m_subdivisionLevels = source.m_subdivisionLevels;
    copy.m_subPatchLevel = source.m_subPatchLevel;
    copy.m_subpatchDistance = source.m_subpatchDistance;
    copy.UpdateOffsetMatrix();
}

void CopyLightSettings(Scenegraph::LightNode& source, LightNode& copy)
{
    copy.m_lightSwitch = source.m_lightSwitch;
    copy.m_shadowKind = source.m_shadowKind;
    if (auto* light = dynamic_cast<LightNode*>(&source)) {
        copy.m_lightType = light->m_lightType;
        copy.m_castsShadows = light->m_castsShadows;
        copy.m_shadowMapType = light->m_shadowMapType;
        copy.m_brightness.SetDefaultValue(light->m_brightness.GetDefaultValue());
        Core::Envelope::ShareKeyframe(&light->m_brightness, &copy.m_brightness);
    }
}

void CopyCameraSettings(Scenegraph::BaseCameraNode& source, Scenegraph::CameraNode& copy)
{
    copy.m_nearClip = source.m_nearClip;
    copy.m_farClip = source.m_farClip;
    if (auto* camera = dynamic_cast<Scenegraph::CameraNode*>(&source)) {
        copy.m_orthographic = camera->m_orthographic;
        copy.m_lockAspectRatio = camera->m_lockAspectRatio;
        copy.m_fovIsHorizontal = camera->m_fovIsHorizontal;
        copy.m_useFieldOfView = camera->m_useFieldOfView;
        Scenegraph::Envelope* from[] = {&camera->m_zoom,          &camera->m_fieldOfView,       &camera->m_focalPlaneDistance,
                                        &camera->m_focalRange,    &camera->m_focalBluriness,    &camera->m_priority,
                                        &camera->m_aspectRatio,   &camera->m_filmOffsetX,       &camera->m_filmOffsetY,
                                        &camera->m_nearClipEnvelope, &camera->m_farClipEnvelope};
        Scenegraph::Envelope* to[] = {&copy.m_zoom,          &copy.m_fieldOfView,       &copy.m_focalPlaneDistance,
                                      &copy.m_focalRange,    &copy.m_focalBluriness,    &copy.m_priority,
                                      &copy.m_aspectRatio,   &copy.m_filmOffsetX,       &copy.m_filmOffsetY,
                                      &copy.m_nearClipEnvelope, &copy.m_farClipEnvelope};
        for (size_t i = 0; i < std::size(from); ++i) {
            to[i]->SetDefaultValue(from[i]->GetDefaultValue());
            Core::Envelope::ShareKeyframe(from[i], to[i]);
        }
    }
}

void CopyBoneSettings(const Scenegraph::Bone& source, Scenegraph::Bone& copy)
{
    copy.m_weightMapName = source.m_weightMapName;
    copy.m_weightMapOnly = source.m_weightMapOnly;
    copy.m_active = source.m_active;
    for (int i = 0; i < 3; ++i) {
        copy.m_restPosition[i] = source.m_restPosition[i];
        copy.m_restRotation[i] = source.m_restRotation[i];
    }
    copy.m_boneStrength = source.m_boneStrength;
    copy.m_restLength = source.m_restLength;
    copy.m_headingMinimum = source.m_headingMinimum;
    copy.m_headingMaximum = source.m_headingMaximum;
    copy.m_pitchMinimum = source.m_pitchMinimum;
    copy.m_pitchMaximum = source.m_pitchMaximum;
    copy.m_bankMinimum = source.m_bankMinimum;
    copy.m_bankMaximum = source.m_bankMaximum;
}

} // namespace

namespace {

// Makes the node of a kind and fills in what the importer's node carries beyond the
// transform node's copy.
using SceneNodeMaker = Scenegraph::BaseNode* (*)(Scenegraph::BaseNode& source);

Scenegraph::BaseNode* MakeObjectNode(Scenegraph::BaseNode& source)
{
    auto* object = new ObjectNode();
    source.CopyTo(object);
    if (auto* from = dynamic_cast<ObjectNode*>(&source))
        CopyObjectSettings(*from, *object);
    return object;
}

Scenegraph::BaseNode* MakeLightNode(Scenegraph::BaseNode& source)
{
    auto* light = new LightNode();
    source.CopyTo(light);
    if (auto* from = dynamic_cast<Scenegraph::LightNode*>(&source))
        CopyLightSettings(*from, *light);
    return light;
}

Scenegraph::BaseNode* MakeCameraNode(Scenegraph::BaseNode& source)
{
    auto* camera = new CameraNode();
    source.CopyTo(camera);
    if (auto* from = dynamic_cast<Scenegraph::BaseCameraNode*>(&source))
        CopyCameraSettings(*from, *camera);
    return camera;
}

Scenegraph::BaseNode* MakeBone(Scenegraph::BaseNode& source)
{
    auto* bone = new Bone();
    source.CopyTo(bone);
    if (auto* from = dynamic_cast<Scenegraph::Bone*>(&source))
        CopyBoneSettings(*from, *bone);
    return bone;
}

Scenegraph::BaseNode* MakeMDDNode(Scenegraph::BaseNode& source)
{
    auto* cache = new MDDNode();
    source.CopyTo(cache);
    // The node copy leaves the importer's blend settings alone; an imported node carries
    // them over.
    if (auto* from = dynamic_cast<OrvaneResource::MDDNode*>(&source)) {
        cache->m_importerFlag = from->m_importerFlag;
        cache->m_blendMode = from->m_blendMode;
        cache->m_loopMode = from->m_loopMode;
        cache->m_falloff.SetDefaultValue(from->m_falloff.GetDefaultValue());
        Core::Envelope::ShareKeyframe(&from->m_falloff, &cache->m_falloff);
    }
    return cache;
}

Scenegraph::BaseNode* MakeSplineNode(Scenegraph::BaseNode& source)
{
    auto* spline = new SplineNode();
    source.CopyTo(spline);
    if (auto* from = dynamic_cast<SplineNode*>(&source))
        spline->m_showSpline = from->m_showSpline;
    return spline;
}

template <typename T>
Scenegraph::BaseNode* MakePlain(Scenegraph::BaseNode& source)
{
    auto* node = new T();
    source.CopyTo(node);
    return node;
}

// No renderer morph controller exists yet: a morph controller source yields none, as the
// factory's CreateMorphNode does.
Scenegraph::BaseNode* MakeMorphController(Scenegraph::BaseNode&) { return nullptr; }

struct SceneNodeKind {
    uint64_t prime;
    SceneNodeMaker make;
};

// In this order; the first kind the source is of decides, so a bone that is also a
// transform node becomes a bone.
constexpr SceneNodeKind kSceneNodeKinds[] = {
    {ObjectInstancerNode::kPrime, &MakePlain<ObjectInstancerNode>},
    {OrvaneResource::ObjectNode::kPrime, &MakeObjectNode},
    {OrvaneResource::MorphNode::kPrime, &MakeMorphController},
    {Scenegraph::LightNode::kPrime, &MakeLightNode},
    {Scenegraph::BaseCameraNode::kPrime, &MakeCameraNode},
    {Scenegraph::Bone::kPrime, &MakeBone},
    {OrvaneResource::MDDNode::kPrime, &MakeMDDNode},
    {OrvaneResource::SplineDeformerNode::kPrime, &MakePlain<OrvaneResource::SplineDeformerNode>},
    {ClonerNode::kPrime, &MakePlain<ClonerNode>},
    {PlainMoEffectorNode::kPrime, &MakePlain<PlainMoEffectorNode>},
    {RandomiseMoEffectorNode::kPrime, &MakePlain<RandomiseMoEffectorNode>},
    {SineMoEffectorNode::kPrime, &MakePlain<SineMoEffectorNode>},
    {TargetMoEffectorNode::kPrime, &MakePlain<TargetMoEffectorNode>},
    {Scenegraph::FractureMoNode::kPrime, &MakePlain<Scenegraph::FractureMoNode>},
    {Scenegraph::SplineNode::kPrime, &MakeSplineNode},
    {Scenegraph::Node::kTypeId, &MakePlain<Scenegraph::Node>},
};

} // namespace

Scenegraph::BaseNode* ObjectLoaderHandler::CreateSceneNode(Scenegraph::BaseNode* source)
{
    if (!source)
        return nullptr;
    for (const SceneNodeKind& kind : kSceneNodeKinds)
        if (source->IsKindOf(kind.prime))
            return kind.make(*source);
    return nullptr;
}

} // namespace Orvane::Fwd
