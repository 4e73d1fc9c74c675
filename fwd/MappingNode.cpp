#include "fwd/MappingNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderToTextureNode.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"

#include <array>

namespace Orvane::Fwd {

namespace MappingShared {

SharedBuiltInEffect<BaseShader> g_effect("EditorVisualiseMappingShader");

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

BaseGeometry* MakeGridPlane() { return CreateGridPlaneGeometry(1, 1, 0, 0.5f, 0.5f); }
BaseGeometry* MakeBox() { return CreateBoxGeometry(false, false, false, 1.0f, 1.0f, 1.0f); }
BaseGeometry* MakeSphere() { return CreateSphereGeometry(20, 20, false, 1.0f); }

SharedGeometry g_gridPlane{MakeGridPlane};
SharedGeometry g_box{MakeBox};
SharedGeometry g_sphere{MakeSphere};

void SetFloat2(BaseShader& effect, const char* semantic, float x, float y)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetFloatArray(std::array<float, 2>{x, y}.data(), 2);
}

void SetFloat4(BaseShader& effect, const char* semantic, float x, float y, float z, float w)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetFloat4(x, y, z, w);
}

void SetFloat(BaseShader& effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetFloat(value);
}

} // namespace MappingShared

MappingNode::MappingNode()
{
    m_effect = MappingShared::g_effect.Acquire();
    m_gridPlane = MappingShared::g_gridPlane.Acquire();
    m_box = MappingShared::g_box.Acquire();
    m_sphere = MappingShared::g_sphere.Acquire();
}

MappingNode::~MappingNode()
{
    MappingShared::g_effect.Release(m_effect);
    MappingShared::g_gridPlane.Release(m_gridPlane);
    MappingShared::g_box.Release(m_box);
    MappingShared::g_sphere.Release(m_sphere);
}

uint32_t MappingNode::GetSharedObjectCount()
{
    return (MappingShared::g_effect.Get() ? 1u : 0u) + (MappingShared::g_gridPlane.m_instance ? 1u : 0u) +
           (MappingShared::g_box.m_instance ? 1u : 0u) + (MappingShared::g_sphere.m_instance ? 1u : 0u);
}

Core::Matrix4 MappingNode::GetMappingMatrix(Scenegraph::RenderContext* context)
{
    Core::Matrix4 result = Scenegraph::MappingNode::GetMappingMatrix(context);
    if (m_mappingType != kPerspective)
        return result;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (child && child->IsKindOf(RenderToTextureNode::kTypeId))
            result = static_cast<RenderToTextureNode*>(child)->GetViewProjection();
    }
    return result;
}

BaseGeometry* MappingNode::SelectGuide(int32_t mappingType, const char*& technique) const
{
    switch (mappingType) {
    case 1:
        technique = "PlanarMap";
        return m_gridPlane;
    case 2:
    case 4:
        technique = "CubicMap";
        return m_box;
    case 3:
    case 6:
        technique = "SphericalMap";
        return m_sphere;
    default:
        technique = nullptr;
        return nullptr;
    }
}

void MappingNode::DrawHelpers(Scenegraph::RenderContext& sceneContext)
{
    if (!m_effect || !m_showGuides)
        return;
    auto& context = static_cast<RenderContext&>(sceneContext);
    BaseShader& effect = *m_effect;
    MappingShared::SetFloat4(effect, "EDITORLIGHTCOLOUR", 0.8f, 0.8f, 0.8f, 0.2f);
    MappingShared::SetFloat2(effect, "MAPUVSCALE", m_uvScaleX.GetValue(), m_uvScaleY.GetValue());
    MappingShared::SetFloat2(effect, "MAPUVOFFSET", m_uvOffsetX.GetValue(), m_uvOffsetY.GetValue());
    context.m_world = m_world;
    context.UpdateWorldMatrices();

    const char* techniqueName = nullptr;
    BaseGeometry* geometry = SelectGuide(m_mappingType, techniqueName);
    if (!geometry || !techniqueName)
        return;
    D3D11::ShaderTechnique* technique = effect.GetTechniqueByName(techniqueName);
    if (!technique)
        return;
    MappingShared::SetFloat4(effect, "CONECOLOUR", 0.8f, 0.8f, 0.8f, 0.2f);
    effect.SelectTechnique(technique);

    const MultiViewSet& views = context.m_viewMultiViewSet;
    if (views.m_count <= 0) {
        MappingShared::SetFloat2(effect, "MVSCALE", 1.0f, 1.0f);
        MappingShared::SetFloat(effect, "MVOFFSET", 0.0f);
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
    if (context.m_renderManager && context.m_renderManager->m_usedLayers.GetCount() > 0) {
        if (D3D11::Texture* target = RenderLayer::GetDepthTexture(nullptr, context)) {
            const Gpu::Texture2DDesc& desc = target->GetDesc();
            MappingShared::SetFloat2(effect, "MVSCALE", static_cast<float>(desc.Width) / viewport.Width,
                                     static_cast<float>(desc.Height) / viewport.Height);
        }
    }
    const uint32_t count = static_cast<uint32_t>(views.m_count);
    const float width = viewport.Width / static_cast<float>(count);
    for (uint32_t i = 0; i < count && i < MultiViewSet::kMaxViews; ++i) {
        MappingShared::SetFloat(effect, "MVOFFSET",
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
}

} // namespace Orvane::Fwd
