// The context's pipeline state: per-stage slot tables, input assembly, rasterizer and
// output-merger bindings, the hazard rules between shader views and outputs, and the device's
// pipeline objects (stand-ins for unbound slots, default samplers, GL state defaults).
//
// Setters only store (with references) and mark the GL side dirty; draws and dispatches
// (Draw.cpp) bring GL up to date.
#include "platform/gpu/Context.h"

#include "Core/System/Log.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/PipelineImpl.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/State.h"
#include "platform/gpu/View.h"
#include "platform/window/GLContext.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace Orvane::Gpu {

uint64_t NextObjectId()
{
    static std::atomic<uint64_t> next{1};
    return next++;
}

// ---- device pipeline objects -----------------------------------------------------------------

void Device::InitialisePipeline()
{
    m_objects = new DeviceObjects();
    DeviceObjects& o = *m_objects;
    glCreateVertexArrays(1, &o.emptyVao);

    // Rendering without attachments (unordered-access output only) takes its size from
    // the viewport; the default size is GL's largest.
    GLint maxWidth = 0;
    GLint maxHeight = 0;
    glGetIntegerv(GL_MAX_FRAMEBUFFER_WIDTH, &maxWidth);
    glGetIntegerv(GL_MAX_FRAMEBUFFER_HEIGHT, &maxHeight);
    glCreateFramebuffers(1, &o.emptyFramebuffer);
    glNamedFramebufferParameteri(o.emptyFramebuffer, GL_FRAMEBUFFER_DEFAULT_WIDTH, maxWidth);
    glNamedFramebufferParameteri(o.emptyFramebuffer, GL_FRAMEBUFFER_DEFAULT_HEIGHT, maxHeight);

    glCreateSamplers(1, &o.defaultSampler);
    ApplySamplerDesc(o.defaultSampler, SamplerDesc());
    SamplerDesc point;
    point.Filter = FILTER_MIN_MAG_MIP_POINT;
    glCreateSamplers(1, &o.pointSampler);
    ApplySamplerDesc(o.pointSampler, point);

    o.zeroUniformSize = std::max(m_limits.maxUniformBlockSize, 16);
    glCreateBuffers(1, &o.zeroUniformBuffer);
    glNamedBufferStorage(o.zeroUniformBuffer, o.zeroUniformSize, nullptr, 0);
    glClearNamedBufferData(o.zeroUniformBuffer, GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, nullptr);
    glCreateBuffers(1, &o.zeroStorageBuffer);
    glNamedBufferStorage(o.zeroStorageBuffer, 16, nullptr, 0);
    glClearNamedBufferData(o.zeroStorageBuffer, GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, nullptr);
    glCreateBuffers(1, &o.scratchStorageBuffer);
    glNamedBufferStorage(o.scratchStorageBuffer, 16, nullptr, 0);
    glClearNamedBufferData(o.scratchStorageBuffer, GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, nullptr);

    // The platform's conventions that GL leaves to state: sRGB targets encode, flat
    // attributes come from the first vertex, strips restart at the all-ones index, cube maps
    // filter across faces.
    glEnable(GL_FRAMEBUFFER_SRGB);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glEnable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glEnable(GL_MULTISAMPLE);
    // Compile and link failures are answered and logged by CreateShader and LinkProgram
    // with the shader's name; GL's own report of them is no GL error.
    glDebugMessageControl(GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
}

void Device::ReleasePipelineObjects()
{
    if (!m_objects)
        return;
    DeviceObjects& o = *m_objects;
    if (Platform::GLContext::Exists()) {
        for (auto& [key, program] : o.programs)
            if (program->name)
                glDeleteProgram(program->name);
        for (auto& [key, entry] : o.framebuffers)
            glDeleteFramebuffers(1, &entry.name);
        glDeleteVertexArrays(1, &o.emptyVao);
        glDeleteFramebuffers(1, &o.emptyFramebuffer);
        for (GLuint& framebuffer : o.emptyMultisampleFramebuffers)
            if (framebuffer)
                glDeleteFramebuffers(1, &framebuffer);
        glDeleteSamplers(1, &o.defaultSampler);
        glDeleteSamplers(1, &o.pointSampler);
        const GLuint buffers[] = {o.zeroUniformBuffer, o.zeroStorageBuffer, o.scratchStorageBuffer};
        glDeleteBuffers(3, buffers);
        for (auto& row : o.zeroTextures)
            for (GLuint& texture : row)
                if (texture)
                    glDeleteTextures(1, &texture);
    }
    delete m_objects;
    m_objects = nullptr;
}

// ---- references ---------------------------------------------------------------------------------

namespace {

template <typename T>
void Assign(T*& slot, T* value)
{
    if (slot == value)
        return;
    if (value)
        value->AddRef();
    T* old = slot;
    slot = value;
    if (old)
        old->Release();
}

const char* StageName(ShaderStage stage)
{
    return Fx::ShaderStageName(static_cast<Fx::ShaderStage>(stage));
}

bool CheckSlots(const char* op, ShaderStage stage, uint32_t start, uint32_t count, uint32_t slots)
{
    if (static_cast<uint32_t>(stage) >= SHADER_STAGE_COUNT) {
        ORV_LOG(1, kGpuModule) << op << ": stage " << static_cast<uint32_t>(stage) << " is not a shader stage";
        return false;
    }
    if (start > slots || count > slots - start) {
        ORV_LOG(1, kGpuModule) << op << ": " << StageName(stage) << " slots " << start << " + " << count
                               << " outside 0.." << slots - 1;
        return false;
    }
    return true;
}

// Whether a depth view, bound with its read-only flags, may be read by a shader view at the
// same time: a view of the depth plane needs depth read-only, one of the stencil plane
// stencil read-only.
bool DepthReadAllowed(const ViewImpl& depth, const ViewImpl& shaderView)
{
    if (shaderView.plane == ViewPlane::Stencil)
        return (depth.dsvFlags & DSV_READ_ONLY_STENCIL) != 0;
    return (depth.dsvFlags & DSV_READ_ONLY_DEPTH) != 0;
}

} // namespace

bool Context::CanBind(const char* operation) const
{
    if (!m_device)
        return false;
    if (!Platform::GLContext::IsOwnerThread()) {
        ORV_FAIL(kGpuModule) << operation << ": called outside the thread that owns the GL context";
        return false;
    }
    return true;
}

// ---- hazards ---------------------------------------------------------------------------------------

// A resource bound for output cannot be read through shader views at the same time: its
// shader views are unbound in every stage. A read-only depth view lets the planes it keeps
// read-only be sampled.
void Context::UnbindShaderViewsOf(const ViewImpl& output, bool readOnlyDepth, bool readOnlyStencil)
{
    PipelineState& p = *m_pipeline;
    for (StageSlots& stage : p.stages) {
        for (uint32_t slot = 0; slot < stage.srvEnd; ++slot) {
            ShaderResourceView* view = stage.srv[slot];
            if (!view || !ViewsOverlap(view->Impl(), output))
                continue;
            const ViewPlane plane = view->Impl().plane;
            if ((plane == ViewPlane::Depth && readOnlyDepth) || (plane == ViewPlane::Stencil && readOnlyStencil))
                continue;
            Assign(stage.srv[slot], static_cast<ShaderResourceView*>(nullptr));
        }
    }
}

bool Context::IsBoundForOutput(const ViewImpl& view) const
{
    const PipelineState& p = *m_pipeline;
    for (RenderTargetView* target : p.renderTargets)
        if (target && ViewsOverlap(target->Impl(), view))
            return true;
    if (p.depthTarget && ViewsOverlap(p.depthTarget->Impl(), view) && !DepthReadAllowed(p.depthTarget->Impl(), view))
        return true;
    for (UnorderedAccessView* uav : p.omUavs)
        if (uav && ViewsOverlap(uav->Impl(), view))
            return true;
    for (UnorderedAccessView* uav : p.csUavs)
        if (uav && ViewsOverlap(uav->Impl(), view))
            return true;
    return false;
}

// ---- shader stages ----------------------------------------------------------------------------------

void Context::SetShader(ShaderStage stage, Shader* shader)
{
    constexpr const char* op = "SetShader";
    if (!CanBind(op) || !CheckSlots(op, stage, 0, 0, 0))
        return;
    if (shader && shader->GetStage() != stage) {
        ORV_LOG(1, kGpuModule) << op << ": a " << StageName(shader->GetStage()) << " shader cannot be bound as "
                               << StageName(stage) << " shader";
        return;
    }
    PipelineState& p = *m_pipeline;
    StageSlots& slots = p.stages[static_cast<uint32_t>(stage)];
    if (slots.shader == shader)
        return;
    Assign(slots.shader, shader);
    if (stage == ShaderStage::Compute)
        p.computeDirty = true;
    else
        p.programDirty = true;
}

void Context::GetShader(ShaderStage stage, Shader** shader)
{
    if (!shader)
        return;
    *shader = static_cast<uint32_t>(stage) < SHADER_STAGE_COUNT ? m_pipeline->stages[static_cast<uint32_t>(stage)].shader
                                                                 : nullptr;
    if (*shader)
        (*shader)->AddRef();
}

void Context::SetShaderResources(ShaderStage stage, uint32_t startSlot, uint32_t count, ShaderResourceView* const* views)
{
    constexpr const char* op = "SetShaderResources";
    if (!CanBind(op) || !CheckSlots(op, stage, startSlot, count, SHADER_RESOURCE_SLOT_COUNT))
        return;
    StageSlots& slots = m_pipeline->stages[static_cast<uint32_t>(stage)];
    for (uint32_t i = 0; i < count; ++i) {
        ShaderResourceView* view = views ? views[i] : nullptr;
        // A view of a resource bound for output is not bound, as on the platform.
        if (view && IsBoundForOutput(view->Impl()))
            view = nullptr;
        Assign(slots.srv[startSlot + i], view);
    }
    slots.srvEnd = std::max(slots.srvEnd, startSlot + count);
    while (slots.srvEnd > 0 && !slots.srv[slots.srvEnd - 1])
        --slots.srvEnd;
}

void Context::GetShaderResources(ShaderStage stage, uint32_t startSlot, uint32_t count, ShaderResourceView** views)
{
    if (!views)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t slot = startSlot + i;
        views[i] = static_cast<uint32_t>(stage) < SHADER_STAGE_COUNT && slot < SHADER_RESOURCE_SLOT_COUNT
                       ? m_pipeline->stages[static_cast<uint32_t>(stage)].srv[slot]
                       : nullptr;
        if (views[i])
            views[i]->AddRef();
    }
}

