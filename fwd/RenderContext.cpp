#include "fwd/RenderContext.h"

#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"

#include <algorithm>
#include <cfloat>

namespace Orvane::Fwd {

namespace {

constexpr const char* kModule = "RenderContext";

// Reports a post-process target still held at a reset, gives it back to the cache it was
// borrowed from (otherwise its entry would stay locked for the rest of the run) and clears
// the slot.
void DropPostProcessTarget(D3D11::RenderTarget*& target, int line, const char* expression)
{
    if (!target)
        return;
    ORV_LOG_AT(2, kModule, line, expression);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr)
        cache->UnlockRenderTarget(target);
    target = nullptr;
}

} // namespace

RenderContext::RenderContext()
{
    std::fill(std::begin(m_opacityShadowZValues), std::end(m_opacityShadowZValues), 1.0f);
    Reset();
    // The scene sets the resolution scale before anything draws; until then it is neutral.
    m_vrResolutionScale = 1.0f;
}

RenderContext::~RenderContext() = default;

void RenderContext::Reset()
{
    Scenegraph::RenderContext::Reset();

    m_objectIndex = 1;
    m_renderLayerTargets.Clear();
    m_reservedWords[0] = 1;
    m_cameraNode = nullptr;
    m_screenProjectionRect[0] = m_screenProjectionRect[1] = 1.0f;
    m_screenProjectionRect[2] = m_screenProjectionRect[3] = -1.0f;
    m_screenProjectionRescale[0] = m_screenProjectionRescale[1] = 0;
    m_globalTime = 0.0;
    m_timeSourceTime = 0.0;

    m_cloneInstanceData.Reset();
    m_visibleSwitch = 1;

    m_lights.Clear();
    m_envmaps.Clear();
    m_vertexAnimationSource = nullptr;
    m_vertexAnimationRandomness = 0.1f;
    m_shadowWord = 0;
    m_sceneTriangleIndexOffset = 0;
    m_sceneTriangleBuffer = nullptr;
    m_deepPixelBuffers = nullptr;
    m_deepOpaqueShadowMap = nullptr;
    m_depthOfFieldSetting = 10.0f;
    m_voxelTarget = nullptr;
    m_voxelNormalTarget = nullptr;
    m_voxelPointBuffer = nullptr;

    m_drawState.Reset();
    std::fill(std::begin(m_drawState.m_cloneUVDeltas), std::end(m_drawState.m_cloneUVDeltas), 0.0f);
    m_drawState.m_cloneUVStride = 0x10000000u;

    m_objectDeformContext.Init();

    std::fill(std::begin(m_hemisphereColour0), std::end(m_hemisphereColour0), 0.0f);
    std::fill(std::begin(m_hemisphereColour1), std::end(m_hemisphereColour1), 0.0f);

    DropPostProcessTarget(m_postProcessRenderTarget, 218, "m_postProcessRenderTarget == 0");
    DropPostProcessTarget(m_postProcessDepthTarget, 219, "m_postProcessDepthTarget == 0");
    DropPostProcessTarget(m_postProcessGlowTarget, 220, "m_postProcessGlowTarget == 0");
    m_postProcessTargets[0] = nullptr;
    m_postProcessTargets[1] = nullptr;

    m_renderLayerTargets.Clear();
    m_currentRenderLayer = nullptr;
    m_lightLayer = nullptr;
    m_previewedTexture = nullptr;
    std::fill(std::begin(m_backgroundColour), std::end(m_backgroundColour), 0.0f);
    m_trailingFlag = 0;
    m_rayShadowTriangleBuffer = nullptr;
    m_rayShadowBuffer = nullptr;
    m_rayPointShadowBuffer = nullptr;
    m_shadowWord2 = 0;
    m_cameraNear = 0.1f;
    m_cameraFar = 1000.0f;
    m_currentEyeIndex = 0;
    m_captureFlag = 0;
    m_vrResolutionScale = 0.0f;
    m_forceWriteGBufferAlpha = 0;
    for (int i = 0; i < 3; ++i) {
        m_sceneBoundsMin[i] = -FLT_MAX;
        m_sceneBoundsMax[i] = FLT_MAX;
    }
    std::fill(std::begin(m_pointShadowPositionAttenuation), std::end(m_pointShadowPositionAttenuation), 1.0f);
    m_pointShadowTransforms = nullptr;

    m_material.Reset();
    m_secondMaterial.Reset();
    m_overrideMaterial = nullptr;

    m_viewMultiViewSet.Reset();
    m_activeMultiViewSet.Reset();

    m_pointCaches.Clear();

    m_subViewport[0] = FLT_MAX;
    m_subViewport[1] = FLT_MAX;
    m_subViewport[2] = -FLT_MAX;
    m_subViewport[3] = -FLT_MAX;
    m_subViewportSwitches[0] = 0;
    m_subViewportSwitches[1] = 0;

    m_brickMapWord = 0;

    for (RefinementRecord& record : m_refinement)
        record = RefinementRecord();

    m_refinementCounter = 0;
    m_denoiserHistory = 0;
}

