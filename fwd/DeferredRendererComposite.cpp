// Composition and output copy: every lit layer's tiles are composed into its composition
// target (or a debug view of its G-buffer is drawn instead), and at the end of the frame the
// composition targets of the used layers are drawn onto the output in composite order.
#include "fwd/DeferredRenderer.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "scenegraph/LightRecord.h"

namespace Orvane::Fwd {

namespace DeferredComposite {

// A layer is drawn when its alpha is above this; the first used layer must reach the second.
constexpr float kVisibleAlpha = 1e-4f;
constexpr float kFirstLayerAlpha = 1.1e-4f;
constexpr int32_t kOmniAmbientLight = 4;

// Opens a GPU timer section for the scope (nothing while profiling is off).
class CompositeTimer {
public:
    explicit CompositeTimer(const char* name) : m_timer(D3D11::GetGPUTimer())
    {
        if (m_timer)
            m_timer->Begin(name, nullptr);
    }
    ~CompositeTimer() { End(); }
    void End()
    {
        if (m_timer)
            m_timer->End();
        m_timer = nullptr;
    }
    CompositeTimer(const CompositeTimer&) = delete;
    CompositeTimer& operator=(const CompositeTimer&) = delete;

private:
    D3D11::GPUTimer* m_timer;
};

void SetBool(BaseShader& shader, const char* semantic, bool value)
{
    if (D3D11::ShaderParam* p = shader.GetParameterBySemantic(semantic))
        p->SetBool(value);
}

void SetInt(BaseShader& shader, const char* semantic, int32_t value)
{
    if (D3D11::ShaderParam* p = shader.GetParameterBySemantic(semantic))
        p->SetInt(value);
}

void SetFloat(BaseShader& shader, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = shader.GetParameterBySemantic(semantic))
        p->SetFloat(value);
}

void SetView(BaseShader& shader, const char* semantic, Gpu::ShaderResourceView* view)
{
    if (D3D11::ShaderParam* p = shader.GetParameterBySemantic(semantic))
        p->SetShaderResourceView(view);
}

Gpu::ShaderResourceView* SingleSampleView(const D3D11::RenderTarget* target)
{
    return target && target->GetTexture() ? target->GetTexture()->GetShaderView() : nullptr;
}

Gpu::ShaderResourceView* MultiSampleView(const D3D11::RenderTarget* target)
{
    return target && target->GetTexture() ? target->GetTexture()->GetShaderViewMS() : nullptr;
}

// The source of an output copy: its one-sample view, its multisample view and its count.
void BindCopySource(BaseShader& shader, const D3D11::RenderTarget* target)
{
    SetView(shader, "COMPOSITEBUFFER", SingleSampleView(target));
    SetView(shader, "COMPOSITEBUFFERMS", MultiSampleView(target));
    if (D3D11::ShaderParam* p = shader.GetParameterBySemantic("COMPOSITEBUFFERSAMPLES"))
        p->SetUInt(target ? target->GetDesc().SampleDesc.Count : 1u);
}

void GiveBack(D3D11::RenderTargetCache& cache, D3D11::RenderTarget*& target)
{
    if (target)
        cache.UnlockRenderTarget(target);
    target = nullptr;
}

} // namespace DeferredComposite

// ---------------------------------------------------------------------------------------
// pure choices
// ---------------------------------------------------------------------------------------

const char* DeferredRenderer::GetViewModeTechnique(uint32_t viewMode, bool normalRenderMode, bool deferredShading)
{
    switch (viewMode) {
    case 1:
        return "ShowNormalsMSAA";
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 11:
    case 13:
    case 16:
    case 17:
    case 18:
        return "ShowColoursMSAA";
    case 7:
        if (deferredShading)
            return "ShowUniqueMSAALitSamples";
        break;
    case 9:
        return "ShowMetallicnessMSAA";
    case 10:
        return "ShowRoughnessMSAA";
    case 12:
        return "ShowDiffuseLightMap";
    case 14:
        return "ShowSpecularColoursMSAA";
    case 15:
        return "ShowMotionVectors";
    default:
        break;
    }
    // The special render modes show every layer as its colour buffer.
    return normalRenderMode ? nullptr : "ShowColoursMSAA";
}

const char* DeferredRenderer::GetCopyTechnique(int32_t alphaMode, bool blend)
{
    if (alphaMode == 0 || alphaMode == 7)
        return "CopyToScreen";
    return blend ? "CopyToScreenBlend" : "CopyToScreenBlendNoAlphaBlend";
}