void Context::SetSamplers(ShaderStage stage, uint32_t startSlot, uint32_t count, SamplerState* const* samplers)
{
    constexpr const char* op = "SetSamplers";
    if (!CanBind(op) || !CheckSlots(op, stage, startSlot, count, SAMPLER_SLOT_COUNT))
        return;
    StageSlots& slots = m_pipeline->stages[static_cast<uint32_t>(stage)];
    for (uint32_t i = 0; i < count; ++i)
        Assign(slots.samplers[startSlot + i], samplers ? samplers[i] : nullptr);
}

void Context::SetConstantBuffers(ShaderStage stage, uint32_t startSlot, uint32_t count, Buffer* const* buffers)
{
    constexpr const char* op = "SetConstantBuffers";
    if (!CanBind(op) || !CheckSlots(op, stage, startSlot, count, CONSTANT_BUFFER_SLOT_COUNT))
        return;
    StageSlots& slots = m_pipeline->stages[static_cast<uint32_t>(stage)];
    for (uint32_t i = 0; i < count; ++i) {
        Buffer* buffer = buffers ? buffers[i] : nullptr;
        if (buffer && !(buffer->GetBindFlags() & BIND_CONSTANT_BUFFER)) {
            ORV_LOG(1, kGpuModule) << op << ": " << StageName(stage) << " slot b" << startSlot + i
                                   << " given a buffer made without constant-buffer binding";
            buffer = nullptr;
        }
        Assign(slots.constantBuffers[startSlot + i], buffer);
    }
}

