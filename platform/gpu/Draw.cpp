// Draws and dispatches: each brings the dirty parts of GL up to date with the context's
// state, binds what its program's plan names from the per-stage slot tables (stand-ins that
// read zeros where a slot is empty), issues the call, and after a program with
// unordered-access bindings issues a full memory barrier, since GL does not order shader
// writes with later commands.
#include "platform/gpu/Context.h"

#include "Core/System/Log.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/DrawObserver.h"
#include "platform/gpu/PipelineImpl.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/State.h"
#include "platform/gpu/View.h"

#include <algorithm>

namespace Orvane::Gpu {

namespace {

const RasterizerDesc kDefaultRasterizer;
const DepthStencilDesc kDefaultDepthStencil;
const BlendDesc kDefaultBlend;

// Ids of the stand-ins in the texture-unit cache: far above any object id.
constexpr uint64_t kStandInId = 1ull << 62;
constexpr uint64_t kPointSamplerId = kStandInId - 1;
constexpr uint64_t kDefaultSamplerId = kStandInId - 2;

// GL_POINTS is 0: a topology GL cannot draw maps to this instead.
constexpr GLenum kNoMode = 0xFFFFFFFFu;

GLenum ToGLMode(uint32_t topology)
{
    switch (topology) {
    case PRIMITIVE_TOPOLOGY_POINTLIST: return GL_POINTS;
    case PRIMITIVE_TOPOLOGY_LINELIST: return GL_LINES;
    case PRIMITIVE_TOPOLOGY_LINESTRIP: return GL_LINE_STRIP;
    case PRIMITIVE_TOPOLOGY_TRIANGLELIST: return GL_TRIANGLES;
    case PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case PRIMITIVE_TOPOLOGY_LINELIST_ADJ: return GL_LINES_ADJACENCY;
    case PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ: return GL_LINE_STRIP_ADJACENCY;
    case PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ: return GL_TRIANGLES_ADJACENCY;
    case PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ: return GL_TRIANGLE_STRIP_ADJACENCY;
    default: return PatchControlPoints(topology) ? GL_PATCHES : kNoMode;
    }
}

// The primitive a geometry stage takes for a draw mode.
GLenum GeometryInputOf(GLenum mode)
{
    switch (mode) {
    case GL_POINTS: return GL_POINTS;
    case GL_LINES:
    case GL_LINE_STRIP: return GL_LINES;
    case GL_LINES_ADJACENCY:
    case GL_LINE_STRIP_ADJACENCY: return GL_LINES_ADJACENCY;
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP: return GL_TRIANGLES;
    case GL_TRIANGLES_ADJACENCY:
    case GL_TRIANGLE_STRIP_ADJACENCY: return GL_TRIANGLES_ADJACENCY;
    default: return kNoMode;
    }
}

GLenum ToGLBlend(uint32_t factor)
{
    switch (factor) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRC_COLOR: return GL_SRC_COLOR;
    case BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DEST_ALPHA: return GL_DST_ALPHA;
    case BLEND_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DEST_COLOR: return GL_DST_COLOR;
    case BLEND_INV_DEST_COLOR: return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRC_ALPHA_SAT: return GL_SRC_ALPHA_SATURATE;
    case BLEND_BLEND_FACTOR: return GL_CONSTANT_COLOR;
    case BLEND_INV_BLEND_FACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    case BLEND_SRC1_COLOR: return GL_SRC1_COLOR;
    case BLEND_INV_SRC1_COLOR: return GL_ONE_MINUS_SRC1_COLOR;
    case BLEND_SRC1_ALPHA: return GL_SRC1_ALPHA;
    case BLEND_INV_SRC1_ALPHA: return GL_ONE_MINUS_SRC1_ALPHA;
    default: return GL_ONE;
    }
}

GLenum ToGLBlendOp(uint32_t op)
{
    switch (op) {
    case BLEND_OP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case BLEND_OP_REV_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case BLEND_OP_MIN: return GL_MIN;
    case BLEND_OP_MAX: return GL_MAX;
    case BLEND_OP_ADD:
    default: return GL_FUNC_ADD;
    }
}

GLenum ToGLStencilOp(uint32_t op)
{
    switch (op) {
    case STENCIL_OP_ZERO: return GL_ZERO;
    case STENCIL_OP_REPLACE: return GL_REPLACE;
    case STENCIL_OP_INCR_SAT: return GL_INCR;
    case STENCIL_OP_DECR_SAT: return GL_DECR;
    case STENCIL_OP_INVERT: return GL_INVERT;
    case STENCIL_OP_INCR: return GL_INCR_WRAP;
    case STENCIL_OP_DECR: return GL_DECR_WRAP;
    case STENCIL_OP_KEEP:
    default: return GL_KEEP;
    }
}

void SetEnabled(GLenum capability, bool enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

// GL target of a stand-in texture per shader resource dimension (Fx::ResourceDimension).
GLenum StandInTarget(uint32_t dimension)
{
    switch (static_cast<Fx::ResourceDimension>(dimension)) {
    case Fx::ResourceDimension::Buffer: return GL_TEXTURE_BUFFER;
    case Fx::ResourceDimension::Texture1D: return GL_TEXTURE_1D;
    case Fx::ResourceDimension::Texture1DArray: return GL_TEXTURE_1D_ARRAY;
    case Fx::ResourceDimension::Texture2DArray: return GL_TEXTURE_2D_ARRAY;
    case Fx::ResourceDimension::Texture2DMS: return GL_TEXTURE_2D_MULTISAMPLE;
    case Fx::ResourceDimension::Texture2DMSArray: return GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
    case Fx::ResourceDimension::Texture3D: return GL_TEXTURE_3D;
    case Fx::ResourceDimension::TextureCube: return GL_TEXTURE_CUBE_MAP;
    case Fx::ResourceDimension::TextureCubeArray: return GL_TEXTURE_CUBE_MAP_ARRAY;
    case Fx::ResourceDimension::Texture2D:
    case Fx::ResourceDimension::Unknown:
    default: return GL_TEXTURE_2D;
    }
}

// A texture of one zero texel (every channel 0, alpha included) that an empty slot of the
// dimension and component type reads; made on first use.
GLuint StandInTexture(DeviceObjects& o, uint32_t dimension, uint32_t returnType)
{
    dimension = std::min(dimension, 10u);
    returnType = std::min(returnType, 3u);
    GLuint& texture = o.zeroTextures[dimension][returnType];
    if (texture)
        return texture;
    const bool uintType = returnType == static_cast<uint32_t>(Fx::ComponentType::UInt32);
    const bool sintType = returnType == static_cast<uint32_t>(Fx::ComponentType::SInt32);
    const GLenum internalFormat = uintType ? GL_RGBA32UI : sintType ? GL_RGBA32I : GL_RGBA32F;
    const GLenum target = StandInTarget(dimension);
    glCreateTextures(target, 1, &texture);
    switch (target) {
    case GL_TEXTURE_BUFFER:
        glTextureBuffer(texture, internalFormat, o.zeroStorageBuffer);
        return texture;
    case GL_TEXTURE_1D:
        glTextureStorage1D(texture, 1, internalFormat, 1);
        break;
    case GL_TEXTURE_1D_ARRAY:
    case GL_TEXTURE_2D:
        glTextureStorage2D(texture, 1, internalFormat, 1, 1);
        break;
    case GL_TEXTURE_2D_ARRAY:
    case GL_TEXTURE_3D:
        glTextureStorage3D(texture, 1, internalFormat, 1, 1, 1);
        break;
    case GL_TEXTURE_CUBE_MAP:
        glTextureStorage2D(texture, 1, internalFormat, 1, 1);
        break;
    case GL_TEXTURE_CUBE_MAP_ARRAY:
        glTextureStorage3D(texture, 1, internalFormat, 1, 1, 6);
        break;
    case GL_TEXTURE_2D_MULTISAMPLE:
        glTextureStorage2DMultisample(texture, 1, internalFormat, 1, 1, GL_TRUE);
        break;
    case GL_TEXTURE_2D_MULTISAMPLE_ARRAY:
        glTextureStorage3DMultisample(texture, 1, internalFormat, 1, 1, 1, GL_TRUE);
        break;
    default:
        break;
    }
    if (target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY) {
        // Multisampled storage is cleared through a framebuffer.
        GLuint framebuffer = 0;
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
        const GLuint zeros[4] = {0, 0, 0, 0};
        const GLfloat fzeros[4] = {0, 0, 0, 0};
        if (uintType)
            glClearNamedFramebufferuiv(framebuffer, GL_COLOR, 0, zeros);
        else if (sintType)
            glClearNamedFramebufferiv(framebuffer, GL_COLOR, 0, reinterpret_cast<const GLint*>(zeros));
        else
            glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, fzeros);
        glDeleteFramebuffers(1, &framebuffer);
    } else {
        const GLenum format = uintType || sintType ? GL_RGBA_INTEGER : GL_RGBA;
        glClearTexImage(texture, 0, format, uintType ? GL_UNSIGNED_INT : sintType ? GL_INT : GL_FLOAT, nullptr);
    }
    return texture;
}

// Whether a shader view can stand where a program reads a resource of this dimension.
bool DimensionMatches(const ViewImpl& view, uint32_t dimension)
{
    const uint32_t own = view.dimension == SRV_DIMENSION_BUFFEREX ? SRV_DIMENSION_BUFFER : view.dimension;
    if (own == SRV_DIMENSION_BUFFER)
        return dimension == static_cast<uint32_t>(Fx::ResourceDimension::Buffer) && view.bufferTexture != 0;
    return own == dimension;
}

// Several devices may share the process's GL context (each with its own immediate context):
// the context that touches GL after another one cannot trust its caches of GL bindings.
void ClaimGL(Context& context)
{
    static const void* owner = nullptr;
    PipelineState& p = context.Pipeline();
    if (owner == &p)
        return;
    owner = &p;
    p.boundFramebuffer = kNoBinding;
    p.boundProgram = kNoBinding;
    p.boundVao = kNoBinding;
    p.patchVertices = 0;
    std::fill(std::begin(p.unitTextureIds), std::end(p.unitTextureIds), 0);
    std::fill(std::begin(p.unitSamplerIds), std::end(p.unitSamplerIds), 0);
    p.framebufferDirty = p.rasterDirty = p.depthDirty = p.blendDirty = true;
    p.viewportDirty = p.scissorDirty = p.vertexDirty = true;
    ContextState& state = context.State();
    state.boundPackBuffer = kNoBinding;
    state.boundUnpackBuffer = kNoBinding;
    state.unpackRowLength = -1;
    state.unpackImageHeight = -1;
}

} // namespace

