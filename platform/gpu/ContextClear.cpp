// Clears of render-target, depth-stencil and unordered-access views, the hidden-counter copy
// and mip generation. Clears ignore scissor rectangles and write masks: the GL state they
// need is set for the clear and the context's copy is marked for the next draw.
#include "platform/gpu/Context.h"

#include "Core/System/Log.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/PipelineImpl.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orvane::Gpu {

namespace {

uint32_t ChannelCount(GLenum format)
{
    switch (format) {
    case GL_RED:
    case GL_RED_INTEGER: return 1;
    case GL_RG:
    case GL_RG_INTEGER: return 2;
    case GL_RGB:
    case GL_RGB_INTEGER: return 3;
    default: return 4;
    }
}

uint32_t ChannelBytes(GLenum type)
{
    switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE: return 1;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case GL_HALF_FLOAT: return 2;
    default: return 4;
    }
}

// One texel of the view's format made of the low bits of each value, in the format's
// transfer layout (format, type).
void PackBits(const GLStorage& storage, const uint32_t values[4], uint8_t* texel)
{
    switch (storage.type) {
    case GL_UNSIGNED_INT_2_10_10_10_REV: {
        const uint32_t word = (values[0] & 0x3FF) | (values[1] & 0x3FF) << 10 | (values[2] & 0x3FF) << 20 |
                              (values[3] & 0x3) << 30;
        std::memcpy(texel, &word, 4);
        return;
    }
    case GL_UNSIGNED_INT_10F_11F_11F_REV: {
        const uint32_t word = (values[0] & 0x7FF) | (values[1] & 0x7FF) << 11 | (values[2] & 0x3FF) << 22;
        std::memcpy(texel, &word, 4);
        return;
    }
    default:
        break;
    }
    const uint32_t channels = ChannelCount(storage.format);
    const uint32_t bytes = ChannelBytes(storage.type);
    for (uint32_t c = 0; c < channels; ++c)
        std::memcpy(texel + c * bytes, &values[c], bytes); // little-endian: the low bytes
}

uint32_t ToUnsigned(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

int32_t ToSigned(float v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0f, 2147483520.0f));
}

} // namespace

// ---- render targets and depth ---------------------------------------------------------------------

void Context::ClearRenderTargetView(RenderTargetView* view, const float color[4])
{
    constexpr const char* op = "ClearRenderTargetView";
    if (!Usable(op))
        return;
    if (!view || !color) {
        ORV_LOG(1, kGpuModule) << op << ": no view or no colour";
        return;
    }
    RenderTargetView* const targets[1] = {view};
    const FramebufferEntry& entry = FindFramebuffer(*m_device, targets, 1, nullptr);
    if (!entry.complete)
        return;
    glDisable(GL_SCISSOR_TEST);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const FormatInfo& format = *view->Impl().format;
    if (format.Has(FORMAT_FLAG_UINT)) {
        const GLuint values[4] = {ToUnsigned(color[0]), ToUnsigned(color[1]), ToUnsigned(color[2]), ToUnsigned(color[3])};
        glClearNamedFramebufferuiv(entry.name, GL_COLOR, 0, values);
    } else if (format.Has(FORMAT_FLAG_SINT)) {
        const GLint values[4] = {ToSigned(color[0]), ToSigned(color[1]), ToSigned(color[2]), ToSigned(color[3])};
        glClearNamedFramebufferiv(entry.name, GL_COLOR, 0, values);
    } else {
        glClearNamedFramebufferfv(entry.name, GL_COLOR, 0, color);
    }
    m_pipeline->rasterDirty = true;
    m_pipeline->blendDirty = true;
}

void Context::ClearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil)
{
    constexpr const char* op = "ClearDepthStencilView";
    if (!Usable(op))
        return;
    if (!view || (flags & ~static_cast<uint32_t>(CLEAR_DEPTH | CLEAR_STENCIL)) || flags == 0) {
        ORV_LOG(1, kGpuModule) << op << ": no view, or ClearFlags " << flags << " are not 1 to 3";
        return;
    }
    const FramebufferEntry& entry = FindFramebuffer(*m_device, nullptr, 0, view);
    if (!entry.complete)
        return;
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const bool hasStencil = view->Impl().format->Has(FORMAT_FLAG_STENCIL);
    const GLint s = stencil;
    const float d = std::clamp(depth, 0.0f, 1.0f);
    if ((flags & CLEAR_DEPTH) && (flags & CLEAR_STENCIL) && hasStencil)
        glClearNamedFramebufferfi(entry.name, GL_DEPTH_STENCIL, 0, d, s);
    else if (flags & CLEAR_DEPTH)
        glClearNamedFramebufferfv(entry.name, GL_DEPTH, 0, &d);
    else if (hasStencil)
        glClearNamedFramebufferiv(entry.name, GL_STENCIL, 0, &s);
    m_pipeline->rasterDirty = true;
    m_pipeline->depthDirty = true;
}

