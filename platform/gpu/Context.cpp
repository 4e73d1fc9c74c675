#include "platform/gpu/Context.h"

#include "Core/System/Log.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/PipelineImpl.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/ResourceImpl.h"
#include "platform/window/GLContext.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Gpu {

Context::Context(Device* device)
    : m_device(device), m_state(std::make_unique<ContextState>()), m_pipeline(std::make_unique<PipelineState>())
{
}

Context::~Context() = default;

bool Context::Usable(const char* operation)
{
    if (!m_device)
        return false;
    if (!Platform::GLContext::IsOwnerThread()) {
        ORV_FAIL(kGpuModule) << operation << ": called outside the thread that owns the GL context";
        return false;
    }
    return !m_device->IsRemoved();
}

void ContextState::Submit()
{
    glFlush();
    ++batch;
}

void Context::Flush()
{
    if (Usable("Flush"))
        m_state->Submit();
}

// ---- pending copies into staging memory -----------------------------------------------------

Result ResolvePending(ContextState& state, ResourceImpl& impl, bool wait)
{
    if (impl.pending.empty())
        return S_OK;
    if (!wait) {
        for (const PendingCopy& copy : impl.pending) {
            if (copy.batch >= state.batch) {
                // Still recorded only: hand it to the GPU, the caller asks again later.
                state.Submit();
                return DXGI_ERROR_WAS_STILL_DRAWING;
            }
        }
        for (const PendingCopy& copy : impl.pending) {
            const GLenum status = glClientWaitSync(copy.fence, 0, 0);
            if (status == GL_TIMEOUT_EXPIRED)
                return DXGI_ERROR_WAS_STILL_DRAWING;
        }
    } else {
        bool submitted = false;
        for (const PendingCopy& copy : impl.pending) {
            constexpr GLuint64 kSecond = 1000000000ull;
            GLenum status;
            do
                status = glClientWaitSync(copy.fence, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
            while (status == GL_TIMEOUT_EXPIRED);
            if (status == GL_WAIT_FAILED)
                ORV_LOG(1, kGpuModule) << "Map: waiting for a copy failed";
            submitted = submitted || copy.batch >= state.batch;
        }
        if (submitted)
            ++state.batch;
    }

    // In recording order, so later copies into the same place win.
    for (PendingCopy& copy : impl.pending) {
        const size_t size = static_cast<size_t>(copy.rowBytes) * copy.rows * copy.slices;
        const auto* src = static_cast<const uint8_t*>(
            glMapNamedBufferRange(copy.buffer, 0, static_cast<GLsizeiptr>(size), GL_MAP_READ_BIT));
        if (src) {
            for (uint32_t z = 0; z < copy.slices; ++z) {
                for (uint32_t row = 0; row < copy.rows; ++row) {
                    uint8_t* dst = impl.cpuMemory.Data() + copy.dstOffset + z * copy.dstSlicePitch +
                                   static_cast<size_t>(row) * copy.dstRowPitch;
                    std::memcpy(dst, src + (static_cast<size_t>(z) * copy.rows + row) * copy.rowBytes, copy.rowBytes);
                    ConvertFromGL(copy.conversion, dst, copy.rowBytes);
                }
            }
            glUnmapNamedBuffer(copy.buffer);
        } else {
            ORV_LOG(1, kGpuModule) << "Map: the copy's pack buffer cannot be read";
        }
        glDeleteSync(copy.fence);
        state.RecycleBuffer(copy.buffer, copy.bufferSize);
    }
    impl.pending.clear();
    return S_OK;
}

// ---- map --------------------------------------------------------------------------------------

namespace {

bool MapTypeAllowed(const ResourceImpl& impl, uint32_t mapType)
{
    switch (impl.usage) {
    case USAGE_DYNAMIC:
        return mapType == MAP_WRITE_DISCARD ||
               (mapType == MAP_WRITE_NO_OVERWRITE && impl.dimension == RESOURCE_DIMENSION_BUFFER);
    case USAGE_STAGING:
        switch (mapType) {
        case MAP_READ: return (impl.cpuAccess & CPU_ACCESS_READ) != 0;
        case MAP_WRITE: return (impl.cpuAccess & CPU_ACCESS_WRITE) != 0;
        case MAP_READ_WRITE: return (impl.cpuAccess & (CPU_ACCESS_READ | CPU_ACCESS_WRITE)) == (CPU_ACCESS_READ | CPU_ACCESS_WRITE);
        default: return false;
        }
    default:
        return false;
    }
}

const char* UsageName(uint32_t usage)
{
    switch (usage) {
    case USAGE_DEFAULT: return "DEFAULT";
    case USAGE_IMMUTABLE: return "IMMUTABLE";
    case USAGE_DYNAMIC: return "DYNAMIC";
    case USAGE_STAGING: return "STAGING";
    default: return "unknown";
    }
}

} // namespace

Result Context::Map(Resource* resource, uint32_t subresource, uint32_t mapType, uint32_t mapFlags,
                    MappedSubresource* mapped)
{
    if (mapped)
        *mapped = MappedSubresource();
    if (!m_device)
        return E_FAIL;
    if (!Platform::GLContext::IsOwnerThread()) {
        ORV_FAIL(kGpuModule) << "Map: called outside the thread that owns the GL context";
        return E_FAIL;
    }
    if (m_device->IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (!resource || !mapped) {
        ORV_LOG(1, kGpuModule) << "Map: no resource or no mapping record";
        return E_INVALIDARG;
    }
    ResourceImpl& impl = resource->Impl();
    if (subresource >= impl.SubresourceCount()) {
        ORV_LOG(1, kGpuModule) << "Map: subresource " << subresource << " of " << impl.SubresourceCount();
        return E_INVALIDARG;
    }
    if (mapFlags & ~static_cast<uint32_t>(MAP_FLAG_DO_NOT_WAIT)) {
        ORV_LOG(1, kGpuModule) << "Map: MapFlags 0x" << std::hex << mapFlags << std::dec << " has unknown bits";
        return E_INVALIDARG;
    }
    if (!MapTypeAllowed(impl, mapType)) {
        ORV_LOG(1, kGpuModule) << "Map: map type " << mapType << " on a resource of " << UsageName(impl.usage)
                               << " usage";
        return E_INVALIDARG;
    }
    MapState& state = impl.maps[subresource];
    if (state.mapped) {
        ORV_LOG(1, kGpuModule) << "Map: subresource " << subresource << " is already mapped";
        return E_INVALIDARG;
    }
    const SubresourceLayout& layout = impl.layouts[subresource];

    if (impl.usage == USAGE_STAGING) {
        const Result resolved = ResolvePending(*m_state, impl, (mapFlags & MAP_FLAG_DO_NOT_WAIT) == 0);
        if (Failed(resolved))
            return resolved;
        mapped->pData = impl.cpuMemory.Data() + layout.cpuOffset;
    } else if (impl.dimension == RESOURCE_DIMENSION_BUFFER) {
        // The CPU copy of a dynamic buffer; after a GPU copy into the buffer it is refreshed
        // so that a no-overwrite map keeps what the GPU wrote.
        if (impl.shadowStale) {
            glGetNamedBufferSubData(impl.name, 0, impl.byteWidth, impl.cpuMemory.Data());
            impl.shadowStale = false;
        }
        mapped->pData = impl.cpuMemory.Data();
    } else {
        // A write-discard map of a texture hands out fresh memory; Unmap uploads it.
        state.discardMemory = AlignedBlock(layout.cpuSize, false);
        if (!state.discardMemory) {
            ORV_LOG(1, kGpuModule) << "Map: out of memory for " << layout.cpuSize << " bytes";
            return E_OUTOFMEMORY;
        }
        mapped->pData = state.discardMemory.Data();
    }
    mapped->RowPitch = layout.rowPitch;
    mapped->DepthPitch = layout.depthPitch;
    state.mapped = true;
    state.type = mapType;
    return S_OK;
}

void Context::Unmap(Resource* resource, uint32_t subresource)
{
    if (!m_device || !resource)
        return;
    if (!Platform::GLContext::IsOwnerThread()) {
        ORV_FAIL(kGpuModule) << "Unmap: called outside the thread that owns the GL context";
        return;
    }
    ResourceImpl& impl = resource->Impl();
    if (subresource >= impl.SubresourceCount() || !impl.maps[subresource].mapped) {
        ORV_LOG(1, kGpuModule) << "Unmap: subresource " << subresource << " is not mapped";
        return;
    }
    MapState& state = impl.maps[subresource];
    state.mapped = false;
    if (impl.usage != USAGE_DYNAMIC || m_device->IsRemoved()) {
        state.discardMemory = AlignedBlock();
        return;
    }
    if (impl.dimension == RESOURCE_DIMENSION_BUFFER) {
        glNamedBufferSubData(impl.name, 0, impl.byteWidth, impl.cpuMemory.Data());
        return;
    }
    const SubresourceLayout& layout = impl.layouts[subresource];
    TexelRegion region;
    region.width = layout.width;
    region.height = layout.height;
    region.depth = layout.depth;
    UploadRegion(*m_state, impl, *impl.storage, subresource, region, state.discardMemory.Data(), layout.rowPitch,
                 layout.depthPitch);
    state.discardMemory = AlignedBlock();
}

// ---- update ----------------------------------------------------------------------------------

bool BoxToRegion(const char* op, const ResourceImpl& impl, const SubresourceLayout& layout, const Box& box,
                 TexelRegion* region)
{
    const FormatInfo& info = *impl.format;
    const uint32_t bw = info.blockWidth;
    const uint32_t bh = info.blockHeight;
    const uint32_t maxX = layout.blocksWide * bw;
    const uint32_t maxY = layout.blocksHigh * bh;
    if (box.right > maxX || box.bottom > maxY || box.back > layout.depth || box.left >= box.right ||
        box.top >= box.bottom || box.front >= box.back) {
        ORV_LOG(1, kGpuModule) << op << ": box (" << box.left << ", " << box.top << ", " << box.front << ")-("
                               << box.right << ", " << box.bottom << ", " << box.back << ") outside the "
                               << layout.width << "x" << layout.height << "x" << layout.depth << " subresource";
        return false;
    }
    if (box.left % bw != 0 || box.top % bh != 0 || (box.right % bw != 0 && box.right != layout.width) ||
        (box.bottom % bh != 0 && box.bottom != layout.height)) {
        ORV_LOG(1, kGpuModule) << op << ": box is not aligned to the 4x4 blocks of " << info.name;
        return false;
    }
    region->x = box.left;
    region->y = box.top;
    region->z = box.front;
    // GL wants compressed regions clipped to the level's own size.
    region->width = std::min(box.right, layout.width) - box.left;
    region->height = std::min(box.bottom, layout.height) - box.top;
    region->depth = box.back - box.front;
    return true;
}

namespace {

bool IsEmptyBox(const Box* box)
{
    return box && (box->left >= box->right || box->top >= box->bottom || box->front >= box->back);
}

} // namespace

void Context::UpdateSubresource(Resource* dst, uint32_t dstSubresource, const Box* dstBox, const void* srcData,
                                uint32_t srcRowPitch, uint32_t srcDepthPitch)
{
    constexpr const char* op = "UpdateSubresource";
    if (!Usable(op))
        return;
    if (!dst || !srcData) {
        ORV_LOG(1, kGpuModule) << op << ": no destination or no data";
        return;
    }
    ResourceImpl& impl = dst->Impl();
    if (dstSubresource >= impl.SubresourceCount()) {
        ORV_LOG(1, kGpuModule) << op << ": subresource " << dstSubresource << " of " << impl.SubresourceCount();
        return;
    }
    if (impl.usage == USAGE_IMMUTABLE || impl.usage == USAGE_DYNAMIC) {
        ORV_LOG(1, kGpuModule) << op << ": destination of " << UsageName(impl.usage) << " usage";
        return;
    }
    if (impl.sampleCount > 1 || (impl.bindFlags & BIND_DEPTH_STENCIL)) {
        ORV_LOG(1, kGpuModule) << op << ": destination is multisampled or a depth-stencil target";
        return;
    }
    if (impl.maps[dstSubresource].mapped) {
        ORV_LOG(1, kGpuModule) << op << ": destination subresource is mapped";
        return;
    }
    if (IsEmptyBox(dstBox))
        return;
    const auto* src = static_cast<const uint8_t*>(srcData);

    if (impl.dimension == RESOURCE_DIMENSION_BUFFER) {
        const uint32_t left = dstBox ? dstBox->left : 0;
        const uint32_t right = dstBox ? dstBox->right : impl.byteWidth;
        if (right > impl.byteWidth) {
            ORV_LOG(1, kGpuModule) << op << ": bytes " << left << ".." << right << " outside the " << impl.byteWidth
                                   << "-byte buffer";
            return;
        }
        if (impl.usage == USAGE_STAGING) {
            ResolvePending(*m_state, impl, true);
            std::memcpy(impl.cpuMemory.Data() + left, src, right - left);
        } else {
            glNamedBufferSubData(impl.name, left, right - left, src);
        }
        return;
    }

    const SubresourceLayout& layout = impl.layouts[dstSubresource];
    TexelRegion region;
    if (dstBox) {
        if (!BoxToRegion(op, impl, layout, *dstBox, &region))
            return;
    } else {
        region.width = layout.width;
        region.height = layout.height;
        region.depth = layout.depth;
    }
    const FormatInfo& info = *impl.format;
    const uint32_t rowBytes = GetRowBytes(info, region.width);
    const uint32_t rows = GetBlocksHigh(info, region.height);
    const size_t rowPitch = rows > 1 ? srcRowPitch : std::max(srcRowPitch, rowBytes);
    if (rowPitch < rowBytes || (region.depth > 1 && srcDepthPitch < rowPitch * (rows - 1) + rowBytes)) {
        ORV_LOG(1, kGpuModule) << op << ": source pitches " << srcRowPitch << "/" << srcDepthPitch
                               << " below the region's rows of " << rowBytes << " bytes";
        return;
    }
    if (impl.usage == USAGE_STAGING) {
        ResolvePending(*m_state, impl, true);
        uint8_t* base = impl.cpuMemory.Data() + layout.cpuOffset + (region.y / info.blockHeight) * layout.rowPitch +
                        (region.x / info.blockWidth) * info.blockBytes;
        for (uint32_t z = 0; z < region.depth; ++z)
            for (uint32_t row = 0; row < rows; ++row)
                std::memcpy(base + (region.z + z) * static_cast<size_t>(layout.depthPitch) + row * layout.rowPitch,
                            src + z * static_cast<size_t>(srcDepthPitch) + row * rowPitch, rowBytes);
        return;
    }
    UploadRegion(*m_state, impl, *impl.storage, dstSubresource, region, src, rowPitch, srcDepthPitch);
}

// ---- decoded read-back ----------------------------------------------------------------------

Result Context::ReadBackDecoded(Resource* texture, uint32_t subresource, void* dst, uint32_t dstRowPitch,
                                size_t dstSize)
{
    constexpr const char* op = "ReadBackDecoded";
    if (!m_device)
        return E_FAIL;
    if (!Platform::GLContext::IsOwnerThread()) {
        ORV_FAIL(kGpuModule) << op << ": called outside the thread that owns the GL context";
        return E_FAIL;
    }
    if (m_device->IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (!texture || !dst || !texture->Impl().IsTexture()) {
        ORV_LOG(1, kGpuModule) << op << ": no texture or no destination";
        return E_INVALIDARG;
    }
    ResourceImpl& impl = texture->Impl();
    if (subresource >= impl.SubresourceCount() || impl.sampleCount > 1) {
        ORV_LOG(1, kGpuModule) << op << ": subresource " << subresource << " cannot be read back";
        return E_INVALIDARG;
    }
    const SubresourceLayout& layout = impl.layouts[subresource];
    const FormatInfo& info = *impl.format;
    const FormatInfo& decoded = *GetFormatInfo(info.decodedFormat);
    const uint32_t rowBytes = GetRowBytes(decoded, layout.width);
    const uint32_t rows = GetBlocksHigh(decoded, layout.height) * layout.depth;
    if (dstRowPitch < rowBytes || dstSize < static_cast<size_t>(dstRowPitch) * (rows - 1) + rowBytes) {
        ORV_LOG(1, kGpuModule) << op << ": destination of " << dstSize << " bytes at pitch " << dstRowPitch
                               << " cannot hold " << rows << " rows of " << rowBytes << " bytes";
        return E_INVALIDARG;
    }
    auto* out = static_cast<uint8_t*>(dst);

    if (impl.usage == USAGE_STAGING && !info.IsCompressed()) {
        ResolvePending(*m_state, impl, true);
        for (uint32_t z = 0; z < layout.depth; ++z)
            for (uint32_t row = 0; row < layout.blocksHigh; ++row)
                std::memcpy(out + (static_cast<size_t>(z) * layout.blocksHigh + row) * dstRowPitch,
                            impl.cpuMemory.Data() + layout.cpuOffset + z * static_cast<size_t>(layout.depthPitch) +
                                row * layout.rowPitch,
                            rowBytes);
        return S_OK;
    }

    // GL reads the level back (decoding compressed blocks); staging blocks go through a
    // scratch texture first.
    GLuint name = impl.name;
    GLint level = static_cast<GLint>(layout.mip);
    GLint z = static_cast<GLint>(GLZ(impl, layout, 0));
    GLuint scratch = 0;
    if (impl.usage == USAGE_STAGING) {
        ResolvePending(*m_state, impl, true);
        const bool volume = impl.dimension == RESOURCE_DIMENSION_TEXTURE3D;
        glCreateTextures(volume ? GL_TEXTURE_3D : GL_TEXTURE_2D, 1, &scratch);
        if (volume)
            glTextureStorage3D(scratch, 1, info.color.internalFormat, static_cast<GLsizei>(layout.width),
                               static_cast<GLsizei>(layout.height), static_cast<GLsizei>(layout.depth));
        else
            glTextureStorage2D(scratch, 1, info.color.internalFormat, static_cast<GLsizei>(layout.width),
                               static_cast<GLsizei>(layout.height));
        std::vector<uint8_t> blocks(static_cast<size_t>(layout.rowBytes) * layout.blocksHigh * layout.depth);
        for (uint32_t slice = 0; slice < layout.depth; ++slice)
            for (uint32_t row = 0; row < layout.blocksHigh; ++row)
                std::memcpy(blocks.data() + (static_cast<size_t>(slice) * layout.blocksHigh + row) * layout.rowBytes,
                            impl.cpuMemory.Data() + layout.cpuOffset + slice * static_cast<size_t>(layout.depthPitch) +
                                row * layout.rowPitch,
                            layout.rowBytes);
        m_state->BindUnpackBuffer(0);
        if (volume)
            glCompressedTextureSubImage3D(scratch, 0, 0, 0, 0, static_cast<GLsizei>(layout.width),
                                          static_cast<GLsizei>(layout.height), static_cast<GLsizei>(layout.depth),
                                          info.color.internalFormat, static_cast<GLsizei>(blocks.size()), blocks.data());
        else
            glCompressedTextureSubImage2D(scratch, 0, 0, 0, static_cast<GLsizei>(layout.width),
                                          static_cast<GLsizei>(layout.height), info.color.internalFormat,
                                          static_cast<GLsizei>(blocks.size()), blocks.data());
        name = scratch;
        level = 0;
        z = 0;
    }
    const GLStorage& transfer = info.IsCompressed() ? decoded.color : *impl.storage;
    std::vector<uint8_t> tight(static_cast<size_t>(rowBytes) * rows);
    m_state->BindPackBuffer(0);
    glGetTextureSubImage(name, level, 0, 0, z, static_cast<GLsizei>(layout.width), static_cast<GLsizei>(layout.height),
                         static_cast<GLsizei>(layout.depth), transfer.format, transfer.type,
                         static_cast<GLsizei>(tight.size()), tight.data());
    if (scratch)
        glDeleteTextures(1, &scratch);
    ConvertFromGL(transfer.conversion, tight.data(), tight.size());
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(out + static_cast<size_t>(row) * dstRowPitch, tight.data() + static_cast<size_t>(row) * rowBytes,
                    rowBytes);
    return S_OK;
}

} // namespace Orvane::Gpu
