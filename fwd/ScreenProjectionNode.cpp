#include "fwd/ScreenProjectionNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/ScreenProjectionRenderJob.h"
#include "fwd/StandardGeometry.h"
#include "scenegraph/BaseCameraNode.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace {

SharedBuiltInEffect<BaseShader> g_screenProjectionEffect("ScreenProjectionShader");
BaseGeometry* g_screenProjectionQuad = nullptr;
uint32_t g_screenProjectionQuadUsers = 0;

void DrawScreenProjectionGeometry(RenderContext& context, void* data)
{
    static_cast<ScreenProjectionNode*>(data)->DrawGeometry(context);
}

} // namespace

ScreenProjectionNode::ScreenProjectionNode()
{
    m_cameraNodeInput.AddAcceptedType(Scenegraph::BaseCameraNode::kPrime);
    DeclareImageInputTypes(m_outsideAreaImageInput);
    m_renderJob = ScreenProjectionRenderJob::AcquireShared();
}

ScreenProjectionNode::~ScreenProjectionNode()
{
    if (m_renderJob) {
        m_renderJob->RemoveNode(this);
        ScreenProjectionRenderJob::ReleaseShared(m_renderJob);
    }
    g_screenProjectionEffect.Release(m_builtInEffect);
    if (m_quad && --g_screenProjectionQuadUsers == 0) {
        g_screenProjectionQuad->Release();
        g_screenProjectionQuad = nullptr;
    }
}

uint64_t ScreenProjectionNode::GetTypeId() const { return kTypeId; }

uint32_t ScreenProjectionNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_borderSize);
    out.Add(&m_outputX0);
    out.Add(&m_outputX1);
    out.Add(&m_outputY0);
    out.Add(&m_outputY1);
    out.Add(&m_outputRotation);
    return out.GetCount();
}

uint32_t ScreenProjectionNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_cameraNodeInput);
    out.Add(&m_outsideAreaImageInput);
    return Node::GetInputs(out);
}

BaseShader* ScreenProjectionNode::GetEffect()
{
    if (m_customEffect)
        return m_customEffect;
    // One try per node: a built-in effect that does not compile is not compiled again
    // every frame.
    if (!m_builtInEffect && !m_builtInEffectTried && D3D11::RenderDevice::GetD3D11Instance()) {
        m_builtInEffectTried = 1;
        m_builtInEffect = g_screenProjectionEffect.Acquire();
    }
    return m_builtInEffect;
}

BaseGeometry* ScreenProjectionNode::GetQuad()
{
    if (m_quad || !D3D11::RenderDevice::GetD3D11Instance())
        return m_quad;
    if (!g_screenProjectionQuad)
        g_screenProjectionQuad = CreateQuadGeometry(false, false, false);
    if (g_screenProjectionQuad) {
        ++g_screenProjectionQuadUsers;
        m_quad = g_screenProjectionQuad;
    }
    return m_quad;
}

bool ScreenProjectionNode::PassesCameraTest(const RenderContext& context) const
{
    const uint32_t count = m_cameraNodeInput.GetConnectionCount();
    if (count == 0)
        return true;
    for (uint32_t i = 0; i < count; ++i)
        if (context.m_cameraNode && m_cameraNodeInput.GetNode(i) == context.m_cameraNode)
            return true;
    return false;
}