void RenderContext::UpdateViewProjectionMatrices()
{
    m_viewProjection = m_view * m_projection;
    m_previousViewProjection = m_previousView * m_previousProjection;
    m_inverseView = Core::Matrix4::Inverse(m_view);
    m_inverseViewProjection = Core::Matrix4::Inverse(m_viewProjection);
}

void RenderContext::UpdateWorldMatrices()
{
    Scenegraph::RenderContext::UpdateWorldMatrices();
    m_cloneInstanceData.m_cloneTransformInverseTranspose =
        Core::Matrix4::Inverse(m_cloneInstanceData.m_cloneTransform).Transposed();
}

Core::Matrix4 RenderContext::CropProjectionToSubViewport(const Core::Matrix4& projection) const
{
    const float left = m_subViewport[0];
    const float top = m_subViewport[1];
    const float right = m_subViewport[2];
    const float bottom = m_subViewport[3];
    if (right == left || bottom == top)
        return projection;
    const float sx = std::min((right - left) / 2.0f, 1.0f);
    const float sy = std::min((bottom - top) / 2.0f, 1.0f);
    Core::Matrix4 cropped = projection;
    cropped.m[0][0] /= sx;
    cropped.m[1][1] /= sy;
    cropped.m[2][0] -= ((left + right) / 2.0f) / sx;
    cropped.m[2][1] -= ((bottom + top) / 2.0f) / sy;
    return cropped;
}

Core::Matrix4 RenderContext::CropProjectionToRect(const Core::Matrix4& projection, const PixelRect& full,
                                                  const PixelRect& sub)
{
    const float height = static_cast<float>(full.m_y1 - full.m_y0);
    const float width = static_cast<float>(full.m_x1 - full.m_x0);
    if (height == 0.0f || width == 0.0f || sub.m_y1 == sub.m_y0 || sub.m_x1 == sub.m_x0)
        return projection;
    const float ya = static_cast<float>(sub.m_y0) / height * 2.0f - 1.0f;
    const float yb = static_cast<float>(sub.m_y1) / height * 2.0f - 1.0f;
    const float sy = (yb - ya) / 2.0f;
    const float xa = static_cast<float>(sub.m_x0) / width * 2.0f - 1.0f;
    const float xb = static_cast<float>(sub.m_x1) / width * 2.0f - 1.0f;
    const float sx = (xb - xa) / 2.0f;
    Core::Matrix4 cropped = projection;
    cropped.m[0][0] /= sx;
    cropped.m[1][1] /= sy;
    cropped.m[2][0] -= ((xa + xb) / 2.0f) / sx;
    // Pixel rows grow downward, device y upward.
    cropped.m[2][1] += ((ya + yb) / 2.0f) / sy;
    return cropped;
}

void RenderContext::CopyTransformState(Scenegraph::TransformContext& destination,
                                       const Scenegraph::TransformContext& source)
{
    destination = source;
}

} // namespace Orvane::Fwd
