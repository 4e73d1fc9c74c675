#include "fwd/ObjectLoaderHandler.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwd/Bone.h"
#include "fwd/CameraNode.h"
#include "fwd/LightNode.h"
#include "fwd/Mesh.h"
#include "fwd/MeshGeometry.h"
#include "fwd/Morph.h"
#include "fwd/ObjectInstancerNode.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectNode.h"
#include "fwd/PointLevelAnimation.h"
#include "fwd/SplineNode.h"
#include "resource/MDDNode.h"
#include "resource/SplineDeformerNode.h"
#include "scenegraph/BaseCameraNode.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/GpuTypes.h"

#include <iterator>

namespace Orvane::Fwd {

ObjectLoaderHandler* ObjectLoaderHandler::s_current = nullptr;

ObjectLoaderHandler::ObjectLoaderHandler() { s_current = this; }

ObjectLoaderHandler::~ObjectLoaderHandler()
{
    if (m_defaultTexture) {
        m_defaultTexture->Release();
        m_defaultTexture = nullptr;
    }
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

D3D11::Texture* ObjectLoaderHandler::GetDefaultTexture()
{
    if (!m_defaultTexture) {
        if (!D3D11::RenderDevice::GetD3D11Instance())
            return nullptr;
        D3D11::Texture* texture = D3D11::Texture::CreateOneTexel(0xFFFFFFFFu, Gpu::FORMAT_B8G8R8A8_UNORM);
        if (!texture)
            return nullptr;
        texture->SetName(kDefaultTextureName);
        m_defaultTexture = texture;
    }
    m_defaultTexture->AddRef();
    return m_defaultTexture;
}

OrvaneResource::ObjectLayer* ObjectLoaderHandler::CreateLayer() { return new ObjectLayer(); }

OrvaneResource::Mesh* ObjectLoaderHandler::CreateMesh() { return new Mesh(); }

MeshGeometry* ObjectLoaderHandler::CreateMeshGeometry()
{
    // The geometry takes its unique id from the process-wide counter as it is made.
    return new MeshGeometry();
}

OrvaneResource::BaseMorph* ObjectLoaderHandler::CreateMorph(OrvaneResource::ObjectLayer*) { return new Morph(); }

OrvaneResource::PointLevelAnimation* ObjectLoaderHandler::CreatePointLevelAnimation()
{
    return new PointLevelAnimation();
}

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

Scenegraph::BaseNode* ObjectLoaderHandler::CreateSceneNode(Scenegraph::BaseNode* source)
{
    if (!source || !source->IsKindOf(Scenegraph::Node::kTypeId))
        return nullptr;
    // The first kind the source is of decides, most derived kinds first.
    Scenegraph::BaseNode* copy = nullptr;
    if (source->IsKindOf(ObjectInstancerNode::kTypeId)) {
        copy = new ObjectInstancerNode();
        source->CopyTo(copy);
    } else if (source->IsKindOf(ObjectNode::kTypeId)) {
        auto* object = new ObjectNode();
        source->CopyTo(object);
        if (auto* from = dynamic_cast<ObjectNode*>(source))
            CopyObjectSettings(*from, *object);
        copy = object;
    } else if (source->IsKindOf(Scenegraph::LightNode::kTypeId)) {
        auto* light = new LightNode();
        source->CopyTo(light);
        CopyLightSettings(*static_cast<Scenegraph::LightNode*>(source), *light);
        copy = light;
    } else if (source->IsKindOf(Scenegraph::BaseCameraNode::kTypeId)) {
        auto* camera = new CameraNode();
        source->CopyTo(camera);
        CopyCameraSettings(*static_cast<Scenegraph::BaseCameraNode*>(source), *camera);
        copy = camera;
    } else if (source->IsKindOf(Scenegraph::Bone::kTypeId)) {
        auto* bone = new Bone();
        source->CopyTo(bone);
        CopyBoneSettings(*static_cast<Scenegraph::Bone*>(source), *bone);
        copy = bone;
    } else if (source->IsKindOf(OrvaneResource::MDDNode::kTypeId)) {
        auto* cache = new OrvaneResource::MDDNode();
        source->CopyTo(cache);
        // The node copy leaves the importer's blend settings alone; an imported node
        // carries them over.
        if (auto* from = dynamic_cast<OrvaneResource::MDDNode*>(source)) {
            cache->m_importerFlag = from->m_importerFlag;
            cache->m_blendMode = from->m_blendMode;
            cache->m_loopMode = from->m_loopMode;
            cache->m_falloff.SetDefaultValue(from->m_falloff.GetDefaultValue());
            Core::Envelope::ShareKeyframe(&from->m_falloff, &cache->m_falloff);
        }
        copy = cache;
    } else if (source->IsKindOf(OrvaneResource::SplineDeformerNode::kTypeId)) {
        copy = new OrvaneResource::SplineDeformerNode();
        source->CopyTo(copy);
    } else if (source->IsKindOf(Scenegraph::SplineNode::kTypeId)) {
        auto* spline = new SplineNode();
        source->CopyTo(spline);
        if (auto* from = dynamic_cast<SplineNode*>(source))
            spline->m_showSpline = from->m_showSpline;
        copy = spline;
    } else {
        copy = new Scenegraph::Node();
        source->CopyTo(copy);
    }
    return copy;
}

} // namespace Orvane::Fwd
