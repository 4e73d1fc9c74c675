#include "scenegraph/Scene.h"

#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/SceneTraversal.h"

namespace Orvane::Scenegraph {

Scene::Scene()
{
    m_root.SetName("Scene Root");
    m_root.SetIdText("-1");
}

Scene::~Scene() = default;

// ---------------------------------------------------------------------------------------
// Virtual interface
// ---------------------------------------------------------------------------------------

void Scene::VisitActiveNodes(void* reserved, SceneTraversal* visitor, double time)
{
    if (!visitor)
        return;
    if (BaseCameraNode* camera = GetActiveCamera(static_cast<float>(time), 0))
        visitor->VisitCamera(camera);
    m_root.VisitActive(reserved, visitor, nullptr, time);
}

BaseCameraNode* Scene::FindFirstCamera()
{
    return static_cast<BaseCameraNode*>(m_root.FindFirstOfType(BaseCameraNode::kPrime));
}

void Scene::Reset() {}

EditorObjectRenderer* Scene::GetEditorRenderer() { return nullptr; }

bool Scene::PickAtPoint(BaseNode*&, const Core::Vector2&, Core::Vector3&) { return false; }

void Scene::CollectActiveLights(BaseNode* node, double time, Core::DynamicArray<LightNode*>& out)
{
    if (!node)
        return;
    if (node->IsKindOf(LightNode::kPrime) && node->IsActiveAtTime(time) && node->m_enabled &&
        static_cast<LightNode*>(node)->m_lightSwitch)
        out.PushBack(static_cast<LightNode*>(node));
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i)
        CollectActiveLights(node->GetChild(i), time, out);
}

// ---------------------------------------------------------------------------------------
// Cameras
// ---------------------------------------------------------------------------------------

BaseCameraNode* Scene::GetActiveCamera(double time, int32_t viewIndex)
{
    if (m_cameraOverride)
        return m_cameraOverride;
    BaseCameraNode* best = nullptr;
    m_root.FindActiveCamera(static_cast<float>(time), best, viewIndex);
    return best ? best : FindFirstCamera();
}

void Scene::SetupCamera(RenderContext& context, float aspectRatio)
{
    BaseCameraNode* camera = GetActiveCamera(static_cast<float>(context.m_time), 0);
    if (!camera)
        return;

    // The target's and the camera's world matrices are made current before the camera
    // aims, so it aims at the target's position of this sub-sample.
    if (camera->m_targetNode)
        EvaluateTransformToNode(&m_root, camera->m_targetNode, context);
    EvaluateTransformToNode(&m_root, camera, context);

    camera->m_temporalJitter[0] = 0.0f;
    camera->m_temporalJitter[1] = 0.0f;
    camera->SetJitter(context.m_subPixelJitter[0], context.m_subPixelJitter[1]);
    camera->BuildProjection(aspectRatio);

    context.m_previousView = m_previousView;
    context.m_previousProjection = m_previousProjection;
    context.m_view = camera->m_view;
    context.m_projection = camera->m_projection;
    camera->GetFocusParameters(context.m_dofParams, static_cast<float>(context.m_time));
    context.m_eyePosition = camera->GetEyePosition();
    context.UpdateViewProjectionMatrices();
    context.m_cameraNear = camera->GetNearClip();
    context.m_cameraFar = camera->GetFarClip();

    m_previousView = context.m_view;
    m_previousProjection = context.m_projection;
    context.m_cameraNode = camera;

    camera->PrepareViews(context);
}

void Scene::OnGraphRebuilt() {}

} // namespace Orvane::Scenegraph
