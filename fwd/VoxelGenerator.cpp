#include "fwd/VoxelGenerator.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/DepthStencil.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ComputePass.h"
#include "fwd/Mesh.h"
#include "fwd/MeshGeometry.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectNode.h"
#include "fwd/RenderContext.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"
#include "resource/ObjectNode.h"

#include <algorithm>
#include <vector>

namespace Orvane::Fwd {

namespace VoxelGen {

SharedBuiltInEffect<BaseShader> g_effect("VoxelGeneratorShader");
ComputePass::SharedQuad g_quad;

BaseGeometry* AcquireQuad()
{
    return D3D11::RenderDevice::GetD3D11Instance() ? g_quad.Acquire() : nullptr;
}

void ReleaseQuad(BaseGeometry*& quad) { g_quad.Release(quad); }

void SetView(BaseShader& effect, const char* semantic, Gpu::ShaderResourceView* view)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetShaderResourceView(view);
}

void SetUAV(BaseShader& effect, const char* semantic, Gpu::UnorderedAccessView* view)
{
    effect.SetBySemantic(semantic, view);
}

void SetVector(BaseShader& effect, const char* semantic, float x, float y, float z)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetVector3(Core::Vector3(x, y, z));
}

// Copies the first `bytes` bytes of one buffer to the start (or `offset` bytes in) of another.
void CopyBytes(Gpu::Buffer* target, uint32_t offset, Gpu::Buffer* source, uint32_t bytes)
{
    Gpu::Context* context = D3D11::RenderDevice::CurrentContext();
    if (!context || !target || !source || bytes == 0)
        return;
    Gpu::Box box;
    box.right = bytes;
    box.bottom = 1;
    box.back = 1;
    context->CopySubresourceRegion(target, 0, offset, 0, 0, source, 0, &box);
}

// Pixel-stage unordered-access views must not stay bound once a pass has drawn.
void UnbindOutputViews()
{
    if (Gpu::Context* context = D3D11::RenderDevice::CurrentContext())
        context->OMSetRenderTargetsAndUnorderedAccessViews(Gpu::KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL, nullptr,
                                                           nullptr, 0, 0, nullptr, nullptr);
}

// The shared quad's buffers must not stay bound: the last generator releases them.
void UnbindQuad()
{
    Gpu::Context* context = D3D11::RenderDevice::CurrentContext();
    if (!context)
        return;
    Gpu::Buffer* none[8] = {};
    const uint32_t zero[8] = {};
    context->IASetInputLayout(nullptr);
    context->IASetVertexBuffers(0, 8, none, zero, zero);
    context->IASetIndexBuffer(nullptr, Gpu::FORMAT_R16_UINT, 0);
}

// Draws the full-screen quad with a technique into one render target of w x h.
bool DrawQuadInto(RenderContext& context, BaseShader& effect, BaseGeometry& quad, D3D11::RenderTarget* target,
                  const char* technique, uint32_t w, uint32_t h)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::ShaderTechnique* t = effect.GetTechniqueByName(technique);
    if (!device || !t || !target || !device->PushRenderTargets(&target, 1, nullptr, false))
        return false;
    device->SetViewport(0.0f, static_cast<float>(w), static_cast<float>(h));
    effect.SelectTechnique(t);
    quad.Draw(context, effect);
    UnbindOutputViews();
    UnbindQuad();
    device->PopRenderTargets();
    return true;
}

} // namespace VoxelGen

VoxelGenerator::VoxelGenerator()
{
    m_shader = VoxelGen::g_effect.Acquire();
    m_quadGeometry = VoxelGen::AcquireQuad();
    if (D3D11::RenderDevice::GetD3D11Instance()) {
        m_counterBuffer = new D3D11::RawBuffer();
        m_counterBuffer->Create(16, true, false);
        m_counterReadback = new D3D11::StructuredBuffer();
        m_counterReadback->CreateStaging(4, 4);
    }
}

VoxelGenerator::~VoxelGenerator()
{
    Release();
}

void VoxelGenerator::GiveBackResult()
{
    ComputePass::GiveBack(m_voxelBuffer);
    ComputePass::GiveBack(m_cellAddressBuffer);
    ComputePass::GiveBack(m_sliceHeaderBuffer);
}