namespace {

// Sets the hidden counter of an append or counter view from its initial count.
void SetInitialCount(UnorderedAccessView* view, const uint32_t* counts, uint32_t index)
{
    if (!view || !counts || !view->Impl().counter || counts[index] == KEEP_UAV_COUNTER)
        return;
    glNamedBufferSubData(view->Impl().counter, 0, 4, &counts[index]);
}

} // namespace

void Context::CSSetUnorderedAccessViews(uint32_t startSlot, uint32_t count, UnorderedAccessView* const* views,
                                        const uint32_t* initialCounts)
{
    constexpr const char* op = "CSSetUnorderedAccessViews";
    if (!CanBind(op) || !CheckSlots(op, ShaderStage::Compute, startSlot, count, UNORDERED_ACCESS_SLOT_COUNT))
        return;
    PipelineState& p = *m_pipeline;
    for (uint32_t i = 0; i < count; ++i) {
        UnorderedAccessView* view = views ? views[i] : nullptr;
        if (view) {
            UnbindShaderViewsOf(view->Impl(), false, false);
            SetInitialCount(view, initialCounts, i);
        }
        Assign(p.csUavs[startSlot + i], view);
    }
}

// ---- input assembly --------------------------------------------------------------------------------

void Context::IASetInputLayout(InputLayout* layout)
{
    if (!CanBind("IASetInputLayout") || m_pipeline->inputLayout == layout)
        return;
    Assign(m_pipeline->inputLayout, layout);
    m_pipeline->vertexDirty = true;
}

