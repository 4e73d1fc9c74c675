#pragma once
// The part of a render context that describes the object being drawn: the transform state
// (the five leading matrices and the times), the motion-blur velocity scale, the object
// index and the clip box in force. Drawcalls copy it at recording and put it back when they
// draw, so a clip box still cuts its children in passes drawn after the traversal.

#include "scenegraph/RenderContext.h"

#include <cstdint>

namespace Orvane::Fwd {

struct RenderObjectState {
    static void Save(RenderObjectState& destination, const Scenegraph::RenderContext& context)
    {
        destination.m_transform = static_cast<const Scenegraph::TransformContext&>(context);
        destination.m_motionBlurVelocityScale = context.m_motionBlurVelocityScale;
        destination.m_objectIndex = context.m_objectIndex;
        destination.m_clipBoxTransform = context.m_clipBoxTransform;
        destination.m_clipBoxFlag = context.m_clipBoxFlag;
    }
    static void Restore(Scenegraph::RenderContext& context, const RenderObjectState& source)
    {
        static_cast<Scenegraph::TransformContext&>(context) = source.m_transform;
        context.m_motionBlurVelocityScale = source.m_motionBlurVelocityScale;
        context.m_objectIndex = source.m_objectIndex;
        context.m_clipBoxTransform = source.m_clipBoxTransform;
        context.m_clipBoxFlag = source.m_clipBoxFlag;
    }

    Scenegraph::TransformContext m_transform;
    float m_motionBlurVelocityScale = 0.0f;
    int32_t m_objectIndex = 1;
    Core::Matrix4 m_clipBoxTransform;
    int32_t m_clipBoxFlag = 0;
};

} // namespace Orvane::Fwd