void VoxelGenerator::Release()
{
    GiveBackResult();
    VoxelGen::ReleaseQuad(m_quadGeometry);
    VoxelGen::g_effect.Release(m_shader);
    if (m_counterBuffer)
        m_counterBuffer->Release();
    if (m_counterReadback)
        m_counterReadback->Release();
    m_counterBuffer = nullptr;
    m_counterReadback = nullptr;
}

uint32_t VoxelGenerator::LevelCount(uint32_t width)
{
    uint32_t levels = 1;
    for (uint32_t w = width; w > 1; w /= 2)
        ++levels;
    return levels;
}

uint32_t VoxelGenerator::ReadCounter(D3D11::StructuredBuffer& buffer)
{
    Gpu::Context* context = D3D11::RenderDevice::CurrentContext();
    if (!context || !m_counterBuffer || !m_counterReadback || !m_counterReadback->GetBuffer())
        return 0;
    buffer.CopyCounterToRawBuffer(m_counterBuffer);
    context->CopyResource(m_counterReadback->GetBuffer(), m_counterBuffer->GetBuffer());
    uint32_t count = 0;
    if (const auto* words = static_cast<const uint32_t*>(m_counterReadback->LockRead(true))) {
        count = words[0];
        m_counterReadback->Unlock();
    }
    // A counter never exceeds the buffer it counts into.
    return std::min(count, buffer.GetElementCount());
}

