#include "fwd/CompositeEquirectangularNode.h"

#include "Core/Renderer/BaseTexture.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/RenderTargetStack.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/OffscreenLayerRendering.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"

namespace Orvane::Fwd {

namespace CompositeEquirectangularShared {

constexpr uint32_t kCubeFormat = Gpu::FORMAT_R16G16B16A16_FLOAT;

SharedBuiltInEffect<BaseShader> g_effect("CompositeEquirectangularShader");
OffscreenLayers::SharedQuad g_quad;

// The input feeding cube slice h (+X, -X, +Y, -Y, +Z, -Z) among the inputs in member order
// (-X, +X, -Y, +Y, -Z, +Z).
uint32_t InputOfSlice(uint32_t slice) { return slice % 2 == 0 ? slice + 1 : slice - 1; }

} // namespace CompositeEquirectangularShared

// ---------------------------------------------------------------------------------------
// job

CompositeEquirectangularJob::~CompositeEquirectangularJob() = default;

void CompositeEquirectangularJob::Execute(RenderContext& context, RenderManager&)
{
    if (m_node)
        m_node->FillCubeFaces(context);
}

// ---------------------------------------------------------------------------------------
// node

CompositeEquirectangularNode::CompositeEquirectangularNode()
{
    m_colour.m_name = "Colour";
    m_colour.SetChannelEnvelopes(&m_colourR, &m_colourG, &m_colourB, &m_colourA);
    m_job = new CompositeEquirectangularJob(this);
    AcquireSharedObjects();
}

CompositeEquirectangularNode::~CompositeEquirectangularNode()
{
    if (m_cubeArray)
        if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance())
            device->GetRenderTargetCache()->UnlockTextureArray(m_cubeArray);
    m_cubeArray = nullptr;
    // A job still queued keeps its reference; it must no longer reach this node.
    m_job->m_node = nullptr;
    m_job->Release();
    m_job = nullptr;
    CompositeEquirectangularShared::g_quad.Release(m_quad);
    CompositeEquirectangularShared::g_effect.Release(m_builtInEffect);
}

uint64_t CompositeEquirectangularNode::GetTypeId() const { return kTypeId; }

void CompositeEquirectangularNode::AcquireSharedObjects()
{
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_builtInEffect)
        m_builtInEffect = CompositeEquirectangularShared::g_effect.Acquire();
    if (!m_quad)
        m_quad = CompositeEquirectangularShared::g_quad.Acquire();
}

BaseShader* CompositeEquirectangularNode::GetActiveEffect()
{
    if (m_customEffect)
        return m_customEffect;
    AcquireSharedObjects();
    return m_builtInEffect;
}

uint32_t CompositeEquirectangularNode::GetInputs(Scenegraph::InputList& out)
{
    for (ImageNodeInput& input : m_faceInputs)
        out.Add(&input);
    return Node::GetInputs(out);
}

uint32_t CompositeEquirectangularNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* envelope : {&m_fishEyeAngle, &m_colourR, &m_colourG, &m_colourB, &m_colourA,
                                           static_cast<Scenegraph::Envelope*>(&m_colour), &m_alpha, &m_alphaSortBias})
        out.Add(envelope);
    return out.GetCount();
}