void Context::IASetVertexBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers, const uint32_t* strides,
                                 const uint32_t* offsets)
{
    constexpr const char* op = "IASetVertexBuffers";
    if (!CanBind(op))
        return;
    if (startSlot > VERTEX_INPUT_SLOT_COUNT || count > VERTEX_INPUT_SLOT_COUNT - startSlot) {
        ORV_LOG(1, kGpuModule) << op << ": slots " << startSlot << " + " << count << " outside 0.."
                               << VERTEX_INPUT_SLOT_COUNT - 1;
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        VertexBufferSlot& slot = m_pipeline->vertexBuffers[startSlot + i];
        Buffer* buffer = buffers ? buffers[i] : nullptr;
        if (buffer && !(buffer->GetBindFlags() & BIND_VERTEX_BUFFER)) {
            ORV_LOG(1, kGpuModule) << op << ": slot " << startSlot + i
                                   << " given a buffer made without vertex-buffer binding";
            buffer = nullptr;
        }
        Assign(slot.buffer, buffer);
        slot.stride = strides ? strides[i] : 0;
        slot.offset = offsets ? offsets[i] : 0;
    }
    m_pipeline->vertexDirty = true;
}

void Context::IASetIndexBuffer(Buffer* buffer, uint32_t format, uint32_t offset)
{
    constexpr const char* op = "IASetIndexBuffer";
    if (!CanBind(op))
        return;
    if (buffer && format != FORMAT_R16_UINT && format != FORMAT_R32_UINT) {
        ORV_LOG(1, kGpuModule) << op << ": Format " << format << " (" << GetFormatName(format)
                               << ") is not an index format";
        return;
    }
    if (buffer && !(buffer->GetBindFlags() & BIND_INDEX_BUFFER)) {
        ORV_LOG(1, kGpuModule) << op << ": a buffer made without index-buffer binding";
        return;
    }
    Assign(m_pipeline->indexBuffer, buffer);
    m_pipeline->indexFormat = format;
    m_pipeline->indexOffset = offset;
    m_pipeline->vertexDirty = true;
}

void Context::IASetPrimitiveTopology(uint32_t topology)
{
    m_pipeline->topology = topology;
}

uint32_t Context::IAGetPrimitiveTopology() const
{
    return m_pipeline->topology;
}

// ---- rasterizer ---------------------------------------------------------------------------------------

void Context::RSSetState(RasterizerState* state)
{
    if (!CanBind("RSSetState") || m_pipeline->rasterizer == state)
        return;
    Assign(m_pipeline->rasterizer, state);
    m_pipeline->rasterDirty = true;
}

void Context::RSSetViewports(uint32_t count, const Viewport* viewports)
{
    constexpr const char* op = "RSSetViewports";
    if (!CanBind(op))
        return;
    if (count > VIEWPORT_COUNT || (count && !viewports)) {
        ORV_LOG(1, kGpuModule) << op << ": " << count << " viewports (at most " << VIEWPORT_COUNT << ")";
        return;
    }
    std::copy(viewports, viewports + count, m_pipeline->viewports);
    m_pipeline->viewportCount = count;
    m_pipeline->viewportDirty = true;
}

void Context::RSSetScissorRects(uint32_t count, const Rect* rects)
{
    constexpr const char* op = "RSSetScissorRects";
    if (!CanBind(op))
        return;
    if (count > VIEWPORT_COUNT || (count && !rects)) {
        ORV_LOG(1, kGpuModule) << op << ": " << count << " rectangles (at most " << VIEWPORT_COUNT << ")";
        return;
    }
    std::copy(rects, rects + count, m_pipeline->scissors);
    m_pipeline->scissorCount = count;
    m_pipeline->scissorDirty = true;
}