void VoxelGenerator::Generate(RenderContext& context, ObjectLayer* layer, uint32_t width, uint32_t height,
                              uint32_t depth, float margin)
{
    GiveBackResult();
    if (!m_shader || !m_shader->GetEffect())
        return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = ComputePass::Cache();
    if (!device || !cache)
        return;
    BaseShader& effect = *m_shader;

    width = height = std::max(width, height);
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_objectLayer = layer;
    m_levelCount = LevelCount(width);
    if (!layer || width == 0 || depth == 0)
        return;
    layer->EnsureGPUData();

    // Layer space onto the unit cube over the padded bounds: p -> (p - min') / size.
    float minimum[3], size[3];
    for (int i = 0; i < 3; ++i) {
        minimum[i] = layer->m_boundsMin[i] - margin;
        size[i] = (layer->m_boundsMax[i] + margin) - minimum[i];
    }
    Core::Matrix4 box = Core::Matrix4::Scaling(size[0], size[1], size[2]);
    box.SetTranslation(minimum[0], minimum[1], minimum[2]);
    m_sdfTransform = Core::Matrix4::Inverse(box);

    const float fw = static_cast<float>(width), fh = static_cast<float>(height), fd = static_cast<float>(depth);
    effect.SetBySemantic("SDFTRANSFORM", m_sdfTransform);
    effect.SetBySemantic("SLICECOUNT", depth);
    VoxelGen::SetVector(effect, "SDFSIZE", fw, fh, fd);
    VoxelGen::SetVector(effect, "INVSDFSIZE", 1.0f / fw, 1.0f / fh, 1.0f / fd);
    effect.SetBySemantic("SDFWIDTH", width);
    effect.SetBySemantic("SDFHEIGHT", height);
    effect.SetBySemantic("SDFDEPTH", depth);

    D3D11::TextureArray* slices = cache->LockTextureArray(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                                          kSlicesPerGroup, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT,
                                                          false, 1, false, 0, 0);
    D3D11::TextureArray* depths = cache->LockDepthStencilArray(
        static_cast<int32_t>(width), static_cast<int32_t>(height), kSlicesPerGroup, Gpu::FORMAT_D24_UNORM_S8_UINT,
        Gpu::FORMAT_R24_UNORM_X8_TYPELESS, Gpu::FORMAT_R24G8_TYPELESS, false, 1);
    std::vector<D3D11::StructuredBuffer*> sliceVoxels(depth, nullptr);
    std::vector<D3D11::StructuredBuffer*> sliceCells(depth, nullptr);
    m_voxelTotal = 0;
    m_cellTotal = depth;
    m_sliceHeaderBuffer = cache->LockStructuredBuffer(depth, sizeof(VoxelCell), false, false);
    if (m_sliceHeaderBuffer)
        m_sliceHeaderBuffer->ClearUAV(0xFFFFFFFFu);

    Gpu::Context* gpu = device->GetDeviceContext();
    D3D11::ShaderTechnique* render = effect.GetTechniqueByName("RenderGeometry");
    if (render && slices && depths && slices->GetRenderTarget() && depths->GetDepthStencil() && m_sliceHeaderBuffer) {
        ComputePass::TimerScope section("GenerateVoxels");
        D3D11::RenderTarget* target = slices->GetRenderTarget();
        D3D11::DepthStencil* depthTarget = depths->GetDepthStencil();
        for (uint32_t g = 0; g < depth; g += kSlicesPerGroup) {
            const float empty[4] = {kEmptySlice, kEmptySlice, kEmptySlice, kEmptySlice};
            gpu->ClearRenderTargetView(slices->GetRenderTargetView(), empty);
            gpu->ClearDepthStencilView(depths->GetDepthStencilView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, 1.0f,
                                       0);
            if (device->PushRenderTargets(&target, 1, depthTarget, false)) {
                device->SetViewport(0.0f, fw, fh);
                // The parts read the layer's own buffers, as the other object passes do.
                ObjectDeformContext saved;
                ObjectDeformContext::Assign(saved, context.m_objectDeformContext);
                ObjectDeformContext& deform = context.m_objectDeformContext;
                deform.m_objectPositionBuffer = layer->GetBuffer(ObjectLayer::kPositionBuffer);
                deform.m_sourcePositionBuffer = layer->GetBuffer(ObjectLayer::kPositionBuffer);
                deform.m_indexBuffer = layer->GetBuffer(ObjectLayer::kTriangleIndexBuffer);
                for (OrvaneResource::Mesh* part : layer->m_meshes) {
                    auto* mesh = dynamic_cast<Mesh*>(part);
                    if (!mesh)
                        continue;
                    effect.SelectTechnique(render);
                    effect.SetBySemantic("SLICEOFFSET", g);
                    effect.SetBySemantic("DEPTHSLICE", g);
                    if (MeshGeometry* geometry = mesh->GetMeshGeometry())
                        geometry->BindDrawParameters(context, effect);
                }
                ObjectDeformContext::Assign(context.m_objectDeformContext, saved);
                gpu->IASetInputLayout(nullptr);
                device->PopRenderTargets();
            }
            VoxelGen::SetView(effect, "SLICETEXTURE", slices->GetShaderView());
            // The last group stops at the last slice when the depth is not a multiple of 8.
            const uint32_t end = std::min(g + kSlicesPerGroup, depth);
            for (uint32_t i = g; i < end; ++i) {
                effect.SetBySemantic("SLICEOFFSET", i - g);
                effect.SetBySemantic("DEPTHSLICE", i);
                BuildSlice(sliceVoxels[i], sliceCells[i], context, i);
            }
            VoxelGen::SetView(effect, "SLICETEXTURE", nullptr);
        }
    }

    // The join: every slice's voxels and cells at the running totals they were built with.
    uint64_t voxelSum = 0;
    for (D3D11::StructuredBuffer* b : sliceVoxels)
        voxelSum += b ? b->GetElementCount() : 0;
    if (voxelSum != 0) {
        ComputePass::TimerScope section("CompileVoxelBuffers");
        m_voxelBuffer = cache->LockStructuredBuffer(static_cast<uint32_t>(voxelSum), sizeof(VoxelGeneratorVoxel),
                                                    false, false);
        m_cellAddressBuffer = cache->LockStructuredBuffer(m_cellTotal, sizeof(VoxelCell), false, false);
        if (m_voxelBuffer && m_cellAddressBuffer) {
            VoxelGen::SetUAV(effect, "RWVOXELBUFFER", m_voxelBuffer->GetUAV());
            m_cellAddressBuffer->ClearUAV(0xFFFFFFFFu);
            VoxelGen::SetUAV(effect, "RWCELLADDRESSBUFFER", m_cellAddressBuffer->GetUAV());
            VoxelGen::CopyBytes(m_cellAddressBuffer->GetBuffer(), 0, m_sliceHeaderBuffer->GetBuffer(),
                                depth * static_cast<uint32_t>(sizeof(VoxelCell)));
            if (effect.GetTechniqueByName("CopyIndexBuffers") && effect.GetTechniqueByName("CompileVoxelBuffers")) {
                uint32_t v = 0, c = depth;
                for (uint32_t i = 0; i < depth; ++i) {
                    if (!sliceVoxels[i] || !sliceCells[i])
                        continue;
                    const uint32_t n = sliceVoxels[i]->GetElementCount();
                    const uint32_t m = sliceCells[i]->GetElementCount();
                    effect.SetBySemantic("VOXELOFFSET", v);
                    effect.SetBySemantic("VOXELBUFFER", sliceVoxels[i]);
                    effect.SetBySemantic("CELLADDRESSBUFFER", sliceCells[i]);
                    effect.SetBySemantic("DEPTHSLICE", i);
                    ComputePass::Dispatch(effect, context, "CompileVoxelBuffers", (n + kGroupSize - 1) / kGroupSize,
                                          1, 1);
                    effect.SetBySemantic("VOXELOFFSET", c);
                    effect.SetBySemantic("SOURCEOFFSET", 0u);
                    effect.SetBySemantic("ADDRESSOFFSET", 0u);
                    effect.SetBySemantic("NUMELEMENTSTOCOPY", m);
                    ComputePass::Dispatch(effect, context, "CopyIndexBuffers", (m + kGroupSize - 1) / kGroupSize, 1,
                                          1);
                    v += n;
                    c += m;
                }
                effect.SetBySemantic("VOXELBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
                effect.SetBySemantic("CELLADDRESSBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
            }
            VoxelGen::SetUAV(effect, "RWVOXELBUFFER", nullptr);
            VoxelGen::SetUAV(effect, "RWCELLADDRESSBUFFER", nullptr);
        }
    }
    for (uint32_t i = 0; i < depth; ++i) {
        ComputePass::GiveBack(sliceVoxels[i]);
        ComputePass::GiveBack(sliceCells[i]);
    }
    if (slices)
        cache->UnlockTextureArray(slices);
    if (depths)
        cache->UnlockTextureArray(depths);
}

void VoxelGenerator::BuildSlice(D3D11::StructuredBuffer*& voxels, D3D11::StructuredBuffer*& cells,
                                RenderContext& context, uint32_t slice)
{
    voxels = nullptr;
    cells = nullptr;
    const uint32_t w = m_width, h = m_height;
    const uint32_t levels = m_levelCount = LevelCount(w);
    D3D11::RenderTargetCache* cache = ComputePass::Cache();
    if (!m_shader || !m_quadGeometry || !cache || w == 0 || h == 0)
        return;
    BaseShader& effect = *m_shader;
    if (!effect.GetTechniqueByName("CompactCellsInLevel0") || !effect.GetTechniqueByName("CompactCellsInLevel") ||
        !effect.GetTechniqueByName("CompactCellsInLevelLast"))
        return;

    D3D11::StructuredBuffer* append = cache->LockStructuredBuffer(w * h, sizeof(VoxelGeneratorVoxel), false, true);
    D3D11::Texture* pyramid = cache->LockTexture(w, h, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, levels, false, 0);
    auto giveBack = [&]() {
        ComputePass::GiveBack(append);
        ComputePass::GiveBack(pyramid);
    };
    if (!append || !pyramid || pyramid->GetLevelRenderTargets().GetCount() < levels ||
        pyramid->GetLevelShaderViews().GetCount() < levels) {
        giveBack();
        return;
    }
    auto levelTarget = [&](uint32_t j) { return *pyramid->GetLevelRenderTargets().At(j); };
    auto levelView = [&](uint32_t j) { return *pyramid->GetLevelShaderViews().At(j); };

    append->ResetCounter();
    VoxelGen::SetUAV(effect, "RWVOXELBUFFER", append->GetUAV());
    effect.SetBySemantic("DEPTHSLICE", slice);
    effect.SetBySemantic("ADDRESSOFFSET", m_voxelTotal);
    levelTarget(0)->Clear(0xFFFFFFFFu);
    VoxelGen::DrawQuadInto(context, effect, *m_quadGeometry, levelTarget(0), "CompactCellsInLevel0", w, h);
    VoxelGen::SetUAV(effect, "RWVOXELBUFFER", nullptr);

    const uint32_t n = ReadCounter(*append);
    if (n == 0) {
        giveBack();
        return;
    }
    voxels = cache->LockStructuredBuffer(n, sizeof(VoxelGeneratorVoxel), false, false);
    if (voxels)
        VoxelGen::CopyBytes(voxels->GetBuffer(), 0, append->GetBuffer(), n * sizeof(VoxelGeneratorVoxel));
    ComputePass::GiveBack(append);

    D3D11::StructuredBuffer* cellAppend = cache->LockStructuredBuffer(2 * w * h, sizeof(VoxelCell), false, true);
    if (!cellAppend) {
        ComputePass::GiveBack(voxels);
        giveBack();
        return;
    }
    cellAppend->ClearUAV(0xDEADBEEFu);
    cellAppend->ResetCounter();
    VoxelGen::SetUAV(effect, "RWCELLADDRESSBUFFER", cellAppend->GetUAV());
    effect.SetBySemantic("ADDRESSOFFSET", m_cellTotal);
    for (uint32_t j = 1; j < levels; ++j) {
        VoxelGen::SetView(effect, "CELLINDEXBUFFER", levelView(j - 1));
        effect.SetBySemantic("LEVELWIDTH", std::max(w >> j, 1u));
        if (j == levels - 1) {
            VoxelGen::SetUAV(effect, "RWCELLADDRESSBUFFER", m_sliceHeaderBuffer->GetUAV());
            ComputePass::Dispatch(effect, context, "CompactCellsInLevelLast", 1, 1, 1);
        } else {
            levelTarget(j)->Clear(0xFFFFFFFFu);
            VoxelGen::DrawQuadInto(context, effect, *m_quadGeometry, levelTarget(j), "CompactCellsInLevel",
                                   std::max(w >> j, 1u), std::max(h >> j, 1u));
        }
        VoxelGen::SetView(effect, "CELLINDEXBUFFER", nullptr);
    }
    VoxelGen::SetUAV(effect, "RWCELLADDRESSBUFFER", nullptr);

    const uint32_t m = ReadCounter(*cellAppend);
    if (m != 0) {
        cells = cache->LockStructuredBuffer(m, sizeof(VoxelCell), false, false);
        if (cells)
            VoxelGen::CopyBytes(cells->GetBuffer(), 0, cellAppend->GetBuffer(), m * sizeof(VoxelCell));
    }
    ComputePass::GiveBack(cellAppend);
    m_cellTotal += m;
    m_voxelTotal += n;
    ComputePass::GiveBack(pyramid);
    giveBack();
}

VoxelGeometryNode::VoxelGeometryNode()
{
    m_objectInput.AddAcceptedType(OrvaneResource::ObjectNode::kTypeId);
}

VoxelGeometryNode::~VoxelGeometryNode()
{
    if (m_generator) {
        m_generator->Release();
        delete m_generator;
        m_generator = nullptr;
    }
}

uint32_t VoxelGeometryNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_objectInput);
    return Scenegraph::Node::GetInputs(out);
}

void VoxelGeometryNode::Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager)
{
    Scenegraph::Node::Submit(context, renderManager);
    ObjectLayer* layer = nullptr;
    if (m_objectInput.GetConnectionCount() != 0)
        if (auto* object = dynamic_cast<Fwd::ObjectNode*>(m_objectInput.GetNode(0)))
            layer = object->GetCurrentLayer();
    const bool sameSize = !m_generator || (m_generator->m_width == m_gridWidth &&
                                           m_generator->m_height == m_gridWidth &&
                                           m_generator->m_depth == m_gridDepth);
    if (sameSize && layer == m_lastLayer)
        return;
    if (m_generator) {
        m_generator->Release();
        delete m_generator;
        m_generator = nullptr;
    }
    if (layer) {
        m_generator = new VoxelGenerator();
        m_generator->Generate(static_cast<RenderContext&>(context), layer, m_gridWidth, m_gridWidth, m_gridDepth, 0.001f);
    }
    m_lastLayer = layer;
}

} // namespace Orvane::Fwd
