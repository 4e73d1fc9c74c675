#include "fwd/BoundingBoxDrawer.h"

#include "Core/Math/Matrix.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"

#include <array>

namespace Orvane::Fwd {

namespace BoxDrawerShared {

SharedBuiltInEffect<BaseShader> g_effect("BoundingBoxShader");

// One shared geometry: made on first acquisition, cleared by the release that deletes it.
struct SharedGeometry {
    BaseGeometry* (*m_make)();
    BaseGeometry* m_instance = nullptr;

    BaseGeometry* Acquire()
    {
        if (m_instance) {
            m_instance->AddRef();
            return m_instance;
        }
        m_instance = m_make();
        return m_instance;
    }
    void Release(BaseGeometry*& held)
    {
        if (!held)
            return;
        if (held->Release() == 0 && held == m_instance)
            m_instance = nullptr;
        held = nullptr;
    }
};

BaseGeometry* MakeBox() { return CreateBoxGeometry(false, false, false, 1.0f, 1.0f, 1.0f); }
BaseGeometry* MakeSphereLines() { return CreateSphereLinesGeometry(64, 3); }
BaseGeometry* MakeCylinderLines() { return CreateCylinderLinesGeometry(16); }
BaseGeometry* MakeGridLines() { return CreateGridLinesGeometry(1, 1, 2); }
BaseGeometry* MakeDisc() { return CreateDiscGeometry(16, 1.0f); }
BaseGeometry* MakeCircleLines() { return CreateCircleLinesGeometry(256); }
BaseGeometry* MakeCylinder() { return CreateCylinderGeometry(4, true, true, 1.0f, 0.1f, 1, 1.0f); }

SharedGeometry g_box{MakeBox};
SharedGeometry g_boxLines{CreateBoxLinesGeometry};
SharedGeometry g_secondBox{MakeBox};
SharedGeometry g_sphereLines{MakeSphereLines};
SharedGeometry g_cylinderLines{MakeCylinderLines};
SharedGeometry g_coneLines{CreateConeLinesGeometry};
SharedGeometry g_gridLines{MakeGridLines};
SharedGeometry g_disc{MakeDisc};
SharedGeometry g_circleLines{MakeCircleLines};
SharedGeometry g_cylinder{MakeCylinder};

void SetFloat2(BaseShader& effect, const char* semantic, float x, float y)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetFloatArray(std::array<float, 2>{x, y}.data(), 2);
}

void SetFloat(BaseShader& effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetFloat(value);
}

} // namespace BoxDrawerShared

BoundingBoxDrawer::BoundingBoxDrawer()
{
    m_effect = BoxDrawerShared::g_effect.Acquire();
    m_box = BoxDrawerShared::g_box.Acquire();
    m_boxLines = BoxDrawerShared::g_boxLines.Acquire();
    m_secondBox = BoxDrawerShared::g_secondBox.Acquire();
    m_sphereLines = BoxDrawerShared::g_sphereLines.Acquire();
    m_cylinderLines = BoxDrawerShared::g_cylinderLines.Acquire();
    m_coneLines = BoxDrawerShared::g_coneLines.Acquire();
    m_gridLines = BoxDrawerShared::g_gridLines.Acquire();
    m_disc = BoxDrawerShared::g_disc.Acquire();
    m_circleLines = BoxDrawerShared::g_circleLines.Acquire();
    m_cylinder = BoxDrawerShared::g_cylinder.Acquire();
}

BoundingBoxDrawer::~BoundingBoxDrawer()
{
    BoxDrawerShared::g_effect.Release(m_effect);
    BoxDrawerShared::g_box.Release(m_box);
    BoxDrawerShared::g_boxLines.Release(m_boxLines);
    BoxDrawerShared::g_secondBox.Release(m_secondBox);
    BoxDrawerShared::g_sphereLines.Release(m_sphereLines);
    BoxDrawerShared::g_cylinderLines.Release(m_cylinderLines);
    BoxDrawerShared::g_coneLines.Release(m_coneLines);
    BoxDrawerShared::g_gridLines.Release(m_gridLines);
    BoxDrawerShared::g_disc.Release(m_disc);
    BoxDrawerShared::g_cylinder.Release(m_cylinder);
    BoxDrawerShared::g_circleLines.Release(m_circleLines);
}

