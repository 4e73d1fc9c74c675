#pragma once
// GPU resources: buffers, 2D textures (arrays, cubes, multisampled) and 3D textures. Each
// keeps its normalised platform description apart from its GL names. STAGING resources
// have no GL object at all: their contents live in CPU memory.
#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/Object.h"

namespace Orvane::Gpu {

struct FormatInfo;
struct ResourceImpl;

class Resource : public DeviceChild {
public:
    virtual ResourceDimension GetType() const = 0;

    uint32_t GetUsage() const;
    uint32_t GetBindFlags() const;
    uint32_t GetCPUAccessFlags() const;
    uint32_t GetMiscFlags() const;

    // Format table entry; null for buffers.
    const FormatInfo* GetFormatInfo() const;

    // Number of subresources (mip levels x array slices; 1 for buffers and each 3D level
    // counts once).
    uint32_t GetSubresourceCount() const;

    // GL object: texture or buffer name (0 for STAGING), its target (GL_TEXTURE_2D,
    // GL_TEXTURE_2D_ARRAY, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_ARRAY,
    // GL_TEXTURE_2D_MULTISAMPLE(_ARRAY), GL_TEXTURE_3D, GL_BUFFER) and, for textures, the
    // sized internal format of its storage.
    uint32_t GetGLName() const;
    uint32_t GetGLTarget() const;
    uint32_t GetGLInternalFormat() const;

    void SetDebugName(const char* name) override;

    // Implementation state shared by the device and the context.
    ResourceImpl& Impl() { return *m_impl; }
    const ResourceImpl& Impl() const { return *m_impl; }

protected:
    Resource(Device* device, ResourceImpl* impl);
    ~Resource() override;

private:
    ResourceImpl* m_impl;
};

class Buffer final : public Resource {
public:
    ResourceDimension GetType() const override { return RESOURCE_DIMENSION_BUFFER; }
    void GetDesc(BufferDesc* desc) const;
    const BufferDesc& Desc() const { return m_desc; }

private:
    friend class Device;
    Buffer(Device* device, const BufferDesc& desc, ResourceImpl* impl);
    BufferDesc m_desc;
};

class Texture2D final : public Resource {
public:
    ResourceDimension GetType() const override { return RESOURCE_DIMENSION_TEXTURE2D; }
    // The normalised description (MipLevels 0 became the full chain).
    void GetDesc(Texture2DDesc* desc) const;
    const Texture2DDesc& Desc() const { return m_desc; }

private:
    friend class Device;
    Texture2D(Device* device, const Texture2DDesc& desc, ResourceImpl* impl);
    Texture2DDesc m_desc;
};

class Texture3D final : public Resource {
public:
    ResourceDimension GetType() const override { return RESOURCE_DIMENSION_TEXTURE3D; }
    void GetDesc(Texture3DDesc* desc) const;
    const Texture3DDesc& Desc() const { return m_desc; }

private:
    friend class Device;
    Texture3D(Device* device, const Texture3DDesc& desc, ResourceImpl* impl);
    Texture3DDesc m_desc;
};

// Base of the views (shader-resource, render-target, depth-stencil, unordered-access):
// a view keeps its resource alive for as long as it lives.
class View : public DeviceChild {
public:
    // Adds a reference to the resource.
    void GetResource(Resource** resource) const;
    Resource* GetResourceNoRef() const { return m_resource; }

protected:
    View(Device* device, Resource* resource);
    ~View() override;

private:
    Resource* m_resource;
};

// Full mip chain length of a size (1x1 has 1 level).
uint32_t FullMipCount(uint32_t width, uint32_t height, uint32_t depth = 1);

} // namespace Orvane::Gpu