// ---- unordered-access views ---------------------------------------------------------------------------

void Context::ClearUnorderedAccessViewUint(UnorderedAccessView* view, const uint32_t values[4])
{
    constexpr const char* op = "ClearUnorderedAccessViewUint";
    if (!Usable(op))
        return;
    if (!view || !values) {
        ORV_LOG(1, kGpuModule) << op << ": no view or no values";
        return;
    }
    const ViewImpl& v = view->Impl();
    if (v.IsBuffer() && !v.format) {
        // Raw and structured views: every 32-bit word takes the first value.
        glClearNamedBufferSubData(v.buffer, GL_R32UI, v.offset, v.size, GL_RED_INTEGER, GL_UNSIGNED_INT, &values[0]);
        return;
    }
    const GLStorage& storage = v.format->color;
    uint8_t texel[16] = {};
    PackBits(storage, values, texel);
    if (v.IsBuffer())
        glClearNamedBufferSubData(v.buffer, storage.internalFormat, v.offset, v.size, storage.format, storage.type,
                                  texel);
    else
        glClearTexImage(v.texture, 0, storage.format, storage.type, texel);
}

void Context::ClearUnorderedAccessViewFloat(UnorderedAccessView* view, const float values[4])
{
    constexpr const char* op = "ClearUnorderedAccessViewFloat";
    if (!Usable(op))
        return;
    if (!view || !values) {
        ORV_LOG(1, kGpuModule) << op << ": no view or no values";
        return;
    }
    const ViewImpl& v = view->Impl();
    if (!v.format || v.format->Has(FORMAT_FLAG_UINT | FORMAT_FLAG_SINT)) {
        ORV_LOG(1, kGpuModule) << op << ": only views of float, UNORM and SNORM formats take float clears";
        return;
    }
    if (v.IsBuffer())
        glClearNamedBufferSubData(v.buffer, v.format->color.internalFormat, v.offset, v.size, GL_RGBA, GL_FLOAT, values);
    else
        glClearTexImage(v.texture, 0, GL_RGBA, GL_FLOAT, values);
}

// ---- counters and mips -----------------------------------------------------------------------------------

void Context::CopyStructureCount(Buffer* dst, uint32_t dstOffset, UnorderedAccessView* src)
{
    constexpr const char* op = "CopyStructureCount";
    if (!Usable(op))
        return;
    if (!dst || !src || !src->Impl().counter) {
        ORV_LOG(1, kGpuModule) << op << ": needs a buffer and an append or counter view";
        return;
    }
    ResourceImpl& d = dst->Impl();
    if (dstOffset % 4 != 0 || static_cast<uint64_t>(dstOffset) + 4 > d.byteWidth) {
        ORV_LOG(1, kGpuModule) << op << ": byte " << dstOffset << " is not a 4-byte place inside the "
                               << d.byteWidth << "-byte buffer";
        return;
    }
    if (d.IsStaging()) {
        ResolvePending(*m_state, d, true);
        glGetNamedBufferSubData(src->Impl().counter, 0, 4, d.cpuMemory.Data() + dstOffset);
        return;
    }
    glCopyNamedBufferSubData(src->Impl().counter, d.name, 0, dstOffset, 4);
    if (d.usage == USAGE_DYNAMIC)
        d.shadowStale = true;
}

void Context::GenerateMips(ShaderResourceView* view)
{
    constexpr const char* op = "GenerateMips";
    if (!Usable(op))
        return;
    if (!view || view->Impl().IsBuffer() || !(view->Impl().resource->miscFlags & RESOURCE_MISC_GENERATE_MIPS)) {
        ORV_LOG(1, kGpuModule) << op << ": needs a texture view of a resource made with RESOURCE_MISC_GENERATE_MIPS";
        return;
    }
    if (view->Impl().mipCount > 1)
        glGenerateTextureMipmap(view->Impl().texture);
}

} // namespace Orvane::Gpu