uint32_t BoundingBoxDrawer::GetSharedObjectCount()
{
    const BoxDrawerShared::SharedGeometry* geometries[] = {
        &BoxDrawerShared::g_box,         &BoxDrawerShared::g_boxLines,  &BoxDrawerShared::g_secondBox,
        &BoxDrawerShared::g_sphereLines, &BoxDrawerShared::g_cylinderLines, &BoxDrawerShared::g_coneLines,
        &BoxDrawerShared::g_gridLines,   &BoxDrawerShared::g_disc,      &BoxDrawerShared::g_circleLines,
        &BoxDrawerShared::g_cylinder};
    uint32_t count = BoxDrawerShared::g_effect.Get() ? 1u : 0u;
    for (const BoxDrawerShared::SharedGeometry* geometry : geometries)
        count += geometry->m_instance ? 1u : 0u;
    return count;
}

void BoundingBoxDrawer::Draw(RenderContext& context, BaseGeometry* geometry, const Core::Matrix4& world,
                             const float colour[4])
{
    if (!m_effect || !geometry)
        return;
    BaseShader& effect = *m_effect;

    // The frame's depth: that of the first used render layer, when it is multisampled.
    D3D11::Texture* depth = nullptr;
    if (context.m_renderManager && context.m_renderManager->m_usedLayers.GetCount() > 0) {
        D3D11::Texture* texture = RenderLayer::GetDepthTexture(nullptr, context);
        if (texture && texture->GetDesc().SampleDesc.Count > 1)
            depth = texture;
    }
    D3D11::ShaderTechnique* technique = effect.GetTechniqueByName(depth ? "ColorNormalSoftZ" : "ColorNormal");
    if (!technique)
        return;
    if (depth)
        if (D3D11::ShaderParam* param = effect.GetParameterBySemantic("DEPTHBUFFERMS"))
            param->SetShaderResourceView(depth->GetShaderViewMS() ? depth->GetShaderViewMS() : depth->GetShaderView());

    context.m_world = world;
    context.UpdateWorldMatrices();
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic("BOXCOLOUR"))
        param->SetFloat4(colour[0], colour[1], colour[2], colour[3]);
    effect.SelectTechnique(technique);

    const MultiViewSet& views = context.m_viewMultiViewSet;
    if (views.m_count <= 0) {
        BoxDrawerShared::SetFloat2(effect, "MVSCALE", 1.0f, 1.0f);
        BoxDrawerShared::SetFloat(effect, "MVOFFSET", 0.0f);
        geometry->Draw(context, effect);
        return;
    }

    Gpu::Context* deviceContext = D3D11::RenderDevice::CurrentContext();
    if (!deviceContext)
        return;
    const Core::Matrix4 projection = context.m_projection;
    uint32_t viewportCount = 1;
    Gpu::Viewport viewport;
    deviceContext->RSGetViewports(&viewportCount, &viewport);
    if (depth) {
        const Gpu::Texture2DDesc& desc = depth->GetDesc();
        BoxDrawerShared::SetFloat2(effect, "MVSCALE", static_cast<float>(desc.Width) / viewport.Width,
                                   static_cast<float>(desc.Height) / viewport.Height);
    }
    const uint32_t count = static_cast<uint32_t>(views.m_count);
    const float width = viewport.Width / static_cast<float>(count);
    for (uint32_t i = 0; i < count && i < MultiViewSet::kMaxViews; ++i) {
        BoxDrawerShared::SetFloat(effect, "MVOFFSET",
                                  static_cast<float>(i) * static_cast<float>(static_cast<int32_t>(views.m_viewports[i].m_width)));
        Gpu::Viewport view = viewport;
        view.TopLeftX = static_cast<float>(i) * width;
        view.Width = width;
        deviceContext->RSSetViewports(1, &view);
        context.m_projection = views.m_viewTransforms[i] * views.m_projections[i];
        context.UpdateViewProjectionMatrices();
        context.UpdateWorldMatrices();
        geometry->Draw(context, effect);
    }
    deviceContext->RSSetViewports(1, &viewport);
    context.m_projection = projection;
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
}

} // namespace Orvane::Fwd