// ---- GL state --------------------------------------------------------------------------------------

void Context::ApplyFramebuffer()
{
    PipelineState& p = *m_pipeline;
    GLuint framebuffer = m_device->Objects().emptyFramebuffer;
    p.framebufferComplete = true;
    bool any = p.depthTarget != nullptr;
    for (RenderTargetView* view : p.renderTargets)
        any = any || view;
    if (any) {
        const FramebufferEntry& entry =
            FindFramebuffer(*m_device, p.renderTargets, SIMULTANEOUS_RENDER_TARGET_COUNT, p.depthTarget);
        framebuffer = entry.name;
        p.framebufferComplete = entry.complete;
    } else if (p.emptyTargetSamples > 1) {
        uint32_t index = 0;
        while ((2u << index) < p.emptyTargetSamples)
            ++index;
        GLuint& multisample = m_device->Objects().emptyMultisampleFramebuffers[index];
        if (!multisample) {
            GLint maxWidth = 0;
            GLint maxHeight = 0;
            glGetIntegerv(GL_MAX_FRAMEBUFFER_WIDTH, &maxWidth);
            glGetIntegerv(GL_MAX_FRAMEBUFFER_HEIGHT, &maxHeight);
            glCreateFramebuffers(1, &multisample);
            glNamedFramebufferParameteri(multisample, GL_FRAMEBUFFER_DEFAULT_WIDTH, maxWidth);
            glNamedFramebufferParameteri(multisample, GL_FRAMEBUFFER_DEFAULT_HEIGHT, maxHeight);
            glNamedFramebufferParameteri(multisample, GL_FRAMEBUFFER_DEFAULT_SAMPLES,
                                         static_cast<GLint>(p.emptyTargetSamples));
        }
        framebuffer = multisample;
    }
    if (p.boundFramebuffer != framebuffer) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        p.boundFramebuffer = framebuffer;
    }
    p.framebufferDirty = false;
}