bool DeferredRenderer::GetOutputSide(int32_t outputMode, uint32_t outputSelection, uint32_t& side)
{
    side = 0;
    if (outputMode == 2 || outputMode == 3)
        return (outputSelection & 1u) == static_cast<uint32_t>(outputMode - 2);
    if (outputMode == 1)
        side = outputSelection & 1u;
    return true;
}

void DeferredRenderer::GetCompositeTileGroups(uint32_t width, uint32_t height, uint32_t& groupsX, uint32_t& groupsY)
{
    const uint32_t tilesX = (width + 7) / 8;
    const uint32_t tilesY = (height + 7) / 8;
    groupsX = (tilesX + 7) / 8;
    groupsY = (tilesY + 7) / 8;
}

void DeferredRenderer::GetTotalAmbientColour(const RenderContext& context, const RenderLayer& layer,
                                             float colour[4]) const
{
    for (int c = 0; c < 4; ++c)
        colour[c] = 0.0f;
    const RenderManager* manager = context.m_renderManager;
    for (uint32_t i = 0; i < context.m_lights.GetCount(); ++i) {
        const LightListEntry& entry = *context.m_lights.At(i);
        const Scenegraph::LightRecord& light = entry.m_record;
        // Only lights that reach every object add to the layer's ambient term; masked
        // ambient lights are applied per object by the lighting pass.
        uint32_t mask[4] = {~0u, ~0u, ~0u, ~0u};
        if (light.m_node && manager)
            manager->GetLightObjectMask(light.m_node, mask);
        if ((mask[0] & mask[1] & mask[2] & mask[3]) != ~0u || !layer.IsLightIncluded(entry, context))
            continue;
        const float* add = light.m_type == DeferredComposite::kOmniAmbientLight ? light.m_colour : light.m_ambientColour;
        for (int c = 0; c < 4; ++c)
            colour[c] += add[c];
    }
}

// ---------------------------------------------------------------------------------------
// composition
// ---------------------------------------------------------------------------------------

bool DeferredRenderer::DrawCompositeQuad(RenderContext& context, const char* name)
{
    BaseShader* shader = m_compositingShader.m_active;
    D3D11::ShaderTechnique* technique = shader ? shader->GetTechniqueByName(name) : nullptr;
    if (!technique || !m_quadGeometry || !shader->SelectTechnique(technique))
        return false;
    m_quadGeometry->Draw(context, *shader);
    return true;
}

void DeferredRenderer::CompositeLayers(RenderContext& context, bool early)
{
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    BaseShader* shader = m_compositingShader.Use();
    RenderManager* manager = context.m_renderManager;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!shader || !manager || !device) {
        context.RestoreCamera(camera);
        return;
    }
    shader->SetBySemantic("MATERIALPARAMETERSBUFFER", manager->GetMaterialParametersBuffer());
    shader->SetBySemantic("OBJECTPARAMETERSBUFFER", manager->m_objectValueBuffer);

    for (uint32_t i = 0; i < manager->m_usedLayers.GetCount(); ++i) {
        RenderLayer* layer = *manager->m_usedLayers.At(i);
        if (!layer || !layer->m_enabled || !layer->m_colourBuffer || !layer->m_tileInfoBuffer ||
            (layer->m_compositeEarly != 0) != early)
            continue;
        // Nothing to compose into (the layer's output targets were not made).
        if (!layer->m_compositionBuffer)
            continue;

        float ambient[4];
        GetTotalAmbientColour(context, *layer, ambient);
        DeferredComposite::CompositeTimer timer("CompositeLightingForLayer");
        context.m_currentRenderLayer = layer;
        if (D3D11::ShaderParam* p = shader->GetParameterBySemantic("TOTALAMBIENTCOLOUR"))
            p->SetFloat4(ambient[0] + layer->m_ambientColour[0], ambient[1] + layer->m_ambientColour[1],
                         ambient[2] + layer->m_ambientColour[2], ambient[3] + layer->m_ambientColour[3]);
        layer->BindBuffers(context, *shader);
        // The one-sample motion target (its multisample view comes with the layer's buffers).
        DeferredComposite::SetView(*shader, "MOTIONBUFFER", DeferredComposite::SingleSampleView(layer->m_motionBuffer));

        const char* view = GetViewModeTechnique(manager->m_viewMode, manager->m_normalRenderMode != 0,
                                                manager->m_deferredShading != 0);
        if (view) {
            device->PushRenderTargets(&layer->m_compositionBuffer, 1, nullptr, false);
            DrawCompositeQuad(context, view);
            device->PopRenderTargets();
        } else {
            CompositeLayerTiles(context, *layer);
        }

        DeferredComposite::SetView(*shader, "COMPOSITEBUFFER",
                                   DeferredComposite::SingleSampleView(layer->m_compositionBuffer));
        CompositeOIT(context, *layer);
    }
    context.RestoreCamera(camera);
}