ScreenProjectionNode::ScreenBounds ScreenProjectionNode::ComputeScreenBounds(const RenderContext& context) const
{
    const Core::Matrix4 m = m_world * context.m_view * context.m_projection;
    static constexpr float kCorners[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
    ScreenBounds bounds;
    for (int i = 0; i < 4; ++i) {
        const Core::Vector4 p = Core::TransformVector4(Core::Vector4(kCorners[i][0], kCorners[i][1], 0.0f, 1.0f), m);
        const float x = std::clamp(p.x / p.w, -1.0f, 1.0f);
        const float y = std::clamp(p.y / p.w, -1.0f, 1.0f);
        if (i == 0) {
            bounds.m_minX = bounds.m_maxX = x;
            bounds.m_minY = bounds.m_maxY = y;
            continue;
        }
        bounds.m_minX = std::min(bounds.m_minX, x);
        bounds.m_maxX = std::max(bounds.m_maxX, x);
        bounds.m_minY = std::min(bounds.m_minY, y);
        bounds.m_maxY = std::max(bounds.m_maxY, y);
    }
    return bounds;
}

Core::Matrix4 ScreenProjectionNode::ComputeOutputTransform(float x0, float x1, float y0, float y1, float degrees)
{
    const double a = static_cast<double>(degrees) * (3.14159265358979323846 / 180.0);
    const float c = static_cast<float>(std::cos(a));
    const float s = static_cast<float>(std::sin(a));
    const Core::Matrix4 rotation(c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    const Core::Matrix4 placement((x1 - x0) / 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, (y1 - y0) / 2.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  1.0f, 0.0f, (x0 + x1) / 2.0f, (y0 + y1) / 2.0f, 0.0f, 1.0f);
    return rotation * placement;
}

Core::Matrix4 ScreenProjectionNode::GetOutputTransform() const
{
    return ComputeOutputTransform(m_outputX0.GetValue(), m_outputX1.GetValue(), m_outputY0.GetValue(),
                                  m_outputY1.GetValue(), m_outputRotation.GetValue());
}

void ScreenProjectionNode::Submit(Scenegraph::RenderContext& sceneContext,
                                  Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled)
        return;
    BaseShader* effect = GetEffect();
    if (!effect)
        return;
    // Renderer nodes are submitted only by the renderer's scenes, with its own context and
    // manager.
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    manager.m_screenProjection = 1;

    context.m_world = m_world;
    context.UpdateWorldMatrices();

    if (m_showGeometry) {
        if (BaseGeometry* quad = GetQuad()) {
            if (EffectDrawcall* drawcall = manager.AddEffectDrawcall(context, quad, effect)) {
                drawcall->m_ownerNode = this;
                drawcall->m_callback = &DrawScreenProjectionGeometry;
                drawcall->m_callbackData = this;
            }
        }
    }

    if (!m_outputEnabled || !PassesCameraTest(context) || !m_renderJob)
        return;
    m_screenBounds = ComputeScreenBounds(context);
    float* rect = context.m_screenProjectionRect;
    rect[0] = std::min(rect[0], m_screenBounds.m_minX);
    rect[1] = std::min(rect[1], m_screenBounds.m_minY);
    rect[2] = std::max(rect[2], m_screenBounds.m_maxX);
    rect[3] = std::max(rect[3], m_screenBounds.m_maxY);
    context.m_screenProjectionRescale[0] = context.m_screenProjectionRescale[1] = m_rescaleCameraProjection ? 1 : 0;
    RenderPass* alpha = manager.FindRenderPass(RenderPass::kAlpha);
    if (!alpha)
        return;
    if (m_renderJob->m_usageRefCount == 0) {
        m_renderJob->ClearNodes();
        alpha->AddPostJob(context, m_renderJob);
    }
    m_renderJob->AddNode(this);
}

void ScreenProjectionNode::DrawGeometry(RenderContext& context)
{
    BaseShader* effect = GetEffect();
    BaseGeometry* quad = GetQuad();
    if (!effect || !quad)
        return;
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    D3D11::ShaderTechnique* technique = effect->GetTechniqueByName("RenderGeometry");
    if (!technique)
        return;
    effect->SelectTechnique(technique);
    quad->Draw(context, *effect);
}

void ScreenProjectionNode::ApplyMapping(RenderContext& context, D3D11::RenderTarget& source)
{
    BaseShader* effect = GetEffect();
    BaseGeometry* quad = GetQuad();
    if (!effect || !quad)
        return;
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    context.UpdateViewProjectionMatrices();
    if (D3D11::ShaderParam* p = effect->GetParameterBySemantic("INPUTBUFFER"))
        p->SetTexture(source.GetTexture());
    // The outside-area source is evaluated with the pass so that it stays current; the
    // area outside the mapping is black.
    NodeInput::EvaluateLastTexture(m_outsideAreaImageInput, context);
    if (D3D11::ShaderParam* p = effect->GetParameterBySemantic("OUTSIDEAREATEXTURE"))
        p->SetTexture(nullptr);
    if (D3D11::ShaderParam* p = effect->GetParameterBySemantic("BORDERSIZE"))
        p->SetFloat(m_borderSize.GetValue());
    effect->SetBySemantic("OUTPUTTRANSFORM", GetOutputTransform());
    D3D11::ShaderTechnique* technique = effect->GetTechniqueByName("ApplyMapping");
    if (!technique)
        return;
    effect->SelectTechnique(technique);
    quad->Draw(context, *effect);
}

} // namespace Orvane::Fwd
