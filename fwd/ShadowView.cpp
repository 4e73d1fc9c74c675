#include "fwd/ShadowView.h"

#include "scenegraph/LightRecord.h"

namespace Orvane::Fwd {

void ShadowView::Update()
{
    m_view = Core::Matrix4::Inverse(m_world);
    m_eyePosition = Core::TransformPoint(Core::Vector3(0.0f, 0.0f, 0.0f), m_world);
    m_direction = Core::TransformNormal(Core::Vector3(0.0f, 0.0f, 1.0f), m_world);
    // A degenerate world matrix leaves a zero direction as it is.
    if (m_direction.LengthSquared() > 0.0f)
        m_direction.Normalise();
    m_viewProjection = m_view * m_projection;
}

void ShadowView::Assign(Scenegraph::LightRecord& destination, const Scenegraph::LightRecord& source)
{
    destination = source;
}

} // namespace Orvane::Fwd