void Context::ApplyRasterizer()
{
    PipelineState& p = *m_pipeline;
    const RasterizerDesc& d = p.rasterizer ? p.rasterizer->Desc() : kDefaultRasterizer;
    glPolygonMode(GL_FRONT_AND_BACK, d.FillMode == FILL_WIREFRAME ? GL_LINE : GL_FILL);
    SetEnabled(GL_CULL_FACE, d.CullMode != CULL_NONE);
    glCullFace(d.CullMode == CULL_FRONT ? GL_FRONT : GL_BACK);
    // With the upper-left clip origin GL measures winding in the platform's orientation.
    glFrontFace(d.FrontCounterClockwise ? GL_CCW : GL_CW);
    SetEnabled(GL_DEPTH_CLAMP, !d.DepthClipEnable);
    SetEnabled(GL_SCISSOR_TEST, d.ScissorEnable);
    const bool bias = d.DepthBias != 0 || d.SlopeScaledDepthBias != 0.0f;
    SetEnabled(GL_POLYGON_OFFSET_FILL, bias);
    SetEnabled(GL_POLYGON_OFFSET_LINE, bias);
    SetEnabled(GL_POLYGON_OFFSET_POINT, bias);
    if (bias) {
        static const bool hasClamp = epoxy_has_gl_extension("GL_ARB_polygon_offset_clamp");
        if (hasClamp)
            glPolygonOffsetClamp(d.SlopeScaledDepthBias, static_cast<float>(d.DepthBias), d.DepthBiasClamp);
        else
            glPolygonOffset(d.SlopeScaledDepthBias, static_cast<float>(d.DepthBias));
    }
    p.rasterDirty = false;
}