void DeferredRenderer::CompositeLayerTiles(RenderContext& context, RenderLayer& layer)
{
    BaseShader& shader = *m_compositingShader.m_active;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache || !m_tileQuadGeometry || !m_drawArgs || !m_generateDrawCall)
        return;
    const uint32_t width = layer.m_colourBuffer->GetWidth();
    const uint32_t height = layer.m_colourBuffer->GetHeight();
    const uint32_t capacity = layer.m_tileInfoBuffer->GetElementCount();
    if (!capacity)
        return;

    D3D11::ShaderTechnique* analyse = shader.GetTechniqueByName("AnalyseCompositeTiles");
    static const char* const kListSemantics[3] = {"RWUNLITTILEBUFFER", "RWLITTILEBUFFER", "RWLITTILEMSAABUFFER"};
    static const char* const kListTechniques[3] = {"CompositeLightingMSAAUnlit", "CompositeLightingNoMSAA",
                                                   "CompositeLightingMSAA"};

    D3D11::RawBuffer* count = cache->LockRawBuffer(16);
    D3D11::StructuredBuffer* lists[3] = {};
    bool locked = count != nullptr;
    for (D3D11::StructuredBuffer*& list : lists) {
        list = cache->LockStructuredBuffer(capacity, 4, false, true);
        if (list)
            list->ResetCounter();
        locked = locked && list;
    }
    if (locked) {
        m_tileQuadGeometry->m_vertexCount = 6 * capacity;
        m_tileQuadGeometry->m_primitiveCount = 2 * capacity;
        m_tileQuadGeometry->m_topology = BaseGeometry::kTopologyTriangleList;

        if (analyse) {
            for (uint32_t k = 0; k < 3; ++k)
                shader.SetBySemantic(kListSemantics[k], lists[k]->GetUAV());
            uint32_t groupsX = 0;
            uint32_t groupsY = 0;
            GetCompositeTileGroups(width, height, groupsX, groupsY);
            if (shader.SelectTechnique(analyse))
                shader.DispatchCompute(context, groupsX, groupsY, 1);
            for (const char* semantic : kListSemantics)
                shader.SetBySemantic(semantic, static_cast<Gpu::UnorderedAccessView*>(nullptr));
        }

        device->PushRenderTargets(&layer.m_compositionBuffer, 1, nullptr, false);
        for (uint32_t k = 0; k < 3; ++k) {
            D3D11::ShaderTechnique* technique = shader.GetTechniqueByName(kListTechniques[k]);
            if (!technique)
                continue;
            shader.SetBySemantic("COMPOSITETILEBUFFER", lists[k]);
            // The tile quads are made from the vertex index alone (no index buffer): six
            // vertices per listed tile, drawn without indices.
            lists[k]->CopyCounterToRawBuffer(count);
            m_generateDrawCall->GenerateDrawRaw(m_drawArgs, count, 6);
            if (shader.SelectTechnique(technique))
                m_tileQuadGeometry->DrawIndirect(context, shader, *m_drawArgs);
        }
        shader.SetBySemantic("COMPOSITETILEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        device->PopRenderTargets();

        // A layer rendered at another size than its output gets its motion, depth and
        // surface values copied at output size for the passes after composition.
        const D3D11::RenderTarget* composition = layer.m_compositionBuffer;
        if ((composition->GetWidth() != width || composition->GetHeight() != height) &&
            shader.GetTechniqueByName("CopyMotionAndDepth")) {
            D3D11::RenderTarget* targets[3] = {layer.m_compositeAuxBuffer0, layer.m_compositeAuxBuffer1,
                                               layer.m_compositeMotionBuffer};
            D3D11::DepthStencil* depth = layer.m_compositeDepthStencil ? layer.m_compositeDepthStencil
                                                                       : layer.m_depthStencil;
            device->PushRenderTargets(targets, 3, depth, false);
            if (Gpu::Context* gpu = device->GetDeviceContext()) {
                const PixelRect& r = context.m_viewportRect;
                Gpu::Rect scissor;
                scissor.left = r.m_x0;
                scissor.top = r.m_y0;
                scissor.right = r.m_x1;
                scissor.bottom = r.m_y1;
                gpu->RSSetScissorRects(1, &scissor);
            }
            DrawCompositeQuad(context, "CopyMotionAndDepth");
            device->PopRenderTargets();
        }
    }
    for (D3D11::StructuredBuffer* list : lists)
        if (list)
            cache->UnlockStructuredBuffer(list);
    if (count)
        cache->UnlockRawBuffer(count);
}

