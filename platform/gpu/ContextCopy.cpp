// Copies between resources: GPU to GPU through glCopyImageSubData (or a pack buffer where
// GL's formats are not copy-compatible), GPU to staging through a pack buffer and a fence,
// staging to GPU by upload from CPU memory, staging to staging in CPU memory.
#include "platform/gpu/Context.h"

#include "Core/System/Log.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/ResourceImpl.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Gpu {

namespace {

// A block-compressed format and an uncompressed one whose texel is one block.
bool IsReinterpretPair(const FormatInfo& a, const FormatInfo& b)
{
    if (a.IsCompressed() == b.IsCompressed())
        return false;
    const FormatInfo& plain = a.IsCompressed() ? b : a;
    return !plain.Has(FORMAT_FLAG_DEPTH) && plain.blockBytes == (a.IsCompressed() ? a : b).blockBytes;
}

// The platform's rule: the same format, the same typeless family, or a reinterpreting pair.
bool FormatsCopyCompatible(const FormatInfo& a, const FormatInfo& b)
{
    return a.code == b.code || (a.family != 0 && a.family == b.family) || IsReinterpretPair(a, b);
}

bool IsDepthStorage(const GLStorage& storage)
{
    return storage.format == GL_DEPTH_COMPONENT || storage.format == GL_DEPTH_STENCIL;
}

// Whether glCopyImageSubData takes the pair (identical storage, or uncompressed colour
// formats of one view class).
bool GLCopyCompatible(const ResourceImpl& a, const ResourceImpl& b)
{
    if (a.internalFormat == b.internalFormat)
        return true;
    if (IsDepthStorage(*a.storage) || IsDepthStorage(*b.storage))
        return false;
    if (a.format->IsCompressed() || b.format->IsCompressed())
        return false;
    return a.format->viewClass != ViewClass::None && a.format->viewClass == b.format->viewClass;
}

TexelRegion WholeRegion(const SubresourceLayout& layout)
{
    TexelRegion region;
    region.width = layout.width;
    region.height = layout.height;
    region.depth = layout.depth;
    return region;
}

uint8_t* CpuAddress(ResourceImpl& impl, const SubresourceLayout& layout, const TexelRegion& region)
{
    const FormatInfo& info = *impl.format;
    return impl.cpuMemory.Data() + layout.cpuOffset + region.z * static_cast<size_t>(layout.depthPitch) +
           (region.y / info.blockHeight) * static_cast<size_t>(layout.rowPitch) +
           (region.x / info.blockWidth) * static_cast<size_t>(info.blockBytes);
}

GLsync Fence()
{
    return glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// One subresource region to another; both regions cover the same blocks.
void CopyTextureRegion(ContextState& state, ResourceImpl& dst, uint32_t dstSub, const TexelRegion& dstRegion,
                       ResourceImpl& src, uint32_t srcSub, const TexelRegion& srcRegion)
{
    const SubresourceLayout& srcLayout = src.layouts[srcSub];
    const SubresourceLayout& dstLayout = dst.layouts[dstSub];
    const FormatInfo& srcInfo = *src.format;
    const uint32_t rowBytes = GetRowBytes(srcInfo, srcRegion.width);
    const uint32_t rows = GetBlocksHigh(srcInfo, srcRegion.height);

    if (src.IsStaging()) {
        ResolvePending(state, src, true);
        const uint8_t* from = CpuAddress(src, srcLayout, srcRegion);
        if (dst.IsStaging()) {
            ResolvePending(state, dst, true);
            uint8_t* to = CpuAddress(dst, dstLayout, dstRegion);
            for (uint32_t z = 0; z < srcRegion.depth; ++z)
                for (uint32_t row = 0; row < rows; ++row)
                    std::memmove(to + z * static_cast<size_t>(dstLayout.depthPitch) + row * static_cast<size_t>(dstLayout.rowPitch),
                                 from + z * static_cast<size_t>(srcLayout.depthPitch) + row * static_cast<size_t>(srcLayout.rowPitch),
                                 rowBytes);
        } else {
            UploadRegion(state, dst, *dst.storage, dstSub, dstRegion, from, srcLayout.rowPitch, srcLayout.depthPitch);
        }
        return;
    }

    const size_t size = TightSize(srcInfo, srcRegion);
    if (dst.IsStaging()) {
        PendingCopy copy;
        copy.buffer = state.AcquireBuffer(size, &copy.bufferSize);
        PackRegionToBuffer(state, src, *src.storage, srcSub, srcRegion, copy.buffer, 0, size);
        copy.fence = Fence();
        copy.batch = state.batch;
        copy.dstOffset = static_cast<size_t>(CpuAddress(dst, dstLayout, dstRegion) - dst.cpuMemory.Data());
        copy.rowBytes = rowBytes;
        copy.rows = rows;
        copy.slices = srcRegion.depth;
        copy.dstRowPitch = dstLayout.rowPitch;
        copy.dstSlicePitch = dstLayout.depthPitch;
        copy.conversion = src.storage->conversion;
        dst.pending.push_back(copy);
        return;
    }

    if (GLCopyCompatible(src, dst)) {
        glCopyImageSubData(src.name, src.target, static_cast<GLint>(srcLayout.mip), static_cast<GLint>(srcRegion.x),
                           static_cast<GLint>(srcRegion.y), static_cast<GLint>(GLZ(src, srcLayout, srcRegion.z)),
                           dst.name, dst.target, static_cast<GLint>(dstLayout.mip), static_cast<GLint>(dstRegion.x),
                           static_cast<GLint>(dstRegion.y), static_cast<GLint>(GLZ(dst, dstLayout, dstRegion.z)),
                           static_cast<GLsizei>(srcRegion.width), static_cast<GLsizei>(srcRegion.height),
                           static_cast<GLsizei>(srcRegion.depth));
        return;
    }
    // Depth against colour storage, and block-compressed against plain texels: the bytes
    // travel through a pack buffer on the GPU.
    size_t bufferSize = 0;
    const GLuint buffer = state.AcquireBuffer(size, &bufferSize);
    PackRegionToBuffer(state, src, *src.storage, srcSub, srcRegion, buffer, 0, size);
    UploadRegionFromBuffer(state, dst, *dst.storage, dstSub, dstRegion, buffer, 0, size);
    state.RecycleBuffer(buffer, bufferSize);
}

void CopyBufferRange(ContextState& state, ResourceImpl& dst, uint32_t dstOffset, ResourceImpl& src,
                     uint32_t srcOffset, uint32_t size)
{
    if (src.IsStaging()) {
        ResolvePending(state, src, true);
        if (dst.IsStaging()) {
            ResolvePending(state, dst, true);
            std::memmove(dst.cpuMemory.Data() + dstOffset, src.cpuMemory.Data() + srcOffset, size);
        } else {
            glNamedBufferSubData(dst.name, dstOffset, size, src.cpuMemory.Data() + srcOffset);
            dst.shadowStale = dst.usage == USAGE_DYNAMIC;
        }
        return;
    }
    if (dst.IsStaging()) {
        PendingCopy copy;
        copy.buffer = state.AcquireBuffer(size, &copy.bufferSize);
        glCopyNamedBufferSubData(src.name, copy.buffer, srcOffset, 0, size);
        copy.fence = Fence();
        copy.batch = state.batch;
        copy.dstOffset = dstOffset;
        copy.rowBytes = size;
        copy.rows = 1;
        copy.slices = 1;
        copy.dstRowPitch = size;
        copy.dstSlicePitch = size;
        dst.pending.push_back(copy);
        return;
    }
    glCopyNamedBufferSubData(src.name, dst.name, srcOffset, dstOffset, size);
    dst.shadowStale = dst.usage == USAGE_DYNAMIC;
}

// Checks shared by both copies; logs and answers false on the first fault.
bool CheckPair(const char* op, const Resource* dst, const Resource* src)
{
    if (!dst || !src) {
        ORV_LOG(1, kGpuModule) << op << ": no source or no destination";
        return false;
    }
    const ResourceImpl& d = dst->Impl();
    const ResourceImpl& s = src->Impl();
    if (d.dimension != s.dimension) {
        ORV_LOG(1, kGpuModule) << op << ": source and destination are different kinds of resource";
        return false;
    }
    if (d.usage == USAGE_IMMUTABLE) {
        ORV_LOG(1, kGpuModule) << op << ": destination is IMMUTABLE";
        return false;
    }
    if (d.dimension == RESOURCE_DIMENSION_BUFFER)
        return true;
    if (!FormatsCopyCompatible(*d.format, *s.format)) {
        ORV_LOG(1, kGpuModule) << op << ": formats " << s.format->code << " (" << s.format->name << ") and "
                               << d.format->code << " (" << d.format->name << ") cannot be copied into each other";
        return false;
    }
    if (d.sampleCount != s.sampleCount) {
        ORV_LOG(1, kGpuModule) << op << ": sample counts " << s.sampleCount << " and " << d.sampleCount << " differ";
        return false;
    }
    if (d.sampleCount > 1 && !GLCopyCompatible(d, s)) {
        ORV_LOG(1, kGpuModule) << op << ": multisampled " << s.format->name << " and " << d.format->name
                               << " cannot be copied by GL";
        return false;
    }
    return true;
}

// Whether two subresources cover the same blocks (a reinterpreting pair counts a block of
// one as a texel of the other).
bool SameBlocks(const SubresourceLayout& a, const SubresourceLayout& b)
{
    return a.blocksWide == b.blocksWide && a.blocksHigh == b.blocksHigh && a.depth == b.depth;
}

} // namespace

void Context::CopyResource(Resource* dst, Resource* src)
{
    constexpr const char* op = "CopyResource";
    if (!Usable(op) || !CheckPair(op, dst, src))
        return;
    if (dst == src) {
        ORV_LOG(1, kGpuModule) << op << ": source and destination are the same resource";
        return;
    }
    ResourceImpl& d = dst->Impl();
    ResourceImpl& s = src->Impl();
    if (d.AnyMapped() || s.AnyMapped()) {
        ORV_LOG(1, kGpuModule) << op << ": a mapped resource cannot take part in a copy";
        return;
    }
    if (d.dimension == RESOURCE_DIMENSION_BUFFER) {
        if (d.byteWidth != s.byteWidth) {
            ORV_LOG(1, kGpuModule) << op << ": buffer sizes " << s.byteWidth << " and " << d.byteWidth << " differ";
            return;
        }
        CopyBufferRange(*m_state, d, 0, s, 0, s.byteWidth);
        return;
    }
    bool same = d.mipLevels == s.mipLevels && d.arraySize == s.arraySize;
    for (uint32_t i = 0; same && i < d.SubresourceCount(); ++i)
        same = SameBlocks(d.layouts[i], s.layouts[i]) &&
               (d.format->IsCompressed() != s.format->IsCompressed() ||
                (d.layouts[i].width == s.layouts[i].width && d.layouts[i].height == s.layouts[i].height));
    if (!same) {
        ORV_LOG(1, kGpuModule) << op << ": sizes differ (" << s.width << "x" << s.height << "x" << s.depth << ", "
                               << s.mipLevels << " mips, " << s.arraySize << " slices against " << d.width << "x"
                               << d.height << "x" << d.depth << ", " << d.mipLevels << " mips, " << d.arraySize
                               << " slices)";
        return;
    }
    for (uint32_t i = 0; i < d.SubresourceCount(); ++i)
        CopyTextureRegion(*m_state, d, i, WholeRegion(d.layouts[i]), s, i, WholeRegion(s.layouts[i]));
}

void Context::CopySubresourceRegion(Resource* dst, uint32_t dstSubresource, uint32_t dstX, uint32_t dstY,
                                    uint32_t dstZ, Resource* src, uint32_t srcSubresource, const Box* srcBox)
{
    constexpr const char* op = "CopySubresourceRegion";
    if (!Usable(op) || !CheckPair(op, dst, src))
        return;
    ResourceImpl& d = dst->Impl();
    ResourceImpl& s = src->Impl();
    if (dstSubresource >= d.SubresourceCount() || srcSubresource >= s.SubresourceCount()) {
        ORV_LOG(1, kGpuModule) << op << ": subresource " << srcSubresource << " or " << dstSubresource
                               << " out of range";
        return;
    }
    if (dst == src && dstSubresource == srcSubresource) {
        ORV_LOG(1, kGpuModule) << op << ": source and destination are the same subresource";
        return;
    }
    if (d.maps[dstSubresource].mapped || s.maps[srcSubresource].mapped) {
        ORV_LOG(1, kGpuModule) << op << ": a mapped subresource cannot take part in a copy";
        return;
    }
    if (srcBox && (srcBox->left >= srcBox->right || srcBox->top >= srcBox->bottom || srcBox->front >= srcBox->back))
        return; // an empty box copies nothing

    if (d.dimension == RESOURCE_DIMENSION_BUFFER) {
        const uint32_t left = srcBox ? srcBox->left : 0;
        const uint32_t right = srcBox ? srcBox->right : s.byteWidth;
        if (right > s.byteWidth || static_cast<uint64_t>(dstX) + (right - left) > d.byteWidth) {
            ORV_LOG(1, kGpuModule) << op << ": bytes " << left << ".." << right << " to " << dstX
                                   << " do not fit the buffers (" << s.byteWidth << ", " << d.byteWidth << " bytes)";
            return;
        }
        CopyBufferRange(*m_state, d, dstX, s, left, right - left);
        return;
    }

    const SubresourceLayout& srcLayout = s.layouts[srcSubresource];
    const SubresourceLayout& dstLayout = d.layouts[dstSubresource];
    TexelRegion srcRegion = WholeRegion(srcLayout);
    if (srcBox && !BoxToRegion(op, s, srcLayout, *srcBox, &srcRegion))
        return;
    const FormatInfo& si = *s.format;
    const FormatInfo& di = *d.format;
    const uint32_t blocksWide = GetBlocksWide(si, srcRegion.width);
    const uint32_t blocksHigh = GetBlocksHigh(si, srcRegion.height);
    if (dstX % di.blockWidth != 0 || dstY % di.blockHeight != 0) {
        ORV_LOG(1, kGpuModule) << op << ": destination (" << dstX << ", " << dstY << ") is not on a block of "
                               << di.name;
        return;
    }
    if (dstX / di.blockWidth + blocksWide > dstLayout.blocksWide || dstY / di.blockHeight + blocksHigh > dstLayout.blocksHigh ||
        dstZ + srcRegion.depth > dstLayout.depth) {
        ORV_LOG(1, kGpuModule) << op << ": region of " << srcRegion.width << "x" << srcRegion.height << "x"
                               << srcRegion.depth << " at (" << dstX << ", " << dstY << ", " << dstZ
                               << ") does not fit the " << dstLayout.width << "x" << dstLayout.height << "x"
                               << dstLayout.depth << " destination";
        return;
    }
    TexelRegion dstRegion;
    dstRegion.x = dstX;
    dstRegion.y = dstY;
    dstRegion.z = dstZ;
    dstRegion.width = std::min(blocksWide * di.blockWidth, dstLayout.width - dstX);
    dstRegion.height = std::min(blocksHigh * di.blockHeight, dstLayout.height - dstY);
    dstRegion.depth = srcRegion.depth;
    if (!di.IsCompressed() && !si.IsCompressed() && (dstRegion.width != srcRegion.width || dstRegion.height != srcRegion.height)) {
        ORV_LOG(1, kGpuModule) << op << ": region does not fit the destination";
        return;
    }
    // Multisampled and depth-stencil resources are copied whole.
    const bool wholeOnly = s.sampleCount > 1 || ((s.bindFlags | d.bindFlags) & BIND_DEPTH_STENCIL);
    if (wholeOnly && (dstX != 0 || dstY != 0 || dstZ != 0 || srcRegion.x != 0 || srcRegion.y != 0 ||
                      srcRegion.width != srcLayout.width || srcRegion.height != srcLayout.height ||
                      !SameBlocks(srcLayout, dstLayout))) {
        ORV_LOG(1, kGpuModule) << op << ": multisampled and depth-stencil subresources are copied whole";
        return;
    }
    CopyTextureRegion(*m_state, d, dstSubresource, dstRegion, s, srcSubresource, srcRegion);
}

// ---- resolve ------------------------------------------------------------------------------

namespace {

// A texture (or a view of it in another internal format of its class) attached to a
// framebuffer of its own for one blit.
struct BlitSurface {
    GLuint framebuffer = 0;
    GLuint view = 0;