void Context::ApplyDepthStencil()
{
    PipelineState& p = *m_pipeline;
    const DepthStencilDesc& d = p.depthStencil ? p.depthStencil->Desc() : kDefaultDepthStencil;
    const uint32_t dsvFlags = p.depthTarget ? p.depthTarget->Impl().dsvFlags : 0;
    SetEnabled(GL_DEPTH_TEST, d.DepthEnable);
    glDepthFunc(ToGLCompare(d.DepthFunc));
    glDepthMask(d.DepthEnable && d.DepthWriteMask == DEPTH_WRITE_MASK_ALL && !(dsvFlags & DSV_READ_ONLY_DEPTH));
    SetEnabled(GL_STENCIL_TEST, d.StencilEnable);
    const GLint ref = static_cast<GLint>(p.stencilRef & 0xFF);
    glStencilFuncSeparate(GL_FRONT, ToGLCompare(d.FrontFace.StencilFunc), ref, d.StencilReadMask);
    glStencilFuncSeparate(GL_BACK, ToGLCompare(d.BackFace.StencilFunc), ref, d.StencilReadMask);
    glStencilOpSeparate(GL_FRONT, ToGLStencilOp(d.FrontFace.StencilFailOp), ToGLStencilOp(d.FrontFace.StencilDepthFailOp),
                        ToGLStencilOp(d.FrontFace.StencilPassOp));
    glStencilOpSeparate(GL_BACK, ToGLStencilOp(d.BackFace.StencilFailOp), ToGLStencilOp(d.BackFace.StencilDepthFailOp),
                        ToGLStencilOp(d.BackFace.StencilPassOp));
    glStencilMask((dsvFlags & DSV_READ_ONLY_STENCIL) ? 0u : d.StencilWriteMask);
    p.depthDirty = false;
}

void Context::ApplyBlend()
{
    PipelineState& p = *m_pipeline;
    const BlendDesc& d = p.blend ? p.blend->Desc() : kDefaultBlend;
    for (GLuint i = 0; i < SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
        const RenderTargetBlendDesc& rt = d.IndependentBlendEnable ? d.RenderTarget[i] : d.RenderTarget[0];
        if (rt.BlendEnable) {
            glEnablei(GL_BLEND, i);
            glBlendFuncSeparatei(i, ToGLBlend(rt.SrcBlend), ToGLBlend(rt.DestBlend), ToGLBlend(rt.SrcBlendAlpha),
                                 ToGLBlend(rt.DestBlendAlpha));
            glBlendEquationSeparatei(i, ToGLBlendOp(rt.BlendOp), ToGLBlendOp(rt.BlendOpAlpha));
        } else {
            glDisablei(GL_BLEND, i);
        }
        const uint8_t m = rt.RenderTargetWriteMask;
        glColorMaski(i, (m & COLOR_WRITE_ENABLE_RED) != 0, (m & COLOR_WRITE_ENABLE_GREEN) != 0,
                     (m & COLOR_WRITE_ENABLE_BLUE) != 0, (m & COLOR_WRITE_ENABLE_ALPHA) != 0);
    }
    glBlendColor(p.blendFactor[0], p.blendFactor[1], p.blendFactor[2], p.blendFactor[3]);
    SetEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE, d.AlphaToCoverageEnable);
    SetEnabled(GL_SAMPLE_MASK, p.sampleMask != 0xFFFFFFFFu);
    glSampleMaski(0, p.sampleMask);
    p.blendDirty = false;
}