void Context::RSGetViewports(uint32_t* count, Viewport* viewports) const
{
    if (!count)
        return;
    if (!viewports) {
        *count = m_pipeline->viewportCount;
        return;
    }
    const uint32_t n = std::min(*count, m_pipeline->viewportCount);
    std::copy(m_pipeline->viewports, m_pipeline->viewports + n, viewports);
    *count = n;
}

// ---- output merger ---------------------------------------------------------------------------------------

void Context::SetOutputUavs(uint32_t startSlot, uint32_t count, UnorderedAccessView* const* uavs,
                            const uint32_t* initialCounts)
{
    PipelineState& p = *m_pipeline;
    for (uint32_t slot = 0; slot < UNORDERED_ACCESS_SLOT_COUNT; ++slot) {
        UnorderedAccessView* view = nullptr;
        if (slot >= startSlot && slot - startSlot < count && uavs)
            view = uavs[slot - startSlot];
        if (view) {
            UnbindShaderViewsOf(view->Impl(), false, false);
            SetInitialCount(view, initialCounts, slot - startSlot);
        }
        Assign(p.omUavs[slot], view);
    }
}

void Context::OMSetRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depth)
{
    OMSetRenderTargetsAndUnorderedAccessViews(count, views, depth, 0, KEEP_UNORDERED_ACCESS_VIEWS, nullptr, nullptr);
}

void Context::OMSetRenderTargetsAndUnorderedAccessViews(uint32_t count, RenderTargetView* const* views,
                                                        DepthStencilView* depth, uint32_t uavStartSlot,
                                                        uint32_t uavCount, UnorderedAccessView* const* uavs,
                                                        const uint32_t* initialCounts)
{
    constexpr const char* op = "OMSetRenderTargets";
    if (!CanBind(op))
        return;
    PipelineState& p = *m_pipeline;
    if (count != KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL && count > SIMULTANEOUS_RENDER_TARGET_COUNT) {
        ORV_LOG(1, kGpuModule) << op << ": " << count << " render targets (at most "
                               << SIMULTANEOUS_RENDER_TARGET_COUNT << ")";
        return;
    }
    if (uavCount != KEEP_UNORDERED_ACCESS_VIEWS &&
        (uavStartSlot > UNORDERED_ACCESS_SLOT_COUNT || uavCount > UNORDERED_ACCESS_SLOT_COUNT - uavStartSlot)) {
        ORV_LOG(1, kGpuModule) << op << ": unordered-access slots " << uavStartSlot << " + " << uavCount
                               << " outside 0.." << UNORDERED_ACCESS_SLOT_COUNT - 1;
        return;
    }
    if (count != KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL) {
        for (uint32_t i = 0; i < SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
            RenderTargetView* view = i < count && views ? views[i] : nullptr;
            if (view)
                UnbindShaderViewsOf(view->Impl(), false, false);
            if (p.renderTargets[i] != view) {
                Assign(p.renderTargets[i], view);
                p.framebufferDirty = true;
            }
        }
        if (depth) {
            const uint32_t flags = depth->Impl().dsvFlags;
            UnbindShaderViewsOf(depth->Impl(), (flags & DSV_READ_ONLY_DEPTH) != 0, (flags & DSV_READ_ONLY_STENCIL) != 0);
        }
        if (p.depthTarget != depth) {
            Assign(p.depthTarget, depth);
            p.framebufferDirty = true;
            p.depthDirty = true;
        }
    }
    if (uavCount != KEEP_UNORDERED_ACCESS_VIEWS)
        SetOutputUavs(uavStartSlot, uavCount, uavs, initialCounts);
}

void Context::OMGetRenderTargets(uint32_t count, RenderTargetView** views, DepthStencilView** depth)
{
    for (uint32_t i = 0; views && i < count; ++i) {
        views[i] = i < SIMULTANEOUS_RENDER_TARGET_COUNT ? m_pipeline->renderTargets[i] : nullptr;
        if (views[i])
            views[i]->AddRef();
    }
    if (depth) {
        *depth = m_pipeline->depthTarget;
        if (*depth)
            (*depth)->AddRef();
    }
}

