#include "fwd/MultiCameraNode.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "fwd/RenderContext.h"

#include <algorithm>

namespace Orvane::Fwd {

MultiCameraNode::MultiCameraNode() = default;

MultiCameraNode::~MultiCameraNode() = default;

void MultiCameraNode::PrepareViews(Scenegraph::RenderContext& sceneContext)
{
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    Scenegraph::BaseCameraNode* cameras[kMaxCameras];
    const uint32_t count = CollectCameras(cameras);
    const int32_t divisor = static_cast<int32_t>(std::max<uint32_t>(count, 1));

    int32_t width = m_viewWidth;
    if (width == 0)
        width = (context.m_viewportRect.m_x1 - context.m_viewportRect.m_x0) / divisor;
    int32_t height = m_viewHeight;
    if (height == 0)
        height = context.m_viewportRect.m_y1 - context.m_viewportRect.m_y0;
    if (const Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance()) {
        if (width == 0)
            width = device->GetProjectWidth() / divisor;
        if (height == 0)
            height = device->GetProjectHeight();
    }
    width = std::max(width, 1);
    height = std::max(height, 1);

    MultiViewSet& views = context.m_viewMultiViewSet;
    views.m_cube = 0;
    for (uint32_t j = 0; j < count; ++j) {
        Scenegraph::BaseCameraNode* camera = cameras[j];
        camera->BuildProjection(static_cast<float>(width) / static_cast<float>(height));
        views.m_viewTransforms[j] = camera->m_view;
        views.m_previousViewTransforms[j] = camera->m_view;
        views.m_inverseViewTransforms[j] = Core::Matrix4::Inverse(camera->m_view);
        views.m_projections[j] = camera->m_projection;
        views.m_previousProjections[j] = camera->m_projection;
        views.m_viewProjections[j] = camera->m_view * camera->m_projection;
        views.m_near[j] = camera->GetNearClip();
        views.m_far[j] = camera->GetFarClip();
        views.m_eyePositions[j][0] = camera->m_world.m[3][0];
        views.m_eyePositions[j][1] = camera->m_world.m[3][1];
        views.m_eyePositions[j][2] = camera->m_world.m[3][2];
        views.m_eyePositions[j][3] = 1.0f;
        views.m_viewWords[j] = 0;
        views.m_cameras[j] = camera;
        MultiViewSet::Viewport& viewport = views.m_viewports[j];
        viewport.m_x = static_cast<float>(width * static_cast<int32_t>(j % kColumns));
        viewport.m_y = static_cast<float>(height * static_cast<int32_t>(j / kColumns));
        viewport.m_width = static_cast<float>(width);
        viewport.m_height = static_cast<float>(height);
        viewport.m_minDepth = 0.0f;
        viewport.m_maxDepth = 1.0f;
    }
    views.m_count = static_cast<int32_t>(count);
    views.m_viewWidth = width;
    views.m_viewHeight = height;
}

} // namespace Orvane::Fwd