void Context::ApplyViewports()
{
    PipelineState& p = *m_pipeline;
    if (p.viewportDirty) {
        // No viewport draws nothing, as on the platform.
        const uint32_t n = std::max(p.viewportCount, 1u);
        GLfloat rects[VIEWPORT_COUNT * 4] = {};
        GLdouble depths[VIEWPORT_COUNT * 2] = {};
        for (uint32_t i = 0; i < p.viewportCount; ++i) {
            const Viewport& v = p.viewports[i];
            rects[i * 4 + 0] = v.TopLeftX;
            rects[i * 4 + 1] = v.TopLeftY;
            rects[i * 4 + 2] = std::max(v.Width, 0.0f);
            rects[i * 4 + 3] = std::max(v.Height, 0.0f);
            depths[i * 2 + 0] = v.MinDepth;
            depths[i * 2 + 1] = v.MaxDepth;
        }
        if (p.viewportCount == 0)
            depths[1] = 1.0;
        glViewportArrayv(0, static_cast<GLsizei>(n), rects);
        glDepthRangeArrayv(0, static_cast<GLsizei>(n), depths);
        p.viewportDirty = false;
    }
    if (p.scissorDirty) {
        const uint32_t n = std::max(p.scissorCount, 1u);
        GLint rects[VIEWPORT_COUNT * 4] = {};
        for (uint32_t i = 0; i < p.scissorCount; ++i) {
            const Rect& r = p.scissors[i];
            rects[i * 4 + 0] = r.left;
            rects[i * 4 + 1] = r.top;
            rects[i * 4 + 2] = std::max(r.right - r.left, 0);
            rects[i * 4 + 3] = std::max(r.bottom - r.top, 0);
        }
        glScissorArrayv(0, static_cast<GLsizei>(n), rects);
        p.scissorDirty = false;
    }
}

void Context::ApplyVertexInput()
{
    PipelineState& p = *m_pipeline;
    DeviceObjects& o = m_device->Objects();
    const GLuint vao = p.inputLayout ? p.inputLayout->Impl().vao : o.emptyVao;
    if (p.boundVao != vao) {
        glBindVertexArray(vao);
        p.boundVao = vao;
    }
    if (p.inputLayout) {
        uint32_t mask = p.inputLayout->Impl().slotMask;
        for (uint32_t slot = 0; mask; ++slot, mask >>= 1) {
            if (!(mask & 1))
                continue;
            const VertexBufferSlot& vb = p.vertexBuffers[slot];
            if (vb.buffer && vb.buffer->GetGLName())
                glVertexArrayVertexBuffer(vao, slot, vb.buffer->GetGLName(), vb.offset, static_cast<GLsizei>(vb.stride));
            else // An empty slot reads zeros.
                glVertexArrayVertexBuffer(vao, slot, o.zeroUniformBuffer, 0, 0);
        }
    }
    glVertexArrayElementBuffer(vao, p.indexBuffer ? p.indexBuffer->GetGLName() : 0);
    p.vertexDirty = false;
}

// ---- bindings ------------------------------------------------------------------------------------------