void Context::OMSetBlendState(BlendState* state, const float factor[4], uint32_t sampleMask)
{
    if (!CanBind("OMSetBlendState"))
        return;
    PipelineState& p = *m_pipeline;
    Assign(p.blend, state);
    for (int i = 0; i < 4; ++i)
        p.blendFactor[i] = factor ? factor[i] : 1.0f;
    p.sampleMask = sampleMask;
    p.blendDirty = true;
}

void Context::OMSetDepthStencilState(DepthStencilState* state, uint32_t stencilRef)
{
    if (!CanBind("OMSetDepthStencilState"))
        return;
    Assign(m_pipeline->depthStencil, state);
    m_pipeline->stencilRef = stencilRef;
    m_pipeline->depthDirty = true;
}

// ---- reset ------------------------------------------------------------------------------------------------

void Context::ReleasePipeline()
{
    PipelineState& p = *m_pipeline;
    for (StageSlots& stage : p.stages) {
        Assign(stage.shader, static_cast<Shader*>(nullptr));
        for (uint32_t i = 0; i < stage.srvEnd; ++i)
            Assign(stage.srv[i], static_cast<ShaderResourceView*>(nullptr));
        stage.srvEnd = 0;
        for (SamplerState*& sampler : stage.samplers)
            Assign(sampler, static_cast<SamplerState*>(nullptr));
        for (Buffer*& buffer : stage.constantBuffers)
            Assign(buffer, static_cast<Buffer*>(nullptr));
    }
    for (UnorderedAccessView*& view : p.csUavs)
        Assign(view, static_cast<UnorderedAccessView*>(nullptr));
    for (UnorderedAccessView*& view : p.omUavs)
        Assign(view, static_cast<UnorderedAccessView*>(nullptr));
    Assign(p.inputLayout, static_cast<InputLayout*>(nullptr));
    for (VertexBufferSlot& slot : p.vertexBuffers) {
        Assign(slot.buffer, static_cast<Buffer*>(nullptr));
        slot.stride = 0;
        slot.offset = 0;
    }
    Assign(p.indexBuffer, static_cast<Buffer*>(nullptr));
    p.indexFormat = 0;
    p.indexOffset = 0;
    p.topology = PRIMITIVE_TOPOLOGY_UNDEFINED;
    Assign(p.rasterizer, static_cast<RasterizerState*>(nullptr));
    p.viewportCount = 0;
    p.scissorCount = 0;
    Assign(p.blend, static_cast<BlendState*>(nullptr));
    std::fill(std::begin(p.blendFactor), std::end(p.blendFactor), 1.0f);
    p.sampleMask = 0xFFFFFFFFu;
    Assign(p.depthStencil, static_cast<DepthStencilState*>(nullptr));
    p.stencilRef = 0;
    for (RenderTargetView*& view : p.renderTargets)
        Assign(view, static_cast<RenderTargetView*>(nullptr));
    Assign(p.depthTarget, static_cast<DepthStencilView*>(nullptr));
    p.emptyTargetSamples = 1;

    p.program = nullptr;
    p.computeProgram = nullptr;
    p.programDirty = p.computeDirty = p.framebufferDirty = p.rasterDirty = p.depthDirty = true;
    p.blendDirty = p.viewportDirty = p.scissorDirty = p.vertexDirty = true;
}

void Context::ClearState()
{
    if (!m_device || !Platform::GLContext::IsOwnerThread())
        return;
    ReleasePipeline();
}

void Context::OMSetEmptyTargetSampleCount(uint32_t samples)
{
    if (!CanBind("OMSetEmptyTargetSampleCount"))
        return;
    // Powers of two only, within what the device rasterises without attachments.
    const uint32_t limit = static_cast<uint32_t>(std::max(m_device->GetLimits().maxEmptyTargetSamples, 1));
    uint32_t count = 1;
    while (count * 2 <= samples && count * 2 <= limit && count < 64)
        count *= 2;
    if (m_pipeline->emptyTargetSamples == count)
        return;
    m_pipeline->emptyTargetSamples = count;
    m_pipeline->framebufferDirty = true;
}

uint32_t Context::OMGetEmptyTargetSampleCount() const
{
    return m_pipeline->emptyTargetSamples;
}

void Context::InvalidateFramebufferBinding()
{
    m_pipeline->boundFramebuffer = kNoBinding;
}

} // namespace Orvane::Gpu
