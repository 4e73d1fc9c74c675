#include "platform/gpu/ResourceImpl.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Gpu {

// ---- context state -------------------------------------------------------------------------

void ContextState::Initialise()
{
    // Transfers are always byte-packed; row lengths change per call through the cache.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_IMAGE_HEIGHT, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    boundPackBuffer = 0;
    boundUnpackBuffer = 0;
    unpackRowLength = 0;
    unpackImageHeight = 0;
}

void ContextState::Release()
{
    for (const FreeBuffer& free : freeBuffers)
        glDeleteBuffers(1, &free.name);
    freeBuffers.clear();
    BindPackBuffer(0);
    BindUnpackBuffer(0);
}

void ContextState::BindPackBuffer(GLuint buffer)
{
    if (boundPackBuffer != buffer) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        boundPackBuffer = buffer;
    }
}

void ContextState::BindUnpackBuffer(GLuint buffer)
{
    if (boundUnpackBuffer != buffer) {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        boundUnpackBuffer = buffer;
    }
}

void ContextState::SetUnpackRowLength(GLint texels)
{
    if (unpackRowLength != texels) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, texels);
        unpackRowLength = texels;
    }
}

void ContextState::SetUnpackImageHeight(GLint rows)
{
    if (unpackImageHeight != rows) {
        glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, rows);
        unpackImageHeight = rows;
    }
}

GLuint ContextState::AcquireBuffer(size_t size, size_t* actualSize)
{
    // Reuse a free buffer that is large enough but not wastefully so.
    for (size_t i = 0; i < freeBuffers.size(); ++i) {
        if (freeBuffers[i].size >= size && freeBuffers[i].size <= size * 2 + 4096) {
            const FreeBuffer found = freeBuffers[i];
            freeBuffers.erase(freeBuffers.begin() + static_cast<std::ptrdiff_t>(i));
            *actualSize = found.size;
            return found.name;
        }
    }
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    const size_t allocated = std::max<size_t>(size, 4);
    glNamedBufferStorage(buffer, static_cast<GLsizeiptr>(allocated), nullptr, GL_MAP_READ_BIT | GL_CLIENT_STORAGE_BIT);
    *actualSize = allocated;
    return buffer;
}

void ContextState::RecycleBuffer(GLuint buffer, size_t size)
{
    constexpr size_t kMaxFree = 8;
    if (buffer == 0)
        return;
    if (freeBuffers.size() >= kMaxFree) {
        ForgetBuffer(freeBuffers.front().name);
        glDeleteBuffers(1, &freeBuffers.front().name);
        freeBuffers.erase(freeBuffers.begin());
    }
    freeBuffers.push_back(FreeBuffer{buffer, size});
}

void ContextState::ForgetBuffer(GLuint buffer)
{
    if (boundPackBuffer == buffer)
        boundPackBuffer = 0;
    if (boundUnpackBuffer == buffer)
        boundUnpackBuffer = 0;
}

// ---- conversions -----------------------------------------------------------------------------

void ConvertToGL(TransferConversion conversion, uint8_t* data, size_t size)
{
    if (conversion != TransferConversion::RotateD24S8)
        return;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        uint32_t word;
        std::memcpy(&word, data + i, 4);
        word = (word << 8) | (word >> 24); // depth to the top 24 bits, stencil to the low byte
        std::memcpy(data + i, &word, 4);
    }
}

void ConvertFromGL(TransferConversion conversion, uint8_t* data, size_t size)
{
    if (conversion != TransferConversion::RotateD24S8)
        return;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        uint32_t word;
        std::memcpy(&word, data + i, 4);
        word = (word >> 8) | (word << 24); // depth to the low 24 bits, stencil to the top byte
        std::memcpy(data + i, &word, 4);
    }
}

// ---- regions ---------------------------------------------------------------------------------

uint32_t GLZ(const ResourceImpl& impl, const SubresourceLayout& layout, uint32_t z)
{
    return impl.dimension == RESOURCE_DIMENSION_TEXTURE3D ? z : layout.slice + z;
}

size_t TightSize(const FormatInfo& info, const TexelRegion& region)
{
    return static_cast<size_t>(GetRowBytes(info, region.width)) * GetBlocksHigh(info, region.height) * region.depth;
}

namespace {

bool UsesTwoDimensionalCalls(const ResourceImpl& impl)
{
    return impl.target == GL_TEXTURE_2D;
}

void SubImage(const ResourceImpl& impl, const GLStorage& storage, const SubresourceLayout& layout,
              const TexelRegion& region, const void* data, size_t size)
{
    const GLint mip = static_cast<GLint>(layout.mip);
    const GLint x = static_cast<GLint>(region.x);
    const GLint y = static_cast<GLint>(region.y);
    const GLint z = static_cast<GLint>(GLZ(impl, layout, region.z));
    const GLsizei w = static_cast<GLsizei>(region.width);
    const GLsizei h = static_cast<GLsizei>(region.height);
    const GLsizei d = static_cast<GLsizei>(region.depth);
    if (impl.format->IsCompressed()) {
        if (UsesTwoDimensionalCalls(impl))
            glCompressedTextureSubImage2D(impl.name, mip, x, y, w, h, storage.internalFormat, static_cast<GLsizei>(size), data);
        else
            glCompressedTextureSubImage3D(impl.name, mip, x, y, z, w, h, d, storage.internalFormat,
                                          static_cast<GLsizei>(size), data);
    } else {
        if (UsesTwoDimensionalCalls(impl))
            glTextureSubImage2D(impl.name, mip, x, y, w, h, storage.format, storage.type, data);
        else
            glTextureSubImage3D(impl.name, mip, x, y, z, w, h, d, storage.format, storage.type, data);
    }
}

} // namespace