void Context::BindResources(const Program& program)
{
    PipelineState& p = *m_pipeline;
    DeviceObjects& o = m_device->Objects();

    for (const ProgramBlock& b : program.blocks) {
        const Buffer* buffer = p.stages[b.stage].constantBuffers[b.slot];
        if (buffer && buffer->GetGLName())
            glBindBufferRange(GL_UNIFORM_BUFFER, b.binding, buffer->GetGLName(), 0, buffer->Desc().ByteWidth);
        else
            glBindBufferRange(GL_UNIFORM_BUFFER, b.binding, o.zeroUniformBuffer, 0, o.zeroUniformSize);
    }

    for (const ProgramTexture& t : program.textures) {
        const StageSlots& stage = p.stages[t.stage];
        const ShaderResourceView* view = stage.srv[t.slot];
        uint64_t id;
        GLuint texture;
        bool point = t.sampler < 0;
        if (view && DimensionMatches(view->Impl(), t.dimension)) {
            const ViewImpl& v = view->Impl();
            id = v.id;
            texture = v.bufferTexture ? v.bufferTexture : v.texture;
            point = point || v.integer;
        } else {
            id = kStandInId + t.dimension * 4u + t.returnType;
            texture = StandInTexture(o, t.dimension, t.returnType);
            point = true;
        }
        if (p.unitTextureIds[t.unit] != id) {
            glBindTextureUnit(t.unit, texture);
            p.unitTextureIds[t.unit] = id;
        }
        // Integer and Load-only textures take point sampling (GL leaves filtered integer
        // textures incomplete); every other unit has a sampler, the default one when the
        // slot is empty.
        uint64_t samplerId = kPointSamplerId;
        GLuint sampler = o.pointSampler;
        if (!point) {
            const SamplerState* state = stage.samplers[t.sampler];
            samplerId = state ? state->GetId() : kDefaultSamplerId;
            sampler = state ? state->GetGLName() : o.defaultSampler;
        }
        if (p.unitSamplerIds[t.unit] != samplerId) {
            glBindSampler(t.unit, sampler);
            p.unitSamplerIds[t.unit] = samplerId;
        }
    }

    for (const ProgramStorage& s : program.storage) {
        const ViewImpl* view = nullptr;
        if (s.uav) {
            const UnorderedAccessView* uav =
                s.stage == static_cast<uint8_t>(ShaderStage::Compute) ? p.csUavs[s.slot] : p.omUavs[s.slot];
            view = uav ? &uav->Impl() : nullptr;
        } else {
            const ShaderResourceView* srv = p.stages[s.stage].srv[s.slot];
            view = srv ? &srv->Impl() : nullptr;
        }
        if (view && view->IsBuffer() && !view->bufferTexture) {
            glBindBufferRange(GL_SHADER_STORAGE_BUFFER, s.binding, view->buffer, view->offset, view->size);
        } else if (s.uav) {
            glBindBufferRange(GL_SHADER_STORAGE_BUFFER, s.binding, o.scratchStorageBuffer, 0, 16);
            p.scratchDirty = true;
        } else {
            glBindBufferRange(GL_SHADER_STORAGE_BUFFER, s.binding, o.zeroStorageBuffer, 0, 16);
        }
        if (s.counterBinding >= 0) {
            const auto counterBinding = static_cast<GLuint>(s.counterBinding);
            if (view && view->counter) {
                glBindBufferRange(GL_SHADER_STORAGE_BUFFER, counterBinding, view->counter, 0, 4);
            } else {
                glBindBufferRange(GL_SHADER_STORAGE_BUFFER, counterBinding, o.scratchStorageBuffer, 0, 16);
                p.scratchDirty = true;
            }
        }
    }

    for (const ProgramImage& im : program.images) {
        const UnorderedAccessView* uav =
            im.stage == static_cast<uint8_t>(ShaderStage::Compute) ? p.csUavs[im.slot] : p.omUavs[im.slot];
        const ViewImpl* view = uav ? &uav->Impl() : nullptr;
        const GLenum access = im.readable ? GL_READ_WRITE : GL_WRITE_ONLY;
        if (view && (view->bufferTexture || view->texture)) {
            const GLenum format = im.declaredFormat ? im.declaredFormat : view->internalFormat;
            if (view->bufferTexture)
                glBindImageTexture(im.unit, view->bufferTexture, 0, GL_FALSE, 0, access, format);
            else
                glBindImageTexture(im.unit, view->texture, 0, view->layered ? GL_TRUE : GL_FALSE, 0, access, format);
        } else {
            // An empty image unit reads zeros and drops writes.
            glBindImageTexture(im.unit, 0, 0, GL_FALSE, 0, GL_READ_ONLY, GL_R32UI);
        }
    }
}