void CompositeEquirectangularNode::Submit(Scenegraph::RenderContext& sceneContext,
                                          Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled)
        return;
    BaseShader* effect = GetActiveEffect();
    if (!effect || !m_quad)
        return;
    // Renderer nodes are submitted only by the renderer's scenes, with its own context and
    // manager.
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    if (!context.m_visibleSwitch)
        return;

    OrvaneResource::MaterialDescription& material = context.m_material;
    material.Reset();
    material.m_uvScale[0] = material.m_uvScale[1] = 1.0f;
    material.m_uvOffset[0] = material.m_uvOffset[1] = 0.0f;
    material.m_textureFilterMode = m_textureFilterMode;
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    const float alpha = m_alpha.GetValue();
    float colour[4] = {m_colourR.GetValue(), m_colourG.GetValue(), m_colourB.GetValue(), m_colourA.GetValue() * alpha};
    // Screen and pre-multiplied blending take the colour pre-multiplied.
    if (m_blendMode == 7 || m_blendMode == 9)
        for (int c = 0; c < 3; ++c)
            colour[c] *= alpha;
    for (int c = 0; c < 4; ++c)
        material.m_colour[c] = colour[c];
    material.m_blendMode = m_blendMode;

    if (EffectDrawcall* drawcall = manager.AddEffectDrawcall(context, m_quad, effect)) {
        drawcall->m_ownerNode = this;
        drawcall->m_sortOffset = m_alphaSortBias.GetValue() + (m_setAsBackground ? kBackgroundSortBias : 0.0f);
        drawcall->SetInt("LINEARSPACELIGHTING", manager.m_linearSpaceLighting);
        drawcall->m_callback = &CompositeEquirectangularNode::BindCubeMap;
        drawcall->m_callbackData = this;
        drawcall->m_boundsTest = 0;
        drawcall->SetInt("INVERTX", m_invertX);
        drawcall->SetInt("INVERTY", m_invertY);
        drawcall->SetFloat("FISHEYEANGLE",
                           static_cast<float>(static_cast<double>(m_fishEyeAngle.GetValue()) * 0.017453292519943295));
        drawcall->m_techniqueName = m_mode == kModeEquirectangular ? "CubeToPanorama"
                                    : m_mode == kModeFishEye       ? "CubeToFishEye"
                                                                   : nullptr;
        drawcall->m_distanceSort = 0;
    }
    ++context.m_drawCounter;
    m_job->m_priority = CompositeEquirectangularJob::kPriority;
    manager.AddPreRenderJob(context, m_job);
}

void CompositeEquirectangularNode::FillCubeFaces(RenderContext& context)
{
    using namespace CompositeEquirectangularShared;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device)
        return;
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    if (m_cubeArray)
        cache->UnlockTextureArray(m_cubeArray);
    m_cubeArray = nullptr;

    Core::BaseTexture* images[kFaceCount] = {};
    for (uint32_t i = 0; i < kFaceCount; ++i)
        images[i] = NodeInput::EvaluateLastTexture(m_faceInputs[i], context);

    const int32_t size = m_faceSize;
    m_cubeArray = cache->LockTextureArray(size, size, 6, kCubeFormat, kCubeFormat, true, 1, false, 0, 0);
    if (!m_cubeArray)
        return;
    const Core::DynamicArray<D3D11::RenderTarget*>& slices = m_cubeArray->GetSliceRenderTargets();
    BaseShader* effect = GetActiveEffect();
    D3D11::ShaderTechnique* copy = effect ? effect->GetTechniqueByName("CopyTargetToFace") : nullptr;
    if (!copy || !m_quad || slices.GetCount() < 6) {
        // Nothing copies the faces: a borrowed array holds another user's texels, so it is
        // cleared rather than shown.
        for (uint32_t h = 0; h < slices.GetCount(); ++h)
            (*slices.At(h))->Clear(0);
        return;
    }
    D3D11::ShaderParam* input = effect->GetParameterBySemantic("INPUTTARGET");
    for (uint32_t h = 0; h < 6; ++h) {
        if (input)
            input->SetTexture(static_cast<D3D11::Texture*>(images[InputOfSlice(h)]));
        D3D11::RenderTarget* targets[1] = {*slices.At(h)};
        if (!device->PushRenderTargets(targets, 1, nullptr, false))
            continue;
        Gpu::Viewport viewport{};
        viewport.Width = static_cast<float>(targets[0]->GetWidth());
        viewport.Height = static_cast<float>(targets[0]->GetHeight());
        device->GetRenderTargetStack().SetViewport(viewport);
        effect->SelectTechnique(copy);
        m_quad->Draw(context, *effect);
        device->PopRenderTargets();
    }
    if (input)
        input->SetTexture(nullptr);
}

void CompositeEquirectangularNode::BindCubeMap(RenderContext& context, void* data)
{
    auto* node = static_cast<CompositeEquirectangularNode*>(data);
    BaseShader* effect = node ? node->GetActiveEffect() : nullptr;
    if (!effect || !node->m_quad)
        return;
    // A mode without a technique draws nothing.
    const char* name = node->m_mode == kModeEquirectangular ? "CubeToPanorama"
                       : node->m_mode == kModeFishEye       ? "CubeToFishEye"
                                                            : nullptr;
    D3D11::ShaderTechnique* technique = name ? effect->GetTechniqueByName(name) : nullptr;
    if (!technique)
        return;
    D3D11::ShaderParam* source = effect->GetParameterBySemantic("SOURCECUBEMAP");
    if (source)
        source->SetTextureArray(node->m_cubeArray);
    node->m_quad->Draw(context, *effect);
    if (source)
        source->SetTextureArray(nullptr);
}

} // namespace Orvane::Fwd
