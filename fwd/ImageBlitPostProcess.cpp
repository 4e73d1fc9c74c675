#include "fwd/ImageBlitPostProcess.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "d3d11/DrawTexturedQuad.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Scene.h"

namespace Orvane::Fwd {

ImageBlitPostProcess::ImageBlitPostProcess() = default;

ImageBlitPostProcess::~ImageBlitPostProcess()
{
    if (m_quad)
        Scene::ReleaseTexturedQuad(m_quad);
}

void ImageBlitPostProcess::Traverse(Scenegraph::BaseNode*, Scenegraph::RenderContext* sceneContext,
                                    Scenegraph::BaseRenderManager* sceneManager)
{
    // The source image may be made later in the frame, by a job that runs before the replay.
    if (!m_enabled || !sceneContext || !sceneManager)
        return;
    RenderContext& context = static_cast<RenderContext&>(*sceneContext);
    RenderManager& manager = static_cast<RenderManager&>(*sceneManager);
    PostProcessEntry* entry = manager.AddPostProcess(this, context);
    entry->m_layer = context.m_currentRenderLayer;
    entry->m_phase = 1;
}

void ImageBlitPostProcess::Process(RenderContext&, RenderManager&)
{
    if (!m_sourceImage)
        return;
    if (!m_quad)
        m_quad = Scene::AcquireTexturedQuad();
    if (!m_quad)
        return;
    const float amount = m_blendAmount.GetValue();
    if (amount <= 0.0f)
        return;
    if (!m_useAlpha && amount >= 1.0f) {
        m_quad->RenderQuad(m_sourceImage, Core::Vector2(1.0f, 1.0f), Core::Vector2(0.0f, 0.0f), false, Core::Colour(),
                           false, false, false);
        return;
    }
    m_quad->RenderQuadTransformed(m_sourceImage, Core::Matrix4(), Core::Colour(1.0f, 1.0f, 1.0f, amount),
                                  Core::Colour());
}

uint32_t ImageBlitPostProcess::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_blendAmount);
    return out.GetCount();
}

} // namespace Orvane::Fwd
