#include "platform/gpu/Resource.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/ResourceImpl.h"
#include "platform/window/GLContext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace Orvane::Gpu {

// ---- aligned memory --------------------------------------------------------------------

AlignedBlock::AlignedBlock(size_t size, bool zero)
{
    if (size == 0)
        return;
    m_data = static_cast<uint8_t*>(::operator new[](size, std::align_val_t(256), std::nothrow));
    if (!m_data)
        return;
    m_size = size;
    if (zero)
        std::memset(m_data, 0, size);
}

AlignedBlock::~AlignedBlock()
{
    if (m_data)
        ::operator delete[](m_data, std::align_val_t(256));
}

AlignedBlock::AlignedBlock(AlignedBlock&& other) noexcept : m_data(other.m_data), m_size(other.m_size)
{
    other.m_data = nullptr;
    other.m_size = 0;
}

AlignedBlock& AlignedBlock::operator=(AlignedBlock&& other) noexcept
{
    if (this != &other) {
        if (m_data)
            ::operator delete[](m_data, std::align_val_t(256));
        m_data = other.m_data;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_size = 0;
    }
    return *this;
}

// ---- layouts -----------------------------------------------------------------------------

bool ResourceImpl::AnyMapped() const
{
    return std::any_of(maps.begin(), maps.end(), [](const MapState& m) { return m.mapped; });
}

void ResourceImpl::BuildLayouts()
{
    layouts.clear();
    if (dimension == RESOURCE_DIMENSION_BUFFER) {
        SubresourceLayout layout;
        layout.width = byteWidth;
        layout.blocksWide = byteWidth;
        layout.rowBytes = byteWidth;
        layout.rowPitch = byteWidth;
        layout.depthPitch = byteWidth;
        layout.cpuSize = byteWidth;
        layouts.push_back(layout);
    } else {
        size_t offset = 0;
        for (uint32_t slice = 0; slice < arraySize; ++slice) {
            for (uint32_t mip = 0; mip < mipLevels; ++mip) {
                SubresourceLayout layout;
                layout.mip = mip;
                layout.slice = slice;
                layout.width = std::max(1u, width >> mip);
                layout.height = std::max(1u, height >> mip);
                layout.depth = dimension == RESOURCE_DIMENSION_TEXTURE3D ? std::max(1u, depth >> mip) : 1u;
                layout.blocksWide = GetBlocksWide(*format, layout.width);
                layout.blocksHigh = GetBlocksHigh(*format, layout.height);
                layout.rowBytes = GetRowBytes(*format, layout.width);
                layout.rowPitch = GetMappedRowPitch(*format, layout.width);
                layout.depthPitch = layout.rowPitch * layout.blocksHigh;
                layout.cpuOffset = offset;
                layout.cpuSize = static_cast<size_t>(layout.depthPitch) * layout.depth;
                offset += layout.cpuSize;
                layouts.push_back(layout);
            }
        }
    }
    maps.clear();
    maps.resize(layouts.size());
}

size_t ResourceImpl::TotalCpuSize() const
{
    if (layouts.empty())
        return 0;
    return layouts.back().cpuOffset + layouts.back().cpuSize;
}

// ---- resource ----------------------------------------------------------------------------

Resource::Resource(Device* device, ResourceImpl* impl) : DeviceChild(device), m_impl(impl)
{
}

Resource::~Resource()
{
    // GL objects belong to the process's context; without it they are already gone.
    if (Platform::GLContext::Exists()) {
        Context* context = GetDeviceNoRef() ? GetDeviceNoRef()->GetImmediateContextNoRef() : nullptr;
        for (PendingCopy& copy : m_impl->pending) {
            glDeleteSync(copy.fence);
            if (context) {
                context->State().RecycleBuffer(copy.buffer, copy.bufferSize);
            } else {
                glDeleteBuffers(1, &copy.buffer);
            }
        }
        if (m_impl->name != 0) {
            if (m_impl->dimension == RESOURCE_DIMENSION_BUFFER)
                glDeleteBuffers(1, &m_impl->name);
            else
                glDeleteTextures(1, &m_impl->name);
        }
    }
    delete m_impl;
}

uint32_t Resource::GetUsage() const { return m_impl->usage; }
uint32_t Resource::GetBindFlags() const { return m_impl->bindFlags; }
uint32_t Resource::GetCPUAccessFlags() const { return m_impl->cpuAccess; }
uint32_t Resource::GetMiscFlags() const { return m_impl->miscFlags; }
const FormatInfo* Resource::GetFormatInfo() const { return m_impl->format; }
uint32_t Resource::GetSubresourceCount() const { return m_impl->SubresourceCount(); }
uint32_t Resource::GetGLName() const { return m_impl->name; }
uint32_t Resource::GetGLTarget() const { return m_impl->target; }
uint32_t Resource::GetGLInternalFormat() const { return m_impl->internalFormat; }

void Resource::SetDebugName(const char* name)
{
    if (!name || m_impl->name == 0 || !Platform::GLContext::Exists())
        return;
    const GLenum identifier = m_impl->dimension == RESOURCE_DIMENSION_BUFFER ? GL_BUFFER : GL_TEXTURE;
    glObjectLabel(identifier, m_impl->name, -1, name);
}

Buffer::Buffer(Device* device, const BufferDesc& desc, ResourceImpl* impl) : Resource(device, impl), m_desc(desc)
{
}

void Buffer::GetDesc(BufferDesc* desc) const
{
    if (desc)
        *desc = m_desc;
}

Texture2D::Texture2D(Device* device, const Texture2DDesc& desc, ResourceImpl* impl)
    : Resource(device, impl), m_desc(desc)
{
}

void Texture2D::GetDesc(Texture2DDesc* desc) const
{
    if (desc)
        *desc = m_desc;
}

Texture3D::Texture3D(Device* device, const Texture3DDesc& desc, ResourceImpl* impl)
    : Resource(device, impl), m_desc(desc)
{
}

void Texture3D::GetDesc(Texture3DDesc* desc) const
{
    if (desc)
        *desc = m_desc;
}

// ---- views -------------------------------------------------------------------------------

View::View(Device* device, Resource* resource) : DeviceChild(device), m_resource(resource)
{
    if (m_resource)
        m_resource->AddRef();
}

View::~View()
{
    if (m_resource)
        m_resource->Release();
}

void View::GetResource(Resource** resource) const
{
    if (!resource)
        return;
    *resource = m_resource;
    if (m_resource)
        m_resource->AddRef();
}

uint32_t FullMipCount(uint32_t width, uint32_t height, uint32_t depth)
{
    uint32_t largest = std::max(width, std::max(height, depth));
    uint32_t count = 1;
    while (largest > 1) {
        largest >>= 1;
        ++count;
    }
    return count;
}

} // namespace Orvane::Gpu
