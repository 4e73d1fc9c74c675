#include "fwd/VisionProcessingUtils.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "fwd/Scene.h"

namespace Orvane::Fwd {

VisionProcessingUtils::VisionProcessingUtils() : m_quad(Scene::AcquireTexturedQuad()) {}

VisionProcessingUtils::~VisionProcessingUtils() { Scene::ReleaseTexturedQuad(m_quad); }

void VisionProcessingUtils::CopyToScreen(D3D11::Texture* texture, RenderContext&)
{
    if (m_quad && texture)
        m_quad->RenderQuad(texture, Core::Vector2(1.0f, 1.0f), Core::Vector2(0.0f, 0.0f), false, Core::Colour(),
                           false, false, false);
}

void VisionProcessingUtils::CopyToScreenBlend(D3D11::Texture* texture, RenderContext&)
{
    if (m_quad && texture)
        m_quad->RenderQuadTransformed(texture, Core::Matrix4(), Core::Colour(1.0f, 1.0f, 1.0f, 1.0f), Core::Colour());
}

void VisionProcessingUtils::CopyAlphaToScreen(D3D11::Texture* texture, RenderContext&)
{
    if (m_quad && texture)
        m_quad->RenderQuad(texture, Core::Vector2(1.0f, 1.0f), Core::Vector2(0.0f, 0.0f), false, Core::Colour(),
                           true, false, false);
}

bool VisionProcessingUtils::CopyTarget(D3D11::RenderTarget* target, D3D11::Texture* source, RenderContext&, bool flipX,
                                       bool flipY)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!m_quad || !device || !target || !source)
        return false;
    D3D11::RenderTarget* targets[1] = {target};
    if (!device->PushRenderTargets(targets, 1, nullptr, false))
        return false;
    m_quad->RenderQuad(source, Core::Vector2(1.0f, 1.0f), Core::Vector2(0.0f, 0.0f), false, Core::Colour(), false,
                       flipX, flipY);
    device->PopRenderTargets();
    return true;
}

} // namespace Orvane::Fwd