void UploadRegion(ContextState& state, const ResourceImpl& impl, const GLStorage& storage, uint32_t subresource,
                  const TexelRegion& region, const uint8_t* src, size_t rowPitch, size_t slicePitch)
{
    const FormatInfo& info = *impl.format;
    const SubresourceLayout& layout = impl.layouts[subresource];
    const uint32_t rowBytes = GetRowBytes(info, region.width);
    const uint32_t rows = GetBlocksHigh(info, region.height);
    const size_t tightSlice = static_cast<size_t>(rowBytes) * rows;
    const size_t tightSize = tightSlice * region.depth;

    state.BindUnpackBuffer(0);
    const bool tight = rowPitch == rowBytes && (region.depth == 1 || slicePitch == tightSlice);
    if (storage.conversion == TransferConversion::None) {
        if (tight) {
            state.SetUnpackRowLength(0);
            state.SetUnpackImageHeight(0);
            SubImage(impl, storage, layout, region, src, tightSize);
            return;
        }
        // Pitched rows of whole texels go straight through GL's row length.
        if (!info.IsCompressed() && rowPitch % info.blockBytes == 0 &&
            (region.depth == 1 || (slicePitch % rowPitch == 0 && slicePitch / rowPitch >= rows))) {
            state.SetUnpackRowLength(static_cast<GLint>(rowPitch / info.blockBytes));
            state.SetUnpackImageHeight(region.depth > 1 ? static_cast<GLint>(slicePitch / rowPitch) : 0);
            SubImage(impl, storage, layout, region, src, tightSize);
            state.SetUnpackRowLength(0);
            state.SetUnpackImageHeight(0);
            return;
        }
    }
    // Otherwise gather tight rows (reading only rowBytes of each row) and convert them.
    std::vector<uint8_t> packed(tightSize);
    for (uint32_t z = 0; z < region.depth; ++z)
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(packed.data() + z * tightSlice + static_cast<size_t>(row) * rowBytes,
                        src + z * slicePitch + row * rowPitch, rowBytes);
    ConvertToGL(storage.conversion, packed.data(), packed.size());
    state.SetUnpackRowLength(0);
    state.SetUnpackImageHeight(0);
    SubImage(impl, storage, layout, region, packed.data(), tightSize);
}

void UploadRegionFromBuffer(ContextState& state, const ResourceImpl& impl, const GLStorage& storage,
                            uint32_t subresource, const TexelRegion& region, GLuint buffer, size_t offset, size_t size)
{
    state.BindUnpackBuffer(buffer);
    state.SetUnpackRowLength(0);
    state.SetUnpackImageHeight(0);
    SubImage(impl, storage, impl.layouts[subresource], region, reinterpret_cast<const void*>(offset), size);
    state.BindUnpackBuffer(0);
}

void PackRegionToBuffer(ContextState& state, const ResourceImpl& impl, const GLStorage& storage,
                        uint32_t subresource, const TexelRegion& region, GLuint buffer, size_t offset, size_t size)
{
    const SubresourceLayout& layout = impl.layouts[subresource];
    state.BindPackBuffer(buffer);
    const GLint z = static_cast<GLint>(GLZ(impl, layout, region.z));
    if (impl.format->IsCompressed())
        glGetCompressedTextureSubImage(impl.name, static_cast<GLint>(layout.mip), static_cast<GLint>(region.x),
                                       static_cast<GLint>(region.y), z, static_cast<GLsizei>(region.width),
                                       static_cast<GLsizei>(region.height), static_cast<GLsizei>(region.depth),
                                       static_cast<GLsizei>(size), reinterpret_cast<void*>(offset));
    else
        glGetTextureSubImage(impl.name, static_cast<GLint>(layout.mip), static_cast<GLint>(region.x),
                             static_cast<GLint>(region.y), z, static_cast<GLsizei>(region.width),
                             static_cast<GLsizei>(region.height), static_cast<GLsizei>(region.depth), storage.format,
                             storage.type, static_cast<GLsizei>(size), reinterpret_cast<void*>(offset));
    state.BindPackBuffer(0);
}

void ZeroTexture(const ResourceImpl& impl)
{
    const FormatInfo& info = *impl.format;
    if (!info.IsCompressed()) {
        for (uint32_t mip = 0; mip < impl.mipLevels; ++mip)
            glClearTexImage(impl.name, static_cast<GLint>(mip), impl.storage->format, impl.storage->type, nullptr);
        return;
    }
    // Compressed textures cannot be cleared; all-zero blocks decode to black.
    const uint32_t layers = impl.dimension == RESOURCE_DIMENSION_TEXTURE3D ? 0 : impl.arraySize;
    std::vector<uint8_t> zeros;
    for (uint32_t mip = 0; mip < impl.mipLevels; ++mip) {
        const SubresourceLayout& layout = impl.layouts[mip];
        const uint32_t slices = layers ? layers : layout.depth;
        const size_t size = static_cast<size_t>(layout.rowBytes) * layout.blocksHigh * slices;
        if (zeros.size() < size)
            zeros.assign(size, 0);
        if (UsesTwoDimensionalCalls(impl))
            glCompressedTextureSubImage2D(impl.name, static_cast<GLint>(mip), 0, 0, static_cast<GLsizei>(layout.width),
                                          static_cast<GLsizei>(layout.height), impl.storage->internalFormat,
                                          static_cast<GLsizei>(size), zeros.data());
        else
            glCompressedTextureSubImage3D(impl.name, static_cast<GLint>(mip), 0, 0, 0, static_cast<GLsizei>(layout.width),
                                          static_cast<GLsizei>(layout.height), static_cast<GLsizei>(slices),
                                          impl.storage->internalFormat, static_cast<GLsizei>(size), zeros.data());
    }
}

} // namespace Orvane::Gpu