// ---- draw preparation ------------------------------------------------------------------------------------

bool Context::PrepareDraw(const char* operation, int32_t vertexIdBase)
{
    if (!Usable(operation))
        return false;
    ClaimGL(*this);
    PipelineState& p = *m_pipeline;
    if (p.programDirty) {
        Shader* shaders[5];
        for (uint32_t i = 0; i < 5; ++i)
            shaders[i] = p.stages[i].shader;
        p.program = nullptr;
        if (shaders[0] && (shaders[1] == nullptr) == (shaders[2] == nullptr))
            p.program = &FindProgram(*m_device, shaders, 5);
        p.programDirty = false;
    }
    // Draws without a usable program draw nothing, as on the platform.
    if (!p.program || !p.program->valid)
        return false;
    const GLenum mode = ToGLMode(p.topology);
    if (mode == kNoMode || p.program->tessellation != (mode == GL_PATCHES))
        return false;
    if (p.program->geometryInput && p.program->geometryInput != GeometryInputOf(mode))
        return false;

    if (p.framebufferDirty || p.boundFramebuffer == kNoBinding)
        ApplyFramebuffer();
    if (!p.framebufferComplete)
        return false;
    if (p.boundProgram != p.program->name) {
        glUseProgram(p.program->name);
        p.boundProgram = p.program->name;
    }
    if (p.rasterDirty)
        ApplyRasterizer();
    if (p.depthDirty)
        ApplyDepthStencil();
    if (p.blendDirty)
        ApplyBlend();
    if (p.viewportDirty || p.scissorDirty)
        ApplyViewports();
    if (p.vertexDirty)
        ApplyVertexInput();
    if (mode == GL_PATCHES) {
        const auto points = static_cast<GLint>(PatchControlPoints(p.topology));
        if (p.patchVertices != points) {
            glPatchParameteri(GL_PATCH_VERTICES, points);
            p.patchVertices = points;
        }
    }
    if (p.program->vertexIdBaseLocation >= 0 && p.program->vertexIdBase != vertexIdBase) {
        glProgramUniform1i(p.program->name, p.program->vertexIdBaseLocation, vertexIdBase);
        p.program->vertexIdBase = vertexIdBase;
    }
    BindResources(*p.program);
    return true;
}

bool Context::PrepareDispatch(const char* operation)
{
    if (!Usable(operation))
        return false;
    ClaimGL(*this);
    PipelineState& p = *m_pipeline;
    if (p.computeDirty) {
        Shader* shader = p.stages[static_cast<uint32_t>(ShaderStage::Compute)].shader;
        p.computeProgram = shader ? &FindProgram(*m_device, &shader, 1) : nullptr;
        p.computeDirty = false;
    }
    if (!p.computeProgram || !p.computeProgram->valid)
        return false;
    if (p.boundProgram != p.computeProgram->name) {
        glUseProgram(p.computeProgram->name);
        p.boundProgram = p.computeProgram->name;
    }
    BindResources(*p.computeProgram);
    return true;
}

void Context::FinishDraw(const Program& program)
{
    PipelineState& p = *m_pipeline;
    if (program.writes)
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
    if (p.scratchDirty) {
        // Writes into empty slots are dropped: wipe what landed in the stand-in.
        glClearNamedBufferData(m_device->Objects().scratchStorageBuffer, GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE,
                               nullptr);
        p.scratchDirty = false;
    }
}

bool Context::IndirectArgumentsFit(const char* operation, Buffer* arguments, uint32_t offset, uint32_t size)
{
    if (!arguments || !(arguments->GetMiscFlags() & RESOURCE_MISC_DRAWINDIRECT_ARGS) || !arguments->GetGLName()) {
        ORV_LOG(1, kGpuModule) << operation << ": the argument buffer was not made with RESOURCE_MISC_DRAWINDIRECT_ARGS";
        return false;
    }
    const uint64_t end = static_cast<uint64_t>(offset) + size;
    if (offset % 4 != 0 || end > arguments->Desc().ByteWidth) {
        ORV_LOG(1, kGpuModule) << operation << ": arguments at byte " << offset << " (" << size
                               << " bytes) outside the " << arguments->Desc().ByteWidth
                               << "-byte buffer; the call is dropped";
        return false;
    }
    return true;
}