    BlitSurface(const ResourceImpl& impl, const SubresourceLayout& layout, GLenum internalFormat)
    {
        GLuint texture = impl.name;
        if (internalFormat != impl.internalFormat) {
            glGenTextures(1, &view);
            glTextureView(view, impl.target, impl.name, internalFormat, 0, impl.mipLevels, 0, impl.arraySize);
            texture = view;
        }
        glCreateFramebuffers(1, &framebuffer);
        if (impl.arraySize > 1 || impl.target == GL_TEXTURE_CUBE_MAP)
            glNamedFramebufferTextureLayer(framebuffer, GL_COLOR_ATTACHMENT0, texture, static_cast<GLint>(layout.mip),
                                           static_cast<GLint>(layout.slice));
        else
            glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, static_cast<GLint>(layout.mip));
        glNamedFramebufferReadBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
        glNamedFramebufferDrawBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
    }
    ~BlitSurface()
    {
        glDeleteFramebuffers(1, &framebuffer);
        if (view)
            glDeleteTextures(1, &view);
    }
    BlitSurface(const BlitSurface&) = delete;
    BlitSurface& operator=(const BlitSurface&) = delete;
};

} // namespace

void Context::ResolveSubresource(Resource* dst, uint32_t dstSubresource, Resource* src, uint32_t srcSubresource,
                                 uint32_t format)
{
    constexpr const char* op = "ResolveSubresource";
    if (!Usable(op))
        return;
    if (!dst || !src || dst->GetType() != RESOURCE_DIMENSION_TEXTURE2D || src->GetType() != RESOURCE_DIMENSION_TEXTURE2D) {
        ORV_LOG(1, kGpuModule) << op << ": needs two 2D textures";
        return;
    }
    ResourceImpl& d = dst->Impl();
    ResourceImpl& s = src->Impl();
    if (dstSubresource >= d.SubresourceCount() || srcSubresource >= s.SubresourceCount()) {
        ORV_LOG(1, kGpuModule) << op << ": subresource " << srcSubresource << " or " << dstSubresource << " out of range";
        return;
    }
    if (s.sampleCount < 2 || d.sampleCount != 1 || d.usage != USAGE_DEFAULT) {
        ORV_LOG(1, kGpuModule) << op << ": needs a multisampled source and a single-sampled DEFAULT destination";
        return;
    }
    const FormatInfo* info = GetFormatInfo(format ? format : s.format->code);
    if (!info || info->Has(FORMAT_FLAG_TYPELESS | FORMAT_FLAG_UINT | FORMAT_FLAG_SINT | FORMAT_FLAG_DEPTH) ||
        info->family != s.format->family || info->family != d.format->family ||
        (info->family == 0 && (info->code != s.format->code || info->code != d.format->code))) {
        ORV_LOG(1, kGpuModule) << op << ": format " << format << " cannot resolve " << s.format->name << " into "
                               << d.format->name;
        return;
    }
    const SubresourceLayout& sl = s.layouts[srcSubresource];
    const SubresourceLayout& dl = d.layouts[dstSubresource];
    if (sl.width != dl.width || sl.height != dl.height) {
        ORV_LOG(1, kGpuModule) << op << ": sizes " << sl.width << "x" << sl.height << " and " << dl.width << "x"
                               << dl.height << " differ";
        return;
    }
    const BlitSurface from(s, sl, info->color.internalFormat);
    const BlitSurface to(d, dl, info->color.internalFormat);
    // A blit obeys the scissor test and sRGB conversion; a resolve does neither.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    const GLint w = static_cast<GLint>(sl.width);
    const GLint h = static_cast<GLint>(sl.height);
    glBlitNamedFramebuffer(from.framebuffer, to.framebuffer, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    if (srgb)
        glEnable(GL_FRAMEBUFFER_SRGB);
}

} // namespace Orvane::Gpu
