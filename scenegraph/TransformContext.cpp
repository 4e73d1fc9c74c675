#include "scenegraph/TransformContext.h"

namespace Orvane::Scenegraph {

void TransformContext::Reset()
{
    m_world = Core::Matrix4();
    m_local = Core::Matrix4();
    m_parentWorld = Core::Matrix4();
    m_previousWorld = Core::Matrix4();
    m_extraMatrix = Core::Matrix4();
}

} // namespace Orvane::Scenegraph