void DeferredRenderer::OutputLightingBuffer(D3D11::RenderTarget* target, RenderContext& context,
                                            RenderManager& renderManager, RenderLayer& layer)
{
    BaseShader* shader = m_compositingShader.m_active;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!shader || !device || !target)
        return;
    shader->SetBySemantic("MATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    shader->SetBySemantic("OBJECTPARAMETERSBUFFER", renderManager.m_objectValueBuffer);
    const DeferredComposite::CompositeTimer timer("CompositeLightingForLayer");
    context.m_currentRenderLayer = &layer;
    if (D3D11::ShaderParam* p = shader->GetParameterBySemantic("TOTALAMBIENTCOLOUR"))
        p->SetFloat4(layer.m_ambientColour[0], layer.m_ambientColour[1], layer.m_ambientColour[2],
                     layer.m_ambientColour[3]);
    layer.BindBuffers(context, *shader);
    device->PushRenderTargets(&target, 1, nullptr, false);
    DrawCompositeQuad(context, "OutputLightingBuffer");
    device->PopRenderTargets();
}

// ---------------------------------------------------------------------------------------
// output copy
// ---------------------------------------------------------------------------------------

void DeferredRenderer::CopyToOutput(RenderContext& context)
{
    using namespace DeferredComposite;
    RenderManager* manager = context.m_renderManager;
    if (!manager || manager->m_usedLayers.GetCount() == 0)
        return;
    manager->SortUsedLayers();
    BaseShader* shader = m_compositingShader.Use();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    RenderLayer* first = *manager->m_usedLayers.At(0);
    if (shader && cache && first) {
        const Core::DynamicArray<RenderLayer*>& sorted = manager->m_sortedUsedLayers;
        uint32_t visible = 0;
        D3D11::RenderTarget* firstVisible = nullptr;
        for (uint32_t i = 0; i < sorted.GetCount(); ++i) {
            const RenderLayer* layer = *sorted.At(i);
            if (layer && layer->m_alpha > kVisibleAlpha && layer->m_compositionBuffer) {
                if (!firstVisible)
                    firstVisible = layer->m_compositionBuffer;
                ++visible;
            }
        }
        const bool layering = visible > 1;
        // A first layer faded out shows nothing; its lights keep their resources until the
        // next light collection gives them back.
        if (first->m_alpha < kFirstLayerAlpha)
            return;

        CompositeTimer timer("RenderToScreen");
        const bool premultiplied = manager->m_outputPremultipliedAlpha != 0;
        SetBool(*shader, "LINEARSPACELIGHTING", manager->m_outputGamma && manager->m_linearSpaceLighting);
        SetBool(*shader, "DITHERENABLED", m_ditherOutput != 0);
        SetBool(*shader, "OUTPUTPREMULALPHA", premultiplied);
        SetInt(*shader, "VIEWPORTX0", 0);
        SetInt(*shader, "VIEWPORTY0", 0);
        const bool bounce = shader->GetTechniqueByName("CopyToScreenBlendBounce") != nullptr;
        const int32_t mode = manager->m_sideBySideMode;

        // Direct output: the device takes the only layer's target as its output target.
        D3D11::RenderTarget* output = device->GetOutputTarget();
        D3D11::RenderTarget* firstTarget = first->m_compositionBuffer;
        if (manager->m_usedLayers.GetCount() == 1 && mode == 0 && output && first->m_alphaMode == 0 &&
            !first->m_showAlpha && firstTarget && firstTarget->GetDesc().Format == Gpu::FORMAT_R8G8B8A8_UNORM &&
            firstTarget->GetDesc().SampleDesc.Count == 1 && firstTarget->GetWidth() == output->GetWidth() &&
            firstTarget->GetHeight() == output->GetHeight() && device->IsDirectOutputPossible() &&
            device->ReplaceOutputTarget(firstTarget)) {
            first->m_compositionBuffer = nullptr; // the device owns it now
            timer.End();
            ReleaseLightResources();
            return;
        }

        // Layered output goes through intermediate targets of the first layer's size and
        // format (the first visible layer's when the first has no target): A and B, one per
        // side, in output mode 1, else one.
        D3D11::RenderTarget* intermediates[2] = {nullptr, nullptr};
        const D3D11::RenderTarget* shape = firstTarget ? firstTarget : firstVisible;
        if (layering && shape) {
            const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (uint32_t k = 0; k < (mode == 1 ? 2u : 1u); ++k) {
                intermediates[k] = cache->LockRenderTarget(static_cast<int32_t>(shape->GetWidth()),
                                                           static_cast<int32_t>(shape->GetHeight()),
                                                           shape->GetDesc().Format, 1);
                if (intermediates[k] && device->GetDeviceContext())
                    device->GetDeviceContext()->ClearRenderTargetView(intermediates[k]->GetView(), zero);
            }
            SetBool(*shader, "OUTPUTPREMULALPHA", true);
        }
        const bool intermediate = intermediates[0] != nullptr;

        for (uint32_t i = 0; i < sorted.GetCount(); ++i) {
            RenderLayer* layer = *sorted.At(i);
            if (!layer)
                continue;
            context.m_currentRenderLayer = layer;
            uint32_t side = 0;
            if (!GetOutputSide(mode, layer->m_outputSelection, side))
                continue;
            D3D11::RenderTarget** into = intermediate ? &intermediates[mode == 1 ? side : 0] : nullptr;
            if (into && !*into)
                into = nullptr;
            const float alpha = layer == first && into ? 1.0f : layer->m_alpha;
            const bool blend = into ? true : layer->m_alphaBlend != 0;
            if (!(alpha > kVisibleAlpha) || !layer->m_compositionBuffer)
                continue;
            BindCopySource(*shader, layer->m_compositionBuffer);
            SetFloat(*shader, "RENDERLAYERALPHA", alpha);
            SetInt(*shader, "RENDERLAYERALPHAMODE", layer->m_alphaMode);
            SetBool(*shader, "RENDERLAYERSHOWALPHA", layer->m_showAlpha != 0);
            const char* technique = GetCopyTechnique(layer->m_alphaMode, blend);

            D3D11::RenderTarget* next = nullptr;
            if (into && bounce) {
                // The layer goes over the intermediate into a new target that replaces it.
                next = cache->LockRenderTarget(static_cast<int32_t>((*into)->GetWidth()),
                                               static_cast<int32_t>((*into)->GetHeight()),
                                               (*into)->GetDesc().Format, 1);
            }
            if (next) {
                device->PushRenderTargets(&next, 1, nullptr, false);
                SetView(*shader, "PREVCOMPOSITEBUFFER", SingleSampleView(*into));
                technique = "CopyToScreenBlendBounce";
            } else if (into) {
                // Without the bounce technique the layer is blended onto the intermediate
                // itself.
                device->PushRenderTargets(into, 1, nullptr, false);
            }
            DrawCompositeQuad(context, technique);
            if (into)
                device->PopRenderTargets();
            if (next) {
                SetView(*shader, "PREVCOMPOSITEBUFFER", nullptr);
                cache->UnlockRenderTarget(*into);
                *into = next;
            }
        }

        if (intermediate) {
            SetBool(*shader, "LINEARSPACELIGHTING", false);
            SetBool(*shader, "DITHERENABLED", false);
            SetFloat(*shader, "RENDERLAYERALPHA", first->m_alpha);
            SetInt(*shader, "RENDERLAYERALPHAMODE", first->m_alphaMode);
            SetBool(*shader, "RENDERLAYERSHOWALPHA", first->m_showAlpha != 0);
            SetBool(*shader, "OUTPUTPREMULALPHA", premultiplied);
            const char* technique = GetCopyTechnique(first->m_alphaMode, first->m_alphaBlend != 0);
            D3D11::RenderTargetStack& stack = device->GetRenderTargetStack();
            if (mode == 1 && intermediates[1] && stack.GetDepth() > 0) {
                const Gpu::Viewport saved = stack.GetViewport();
                const float sideWidth = static_cast<float>(intermediates[0]->GetWidth());
                for (uint32_t k = 0; k < 2; ++k) {
                    Gpu::Viewport viewport = saved;
                    viewport.TopLeftX = k == 0 ? 0.0f : sideWidth;
                    viewport.Width = sideWidth;
                    stack.SetViewport(viewport);
                    SetInt(*shader, "VIEWPORTX0", static_cast<int32_t>(viewport.TopLeftX));
                    BindCopySource(*shader, intermediates[k]);
                    DrawCompositeQuad(context, technique);
                }
                stack.SetViewport(saved);
                SetInt(*shader, "VIEWPORTX0", 0);
            } else {
                BindCopySource(*shader, intermediates[0]);
                DrawCompositeQuad(context, technique);
            }
            BindCopySource(*shader, nullptr);
        }
        for (D3D11::RenderTarget*& target : intermediates)
            GiveBack(*cache, target);
    }
    ReleaseLightResources();
}

} // namespace Orvane::Fwd