// ---- draws -------------------------------------------------------------------------------------------------

void Context::Draw(uint32_t vertexCount, uint32_t startVertex)
{
    DrawInstanced(vertexCount, 1, startVertex, 0);
}

void Context::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex)
{
    DrawIndexedInstanced(indexCount, 1, startIndex, baseVertex, 0);
}

void Context::DrawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertex,
                            uint32_t startInstance)
{
    if (vertexCountPerInstance == 0 || instanceCount == 0)
        return;
    if (!PrepareDraw("Draw", static_cast<int32_t>(startVertex)))
        return;
    const Program& program = *m_pipeline->program;
    glDrawArraysInstancedBaseInstance(ToGLMode(m_pipeline->topology), static_cast<GLint>(startVertex),
                                      static_cast<GLsizei>(vertexCountPerInstance), static_cast<GLsizei>(instanceCount),
                                      startInstance);
    NotifyDraw(*this, vertexCountPerInstance, instanceCount, startVertex);
    FinishDraw(program);
}

void Context::DrawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndex,
                                   int32_t baseVertex, uint32_t startInstance)
{
    if (indexCountPerInstance == 0 || instanceCount == 0 || !m_pipeline->indexBuffer)
        return;
    if (!PrepareDraw("DrawIndexed", baseVertex))
        return;
    PipelineState& p = *m_pipeline;
    const Program& program = *p.program;
    const bool wide = p.indexFormat == FORMAT_R32_UINT;
    const uintptr_t offset = p.indexOffset + static_cast<uintptr_t>(startIndex) * (wide ? 4u : 2u);
    glDrawElementsInstancedBaseVertexBaseInstance(ToGLMode(p.topology), static_cast<GLsizei>(indexCountPerInstance),
                                                  wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                                  reinterpret_cast<const void*>(offset),
                                                  static_cast<GLsizei>(instanceCount), baseVertex, startInstance);
    FinishDraw(program);
}

void Context::DrawInstancedIndirect(Buffer* arguments, uint32_t offset)
{
    constexpr const char* op = "DrawInstancedIndirect";
    if (!Usable(op) || !IndirectArgumentsFit(op, arguments, offset, 16))
        return;
    // The start vertex lives on the GPU here: SV_VertexID counts from it.
    if (!PrepareDraw(op, 0))
        return;
    PipelineState& p = *m_pipeline;
    const Program& program = *p.program;
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, arguments->GetGLName());
    glDrawArraysIndirect(ToGLMode(p.topology), reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
    FinishDraw(program);
}

void Context::DrawIndexedInstancedIndirect(Buffer* arguments, uint32_t offset)
{
    constexpr const char* op = "DrawIndexedInstancedIndirect";
    if (!Usable(op) || !IndirectArgumentsFit(op, arguments, offset, 20) || !m_pipeline->indexBuffer)
        return;
    PipelineState& p = *m_pipeline;
    if (p.indexOffset != 0) {
        ORV_LOG(1, kGpuModule) << op << ": an index buffer bound at byte " << p.indexOffset
                               << " cannot feed indirect draws here; the call is dropped";
        return;
    }
    if (!PrepareDraw(op, 0))
        return;
    const Program& program = *p.program;
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, arguments->GetGLName());
    glDrawElementsIndirect(ToGLMode(p.topology), p.indexFormat == FORMAT_R32_UINT ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
    FinishDraw(program);
}

void Context::Dispatch(uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    if (groupsX == 0 || groupsY == 0 || groupsZ == 0)
        return;
    if (!PrepareDispatch("Dispatch"))
        return;
    const Program& program = *m_pipeline->computeProgram;
    glDispatchCompute(groupsX, groupsY, groupsZ);
    FinishDraw(program);
}

void Context::DispatchIndirect(Buffer* arguments, uint32_t offset)
{
    constexpr const char* op = "DispatchIndirect";
    if (!Usable(op) || !IndirectArgumentsFit(op, arguments, offset, 12))
        return;
    if (!PrepareDispatch(op))
        return;
    PipelineState& p = *m_pipeline;
    const Program& program = *p.computeProgram;
    glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, arguments->GetGLName());
    glDispatchComputeIndirect(static_cast<GLintptr>(offset));
    FinishDraw(program);
}

} // namespace Orvane::Gpu
