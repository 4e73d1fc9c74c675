#include "fwd/MultiViewSet.h"

namespace Orvane::Fwd {

void MultiViewSet::Reset()
{
    for (uint32_t i = 0; i < kMaxViews; ++i) {
        m_cameras[i] = nullptr;
        m_viewTransforms[i] = Core::Matrix4();
        m_previousViewTransforms[i] = Core::Matrix4();
        m_inverseViewTransforms[i] = Core::Matrix4();
        m_projections[i] = Core::Matrix4();
        m_previousProjections[i] = Core::Matrix4();
        m_viewProjections[i] = Core::Matrix4();
        m_eyePositions[i][0] = 0.0f;
        m_eyePositions[i][1] = 0.0f;
        m_eyePositions[i][2] = 0.0f;
        m_eyePositions[i][3] = 1.0f;
        m_viewWords[i] = 0;
        m_near[i] = 0.01f;
        m_far[i] = 200.0f;
    }
    m_count = 0;
    m_cube = 0;
    m_reserved = 0;
    m_viewWidth = 0;
    m_viewHeight = 0;
}

} // namespace Orvane::Fwd
