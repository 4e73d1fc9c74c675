#include "fwd/EnvmapTileApply.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/MeshRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"

namespace Orvane::Fwd::EnvmapTiles {

uint32_t ComputeObjectMask(const Core::NodeInput& objects, const RenderManager& renderManager)
{
    if (objects.GetConnectionCount() == 0)
        return ~0u;
    // The mask has 32 bits: indices 32 to 255 share the bits of their index mod 32, the
    // rule of the other lighting nodes' 32-bit masks.
    uint32_t mask = 0;
    for (uint32_t c = 0; c < objects.GetConnectionCount(); ++c) {
        const Core::BaseNode* node = objects.GetNode(c);
        for (uint32_t i = 0; i < renderManager.m_allElements.GetCount(); ++i) {
            const RenderElement* element = *renderManager.m_allElements.At(i);
            const int32_t index = element ? element->GetObjectIndex() : -1;
            if (index < 0 || index > 255 || !element->IsRecordedBy(node))
                continue;
            mask |= 1u << (static_cast<uint32_t>(index) & 31u);
        }
    }
    return mask;
}

void FillMaterialObjectTable(const RenderManager& renderManager, uint32_t table[kMaterialObjectSlots])
{
    for (uint32_t i = 0; i < kMaterialObjectSlots; ++i)
        table[i] = ~0u;
    for (uint32_t i = 0; i < renderManager.m_allElements.GetCount(); ++i) {
        const RenderElement* element = *renderManager.m_allElements.At(i);
        const int32_t index = element ? element->GetObjectIndex() : -1;
        if (index < 0 || index > 255)
            continue;
        int32_t material = -1;
        if (const auto* mesh = dynamic_cast<const MeshRenderElement*>(element))
            material = mesh->m_drawState.m_materialIndex;
        else if (const auto* effect = dynamic_cast<const EffectRenderElement*>(element))
            material = effect->m_drawState.m_materialIndex;
        if (material >= 0 && material < static_cast<int32_t>(kMaterialObjectSlots))
            table[material] = static_cast<uint32_t>(index);
    }
}

D3D11::StructuredBuffer* BindMaterialObjects(BaseShader& shader, const RenderManager& renderManager)
{
    D3D11::ShaderParam* p = shader.GetParameterBySemantic("ENVMAPMATERIALOBJECTBUFFER");
    if (!p)
        return nullptr;
    uint32_t table[kMaterialObjectSlots];
    FillMaterialObjectTable(renderManager, table);
    auto* buffer = new D3D11::StructuredBuffer();
    if (!buffer->Create(kMaterialObjectSlots, 4, false, false, table)) {
        buffer->Release();
        buffer = nullptr;
    }
    p->SetStructuredBuffer(buffer);
    return buffer;
}

void ReleaseMaterialObjects(BaseShader& shader, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = shader.GetParameterBySemantic("ENVMAPMATERIALOBJECTBUFFER"))
        p->SetStructuredBuffer(nullptr);
    if (buffer)
        buffer->Release();
}

void DispatchOverActiveTiles(RenderContext& context, BaseShader& shader, RenderLayer& layer,
                             D3D11::GenerateDrawCall* generator, D3D11::DrawIndirectArgumentBuffer*& arguments,
                             D3D11::ShaderTechnique* apply)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    const uint32_t tileCount = layer.m_tileInfoBuffer ? layer.m_tileInfoBuffer->GetElementCount() : 0;
    D3D11::ShaderTechnique* analyse = shader.GetTechniqueByName("AnalyseTiles");
    if (!cache || tileCount == 0 || !layer.GetTileDispatchArgs() || !generator || !analyse)
        return;
    if (!arguments) {
        arguments = new D3D11::DrawIndirectArgumentBuffer();
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, nullptr)) {
            arguments->Release();
            arguments = nullptr;
            return;
        }
    }
    D3D11::StructuredBuffer* tiles = cache->LockStructuredBuffer(tileCount, 4, true, true);
    D3D11::RawBuffer* count = cache->LockRawBuffer(16);
    if (tiles && count) {
        shader.SetBySemantic("DISPATCHFOLDWIDTH", D3D11::GenerateDrawCall::GetMaxGroupsPerDimension());
        tiles->ResetCounter();
        shader.SetBySemantic("RWACTIVETILEBUFFER", tiles->GetUAV());
        shader.SelectTechnique(analyse);
        shader.DispatchComputeIndirect(context, *layer.GetTileDispatchArgs());
        shader.SetBySemantic("RWACTIVETILEBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
        // One group per listed tile; the kernels read the real count, since the generator
        // folds counts past the per-dimension group limit.
        tiles->CopyCounterToRawBuffer(count);
        generator->GenerateDispatchRaw(arguments, count, 1, kMaxActiveTiles);
        if (apply) {
            D3D11::ShaderParam* countParam = shader.GetParameterBySemantic("ACTIVETILECOUNTBUFFER");
            shader.SetBySemantic("ACTIVETILEBUFFER", tiles);
            if (countParam)
                countParam->SetRawBuffer(count);
            shader.SelectTechnique(apply);
            shader.DispatchComputeIndirect(context, *arguments);
            shader.SetBySemantic("ACTIVETILEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
            if (countParam)
                countParam->SetRawBuffer(nullptr);
        }
    }
    if (count)
        cache->UnlockRawBuffer(count);
    if (tiles)
        cache->UnlockStructuredBuffer(tiles);
}

} // namespace Orvane::Fwd::EnvmapTiles
