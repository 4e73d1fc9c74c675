// Creation of the four view kinds. Every description is checked and normalised before any
// GL object is made; every texture view gets a GL texture view of exactly the levels,
// layers, target and format it covers, so binding, attaching and clearing never need the
// description again.
#include "platform/gpu/View.h"

#include "Core/System/Log.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/PipelineImpl.h"
#include "platform/window/GLContext.h"

#include <algorithm>
#include <memory>

namespace Orvane::Gpu {

// ---- view objects ------------------------------------------------------------------------

ViewBase::ViewBase(Device* device, Resource* resource, ViewImpl* impl) : View(device, resource), m_impl(impl)
{
}

ViewBase::~ViewBase()
{
    if (Platform::GLContext::Exists()) {
        if (GetDeviceNoRef() && (m_impl->kind == ViewKind::RenderTarget || m_impl->kind == ViewKind::DepthStencil))
            ForgetFramebuffers(*GetDeviceNoRef(), m_impl->id);
        if (m_impl->ownsTexture)
            glDeleteTextures(1, &m_impl->texture);
        if (m_impl->bufferTexture)
            glDeleteTextures(1, &m_impl->bufferTexture);
        if (m_impl->counter)
            glDeleteBuffers(1, &m_impl->counter);
    }
    delete m_impl;
}

ShaderResourceView::ShaderResourceView(Device* device, Resource* resource, const ShaderResourceViewDesc& desc,
                                       ViewImpl* impl)
    : ViewBase(device, resource, impl), m_desc(desc)
{
}

void ShaderResourceView::GetDesc(ShaderResourceViewDesc* desc) const
{
    if (desc)
        *desc = m_desc;
}

RenderTargetView::RenderTargetView(Device* device, Resource* resource, const RenderTargetViewDesc& desc,
                                   ViewImpl* impl)
    : ViewBase(device, resource, impl), m_desc(desc)
{
}

void RenderTargetView::GetDesc(RenderTargetViewDesc* desc) const
{
    if (desc)
        *desc = m_desc;
}

DepthStencilView::DepthStencilView(Device* device, Resource* resource, const DepthStencilViewDesc& desc,
                                   ViewImpl* impl)
    : ViewBase(device, resource, impl), m_desc(desc)
{
}

void DepthStencilView::GetDesc(DepthStencilViewDesc* desc) const
{
    if (desc)
        *desc = m_desc;
}

UnorderedAccessView::UnorderedAccessView(Device* device, Resource* resource, const UnorderedAccessViewDesc& desc,
                                         ViewImpl* impl)
    : ViewBase(device, resource, impl), m_desc(desc)
{
}

void UnorderedAccessView::GetDesc(UnorderedAccessViewDesc* desc) const
{
    if (desc)
        *desc = m_desc;
}

bool ViewsOverlap(const ViewImpl& a, const ViewImpl& b)
{
    if (a.resource != b.resource || !a.resource)
        return false;
    if (a.IsBuffer())
        return a.offset < b.offset + b.size && b.offset < a.offset + a.size;
    return a.firstMip < b.firstMip + b.mipCount && b.firstMip < a.firstMip + a.mipCount &&
           a.firstSlice < b.firstSlice + b.sliceCount && b.firstSlice < a.firstSlice + a.sliceCount;
}

// ---- checks ----------------------------------------------------------------------------------

namespace {

#define ORV_VIEW_REFUSE(operation) ORV_LOG(1, kGpuModule) << operation << ": "

// The GL texture view a texture view is made of.
struct TexturePlan {
    GLenum target = 0;
    GLenum internalFormat = 0;
    uint32_t minLevel = 0;
    uint32_t numLevels = 1;
    uint32_t minLayer = 0;
    uint32_t numLayers = 1;
};

bool IsDepthStorage(const ResourceImpl& r)
{
    return r.storage && (r.storage->format == GL_DEPTH_COMPONENT || r.storage->format == GL_DEPTH_STENCIL);
}

// Formats that name a depth-stencil target ("D" formats): valid for depth-stencil views only.
bool IsDepthTargetFormat(const FormatInfo& f)
{
    return f.Has(FORMAT_FLAG_DEPTH) && !f.Has(FORMAT_FLAG_TYPELESS);
}

// Typeless names that read one plane of a depth-stencil resource.
bool IsPlaneFormat(uint32_t code)
{
    return code == FORMAT_R24_UNORM_X8_TYPELESS || code == FORMAT_X24_TYPELESS_G8_UINT ||
           code == FORMAT_R32_FLOAT_X8X24_TYPELESS || code == FORMAT_X32_TYPELESS_G8X24_UINT;
}

bool IsStencilPlaneFormat(uint32_t code)
{
    return code == FORMAT_X24_TYPELESS_G8_UINT || code == FORMAT_X32_TYPELESS_G8X24_UINT;
}

// The platform's casting rule: the resource's own format, or a member of its typeless family;
// unordered-access views of typeless colour resources may take any format of the same texel
// size (and GL view class).
bool FormatsCompatible(const FormatInfo& res, const FormatInfo& view, bool unorderedAccess)
{
    if (res.code == view.code)
        return true;
    if (!res.Has(FORMAT_FLAG_TYPELESS))
        return false;
    if (res.family != 0 && res.family == view.family)
        return true;
    return unorderedAccess && !res.Has(FORMAT_FLAG_DEPTH) && res.blockBytes == view.blockBytes &&
           res.viewClass != ViewClass::None && res.viewClass == view.viewClass;
}

bool IsBufferTextureFormat(GLenum f)
{
    switch (f) {
    case GL_R8: case GL_R16: case GL_R16F: case GL_R32F: case GL_R8I: case GL_R16I: case GL_R32I:
    case GL_R8UI: case GL_R16UI: case GL_R32UI: case GL_RG8: case GL_RG16: case GL_RG16F: case GL_RG32F:
    case GL_RG8I: case GL_RG16I: case GL_RG32I: case GL_RG8UI: case GL_RG16UI: case GL_RG32UI:
    case GL_RGB32F: case GL_RGB32I: case GL_RGB32UI: case GL_RGBA8: case GL_RGBA16: case GL_RGBA16F:
    case GL_RGBA32F: case GL_RGBA8I: case GL_RGBA16I: case GL_RGBA32I: case GL_RGBA8UI: case GL_RGBA16UI:
    case GL_RGBA32UI:
        return true;
    default:
        return false;
    }
}

// Resolves a count of "all remaining" and checks first + count against the total.
bool ResolveRange(const char* op, const char* what, uint32_t first, uint32_t& count, uint32_t total)
{
    if (count == ALL_REMAINING)
        count = first < total ? total - first : 0;
    if (first >= total || count == 0 || static_cast<uint64_t>(first) + count > total) {
        ORV_VIEW_REFUSE(op) << what << " " << first << " + " << count << " outside the resource's " << total;
        return false;
    }
    return true;
}

// Format of the view: the description's, or the resource's own for 0; checked for the kind.
const FormatInfo* ViewFormat(const char* op, const ResourceImpl& r, uint32_t code, ViewKind kind)
{
    const FormatInfo* view = GetFormatInfo(code ? code : r.format->code);
    if (!view) {
        ORV_VIEW_REFUSE(op) << "Format " << code << " (" << GetFormatName(code) << ") cannot be held by GL";
        return nullptr;
    }
    bool valid = true;
    switch (kind) {
    case ViewKind::ShaderResource:
        valid = !IsDepthTargetFormat(*view) && (!view->Has(FORMAT_FLAG_TYPELESS) || IsPlaneFormat(view->code));
        break;
    case ViewKind::RenderTarget:
        valid = view->Has(FORMAT_FLAG_RENDER_TARGET) && !view->Has(FORMAT_FLAG_TYPELESS);
        break;
    case ViewKind::DepthStencil:
        valid = IsDepthTargetFormat(*view);
        break;
    case ViewKind::UnorderedAccess:
        valid = view->Has(FORMAT_FLAG_UAV) && !view->Has(FORMAT_FLAG_TYPELESS);
        break;
    }
    if (!valid) {
        ORV_VIEW_REFUSE(op) << "Format " << view->code << " (" << view->name << ") is not a format for this view";
        return nullptr;
    }
    if (!FormatsCompatible(*r.format, *view, kind == ViewKind::UnorderedAccess)) {
        ORV_VIEW_REFUSE(op) << "Format " << view->code << " (" << view->name << ") cannot view a resource of format "
                            << r.format->code << " (" << r.format->name << ")";
        return nullptr;
    }
    return view;
}

// The GL internal format of a texture view: depth storage keeps its own (the plane is chosen
// by the depth-stencil texture mode), colour views take their format's.
GLenum ViewInternalFormat(const ResourceImpl& r, const FormatInfo& view)
{
    if (IsDepthStorage(r))
        return r.internalFormat;
    return view.color.internalFormat;
}

bool CheckGLViewClass(const char* op, const ResourceImpl& r, const FormatInfo& view, GLenum internalFormat)
{
    if (internalFormat == r.internalFormat)
        return true;
    if (r.format->viewClass != ViewClass::None && r.format->viewClass == view.viewClass &&
        view.viewClass != ViewClass::Depth)
        return true;
    ORV_VIEW_REFUSE(op) << "GL cannot view " << r.format->name << " storage as " << view.name;
    return false;
}

uint32_t MipSize(uint32_t size, uint32_t mip)
{
    return std::max(1u, size >> mip);
}

// Fills the common texture fields of a view.
void SetTextureFields(ViewImpl& v, const ResourceImpl& r, const FormatInfo& format, const TexturePlan& plan,
                      uint32_t topMip)
{
    v.resource = &r;
    v.format = &format;
    v.target = plan.target;
    v.internalFormat = plan.internalFormat;
    v.width = MipSize(r.width, topMip);
    v.height = MipSize(r.height, topMip);
    v.sampleCount = r.sampleCount;
    v.firstMip = topMip;
    v.mipCount = plan.numLevels;
    if (r.dimension == RESOURCE_DIMENSION_TEXTURE3D) {
        v.firstSlice = 0;
        v.sliceCount = 1;
    } else {
        v.firstSlice = plan.minLayer;
        v.sliceCount = plan.numLayers;
    }
    if (IsDepthStorage(r))
        v.plane = IsStencilPlaneFormat(format.code) ? ViewPlane::Stencil : ViewPlane::Depth;
    v.integer = format.Has(FORMAT_FLAG_UINT | FORMAT_FLAG_SINT) || v.plane == ViewPlane::Stencil;
}

// Makes the GL texture view of a plan and sets the parameters that belong to the view:
// swizzle and, for depth-stencil storage, the plane it reads.
bool MakeTextureView(const char* op, ViewImpl& v, const ResourceImpl& r, const TexturePlan& plan)
{
    Platform::GLContext::PollError(nullptr);
    GLuint name = 0;
    glGenTextures(1, &name);
    glTextureView(name, plan.target, r.name, plan.internalFormat, plan.minLevel, plan.numLevels, plan.minLayer,
                  plan.numLayers);
    if (Platform::GLContext::PollError(op) != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return false;
    }
    v.texture = name;
    v.ownsTexture = true;
    const uint32_t* s = v.format->swizzle;
    GLint swizzle[4] = {static_cast<GLint>(s[0]), static_cast<GLint>(s[1]), static_cast<GLint>(s[2]),
                        static_cast<GLint>(s[3])};
    if (r.storage->format == GL_DEPTH_STENCIL) {
        const bool stencil = v.plane == ViewPlane::Stencil;
        glTextureParameteri(name, GL_DEPTH_STENCIL_TEXTURE_MODE, stencil ? GL_STENCIL_INDEX : GL_DEPTH_COMPONENT);
        if (stencil) {
            // The platform reads stencil in the second channel.
            swizzle[0] = GL_ZERO;
            swizzle[1] = GL_RED;
            swizzle[2] = GL_ZERO;
            swizzle[3] = GL_ONE;
        }
    }
    glTextureParameteriv(name, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    return true;
}

bool IsCube(const ResourceImpl& r)
{
    return (r.miscFlags & RESOURCE_MISC_TEXTURECUBE) != 0;
}

// ---- shader-resource views of textures ---------------------------------------------------------

bool PlanTextureSrv(const char* op, const ResourceImpl& r, ShaderResourceViewDesc& d, TexturePlan& p)
{
    const bool volume = r.dimension == RESOURCE_DIMENSION_TEXTURE3D;
    const bool ms = r.sampleCount > 1;
    auto mips = [&](uint32_t& first, uint32_t& count) {
        if (!ResolveRange(op, "mip levels", first, count, r.mipLevels))
            return false;
        p.minLevel = first;
        p.numLevels = count;
        return true;
    };
    auto slices = [&](uint32_t first, uint32_t& count) {
        if (!ResolveRange(op, "array slices", first, count, r.arraySize))
            return false;
        p.minLayer = first;
        p.numLayers = count;
        return true;
    };
    if (volume != (d.ViewDimension == SRV_DIMENSION_TEXTURE3D)) {
        ORV_VIEW_REFUSE(op) << "ViewDimension " << d.ViewDimension << " does not suit a "
                            << (volume ? "3D" : "2D") << " texture";
        return false;
    }
    const bool wantsMs = d.ViewDimension == SRV_DIMENSION_TEXTURE2DMS || d.ViewDimension == SRV_DIMENSION_TEXTURE2DMSARRAY;
    if (!volume && wantsMs != ms) {
        ORV_VIEW_REFUSE(op) << "ViewDimension " << d.ViewDimension << " does not suit a texture of "
                            << r.sampleCount << " samples";
        return false;
    }
    switch (d.ViewDimension) {
    case SRV_DIMENSION_TEXTURE2D:
        p.target = GL_TEXTURE_2D;
        return mips(d.Texture2D.MostDetailedMip, d.Texture2D.MipLevels);
    case SRV_DIMENSION_TEXTURE2DARRAY:
        p.target = GL_TEXTURE_2D_ARRAY;
        return mips(d.Texture2DArray.MostDetailedMip, d.Texture2DArray.MipLevels) &&
               slices(d.Texture2DArray.FirstArraySlice, d.Texture2DArray.ArraySize);
    case SRV_DIMENSION_TEXTURE2DMS:
        p.target = GL_TEXTURE_2D_MULTISAMPLE;
        return true;
    case SRV_DIMENSION_TEXTURE2DMSARRAY:
        p.target = GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
        return slices(d.Texture2DMSArray.FirstArraySlice, d.Texture2DMSArray.ArraySize);
    case SRV_DIMENSION_TEXTURE3D:
        p.target = GL_TEXTURE_3D;
        return mips(d.Texture3D.MostDetailedMip, d.Texture3D.MipLevels);
    case SRV_DIMENSION_TEXTURECUBE:
        if (!IsCube(r) || r.arraySize < 6) {
            ORV_VIEW_REFUSE(op) << "ViewDimension TEXTURECUBE of a texture made without TEXTURECUBE";
            return false;
        }
        p.target = GL_TEXTURE_CUBE_MAP;
        p.numLayers = 6;
        return mips(d.TextureCube.MostDetailedMip, d.TextureCube.MipLevels);
    case SRV_DIMENSION_TEXTURECUBEARRAY: {
        if (!IsCube(r)) {
            ORV_VIEW_REFUSE(op) << "ViewDimension TEXTURECUBEARRAY of a texture made without TEXTURECUBE";
            return false;
        }
        TexCubeArraySrv& c = d.TextureCubeArray;
        if (c.NumCubes == ALL_REMAINING)
            c.NumCubes = c.First2DArrayFace < r.arraySize ? (r.arraySize - c.First2DArrayFace) / 6 : 0;
        uint32_t faces = c.NumCubes * 6;
        p.target = GL_TEXTURE_CUBE_MAP_ARRAY;
        return mips(c.MostDetailedMip, c.MipLevels) && slices(c.First2DArrayFace, faces);
    }
    default:
        ORV_VIEW_REFUSE(op) << "ViewDimension " << d.ViewDimension << " is not offered";
        return false;
    }
}

// ---- buffer views ---------------------------------------------------------------------------------

// Fills the buffer fields of a view from an element range; format null for structured and
// raw views. Logs and answers false when the range or the alignment cannot be honoured.
bool PlanBufferView(const char* op, const Device& device, const ResourceImpl& r, const FormatInfo* format,
                    uint32_t elementSize, uint32_t first, uint32_t count, ViewImpl& v)
{
    if (count == 0 || elementSize == 0 ||
        (static_cast<uint64_t>(first) + count) * elementSize > static_cast<uint64_t>(r.byteWidth)) {
        ORV_VIEW_REFUSE(op) << "elements " << first << " + " << count << " of " << elementSize
                            << " bytes outside the " << r.byteWidth << "-byte buffer";
        return false;
    }
    if (r.name == 0) {
        ORV_VIEW_REFUSE(op) << "a STAGING buffer cannot be viewed";
        return false;
    }
    v.resource = &r;
    v.format = format;
    v.buffer = r.name;
    v.offset = static_cast<GLintptr>(first) * elementSize;
    v.size = static_cast<GLsizeiptr>(count) * elementSize;
    const DeviceLimits& limits = device.GetLimits();
    if (format) {
        v.internalFormat = format->color.internalFormat;
        if (!IsBufferTextureFormat(v.internalFormat)) {
            ORV_VIEW_REFUSE(op) << "Format " << format->code << " (" << format->name
                                << ") cannot be read from a typed buffer";
            return false;
        }
        GLint alignment = 1;
        glGetIntegerv(GL_TEXTURE_BUFFER_OFFSET_ALIGNMENT, &alignment);
        if (alignment > 1 && v.offset % alignment != 0) {
            ORV_VIEW_REFUSE(op) << "FirstElement " << first << " puts the view at byte " << v.offset
                                << ", not a multiple of GL's " << alignment;
            return false;
        }
        v.integer = format->Has(FORMAT_FLAG_UINT | FORMAT_FLAG_SINT);
    } else if (limits.storageBufferOffsetAlignment > 1 && v.offset % limits.storageBufferOffsetAlignment != 0) {
        ORV_VIEW_REFUSE(op) << "FirstElement " << first << " puts the view at byte " << v.offset
                            << ", not a multiple of GL's " << limits.storageBufferOffsetAlignment;
        return false;
    }
    return true;
}

bool MakeBufferTexture(const char* op, ViewImpl& v)
{
    Platform::GLContext::PollError(nullptr);
    glCreateTextures(GL_TEXTURE_BUFFER, 1, &v.bufferTexture);
    glTextureBufferRange(v.bufferTexture, v.internalFormat, v.buffer, v.offset, v.size);
    return Platform::GLContext::PollError(op) == GL_NO_ERROR;
}

bool PlanBufferSrv(const char* op, const Device& device, const ResourceImpl& r, uint32_t stride,
                   ShaderResourceViewDesc& d, ViewImpl& v)
{
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t flags = 0;
    if (d.ViewDimension == SRV_DIMENSION_BUFFER) {
        first = d.Buffer.FirstElement;
        count = d.Buffer.NumElements;
    } else if (d.ViewDimension == SRV_DIMENSION_BUFFEREX) {
        first = d.BufferEx.FirstElement;
        count = d.BufferEx.NumElements;
        flags = d.BufferEx.Flags;
    } else {
        ORV_VIEW_REFUSE(op) << "ViewDimension " << d.ViewDimension << " does not suit a buffer";
        return false;
    }
    const bool structured = (r.miscFlags & RESOURCE_MISC_BUFFER_STRUCTURED) != 0;
    if (flags & BUFFEREX_SRV_FLAG_RAW) {
        if (d.Format != FORMAT_R32_TYPELESS || !(r.miscFlags & RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS)) {
            ORV_VIEW_REFUSE(op) << "a raw view needs Format R32_TYPELESS and a buffer made with raw views allowed";
            return false;
        }
        v.raw = true;
        return PlanBufferView(op, device, r, nullptr, 4, first, count, v);
    }
    if (structured) {
        if (d.Format != 0) {
            ORV_VIEW_REFUSE(op) << "Format " << d.Format << " on a structured buffer (must be 0)";
            return false;
        }
        v.structured = true;
        return PlanBufferView(op, device, r, nullptr, stride, first, count, v);
    }
    const FormatInfo* format = GetFormatInfo(d.Format);
    if (!format || format->Has(FORMAT_FLAG_TYPELESS) || format->IsCompressed() || format->Has(FORMAT_FLAG_DEPTH)) {
        ORV_VIEW_REFUSE(op) << "Format " << d.Format << " (" << GetFormatName(d.Format)
                            << ") is not a typed buffer format";
        return false;
    }
    return PlanBufferView(op, device, r, format, format->blockBytes, first, count, v);
}

bool PlanBufferUav(const char* op, const Device& device, const ResourceImpl& r, uint32_t stride,
                   UnorderedAccessViewDesc& d, ViewImpl& v)
{
    if (d.ViewDimension != UAV_DIMENSION_BUFFER) {
        ORV_VIEW_REFUSE(op) << "ViewDimension " << d.ViewDimension << " does not suit a buffer";
        return false;
    }
    const uint32_t flags = d.Buffer.Flags;
    const bool structured = (r.miscFlags & RESOURCE_MISC_BUFFER_STRUCTURED) != 0;
    if (flags & ~(BUFFER_UAV_FLAG_RAW | BUFFER_UAV_FLAG_APPEND | BUFFER_UAV_FLAG_COUNTER)) {
        ORV_VIEW_REFUSE(op) << "Buffer.Flags 0x" << std::hex << flags << std::dec << " has unknown bits";
        return false;
    }
    if (flags & BUFFER_UAV_FLAG_RAW) {
        if (flags != BUFFER_UAV_FLAG_RAW || d.Format != FORMAT_R32_TYPELESS ||
            !(r.miscFlags & RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS)) {
            ORV_VIEW_REFUSE(op) << "a raw view needs Format R32_TYPELESS and a buffer made with raw views allowed";
            return false;
        }
        v.raw = true;
        return PlanBufferView(op, device, r, nullptr, 4, d.Buffer.FirstElement, d.Buffer.NumElements, v);
    }
    if (flags & (BUFFER_UAV_FLAG_APPEND | BUFFER_UAV_FLAG_COUNTER)) {
        if (!structured || d.Format != 0 || flags == (BUFFER_UAV_FLAG_APPEND | BUFFER_UAV_FLAG_COUNTER)) {
            ORV_VIEW_REFUSE(op) << "append and counter views need a structured buffer, Format 0 and one of the flags";
            return false;
        }
    }
    if (structured) {
        if (d.Format != 0) {
            ORV_VIEW_REFUSE(op) << "Format " << d.Format << " on a structured buffer (must be 0)";
            return false;
        }
        v.structured = true;
        return PlanBufferView(op, device, r, nullptr, stride, d.Buffer.FirstElement,
                              d.Buffer.NumElements, v);
    }
    const FormatInfo* format = GetFormatInfo(d.Format);
    if (!format || !format->Has(FORMAT_FLAG_UAV) || format->Has(FORMAT_FLAG_TYPELESS)) {
        ORV_VIEW_REFUSE(op) << "Format " << d.Format << " (" << GetFormatName(d.Format)
                            << ") is not a typed unordered-access format";
        return false;
    }
    return PlanBufferView(op, device, r, format, format->blockBytes, d.Buffer.FirstElement, d.Buffer.NumElements, v);
}

uint32_t StructureStride(Resource* resource)
{
    return resource->GetType() == RESOURCE_DIMENSION_BUFFER ? static_cast<Buffer*>(resource)->Desc().StructureByteStride
                                                             : 0;
}

// Common entry checks of every creation.
Resource* CheckResource(const char* op, Resource* resource, uint32_t bindFlag, const char* bindName)
{
    if (!resource) {
        ORV_VIEW_REFUSE(op) << "no resource";
        return nullptr;
    }
    if (!(resource->Impl().bindFlags & bindFlag)) {
        ORV_VIEW_REFUSE(op) << "the resource was made without " << bindName << " binding (BindFlags 0x" << std::hex
                            << resource->Impl().bindFlags << std::dec << ")";
        return nullptr;
    }
    return resource;
}

} // namespace

// ---- shader-resource views ---------------------------------------------------------------------

Result Device::CreateShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc,
                                        ShaderResourceView** view)
{
    constexpr const char* op = "CreateShaderResourceView";
    if (view)
        *view = nullptr;
    if (!CheckThread(op))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (!CheckResource(op, resource, BIND_SHADER_RESOURCE, "shader-resource"))
        return E_INVALIDARG;
    const ResourceImpl& r = resource->Impl();
    auto impl = std::make_unique<ViewImpl>();
    impl->kind = ViewKind::ShaderResource;

    ShaderResourceViewDesc d;
    if (desc) {
        d = *desc;
    } else if (r.dimension == RESOURCE_DIMENSION_BUFFER) {
        if (!(r.miscFlags & RESOURCE_MISC_BUFFER_STRUCTURED)) {
            ORV_VIEW_REFUSE(op) << "a view of a buffer that is not structured needs a description";
            return E_INVALIDARG;
        }
        d.ViewDimension = SRV_DIMENSION_BUFFER;
        d.Buffer.FirstElement = 0;
        d.Buffer.NumElements = r.byteWidth / StructureStride(resource);
    } else {
        d.Format = r.format->code;
        if (r.dimension == RESOURCE_DIMENSION_TEXTURE3D)
            d.ViewDimension = SRV_DIMENSION_TEXTURE3D;
        else if (r.sampleCount > 1)
            d.ViewDimension = r.arraySize > 1 ? SRV_DIMENSION_TEXTURE2DMSARRAY : SRV_DIMENSION_TEXTURE2DMS;
        else if (IsCube(r))
            d.ViewDimension = r.arraySize > 6 ? SRV_DIMENSION_TEXTURECUBEARRAY : SRV_DIMENSION_TEXTURECUBE;
        else
            d.ViewDimension = r.arraySize > 1 ? SRV_DIMENSION_TEXTURE2DARRAY : SRV_DIMENSION_TEXTURE2D;
        d.Texture2DArray.MostDetailedMip = 0;
        d.Texture2DArray.MipLevels = ALL_REMAINING;
        d.Texture2DArray.FirstArraySlice = 0;
        d.Texture2DArray.ArraySize = ALL_REMAINING;
        if (d.ViewDimension == SRV_DIMENSION_TEXTURE2DMSARRAY) {
            d.Texture2DMSArray.FirstArraySlice = 0;
            d.Texture2DMSArray.ArraySize = ALL_REMAINING;
        } else if (d.ViewDimension == SRV_DIMENSION_TEXTURECUBEARRAY) {
            d.TextureCubeArray.First2DArrayFace = 0;
            d.TextureCubeArray.NumCubes = ALL_REMAINING;
        }
    }
    impl->dimension = d.ViewDimension;

    TexturePlan plan;
    if (r.dimension == RESOURCE_DIMENSION_BUFFER) {
        if (!PlanBufferSrv(op, *this, r, StructureStride(resource), d, *impl))
            return E_INVALIDARG;
    } else {
        const FormatInfo* format = ViewFormat(op, r, d.Format, ViewKind::ShaderResource);
        if (!format || !PlanTextureSrv(op, r, d, plan))
            return E_INVALIDARG;
        if (IsPlaneFormat(format->code) && !IsDepthStorage(r)) {
            ORV_VIEW_REFUSE(op) << "Format " << format->code << " (" << format->name
                                << ") does not read a texture of format " << r.format->name;
            return E_INVALIDARG;
        }
        d.Format = format->code;
        plan.internalFormat = ViewInternalFormat(r, *format);
        if (!CheckGLViewClass(op, r, *format, plan.internalFormat))
            return E_INVALIDARG;
        SetTextureFields(*impl, r, *format, plan, plan.minLevel);
    }
    if (!view)
        return S_FALSE;

    if (impl->IsBuffer()) {
        if (impl->format && !MakeBufferTexture(op, *impl))
            return E_OUTOFMEMORY;
    } else if (!MakeTextureView(op, *impl, r, plan)) {
        return E_OUTOFMEMORY;
    }
    impl->id = NextObjectId();
    *view = new ShaderResourceView(this, resource, d, impl.release());
    return S_OK;
}

// ---- render-target views -----------------------------------------------------------------------

Result Device::CreateRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc, RenderTargetView** view)
{
    constexpr const char* op = "CreateRenderTargetView";
    if (view)
        *view = nullptr;
    if (!CheckThread(op))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (!CheckResource(op, resource, BIND_RENDER_TARGET, "render-target"))
        return E_INVALIDARG;
    const ResourceImpl& r = resource->Impl();
    if (r.dimension == RESOURCE_DIMENSION_BUFFER) {
        ORV_VIEW_REFUSE(op) << "buffers cannot be render targets here";
        return E_INVALIDARG;
    }
    const bool volume = r.dimension == RESOURCE_DIMENSION_TEXTURE3D;
    const bool ms = r.sampleCount > 1;
    RenderTargetViewDesc d;
    if (desc) {
        d = *desc;
    } else {
        d.Format = r.format->code;
        if (volume) {
            d.ViewDimension = RTV_DIMENSION_TEXTURE3D;
            d.Texture3D.MipSlice = 0;
            d.Texture3D.FirstWSlice = 0;
            d.Texture3D.WSize = ALL_REMAINING;
        } else if (ms) {
            d.ViewDimension = r.arraySize > 1 ? RTV_DIMENSION_TEXTURE2DMSARRAY : RTV_DIMENSION_TEXTURE2DMS;
            d.Texture2DMSArray.FirstArraySlice = 0;
            d.Texture2DMSArray.ArraySize = ALL_REMAINING;
        } else {
            d.ViewDimension = r.arraySize > 1 ? RTV_DIMENSION_TEXTURE2DARRAY : RTV_DIMENSION_TEXTURE2D;
            d.Texture2DArray.MipSlice = 0;
            d.Texture2DArray.FirstArraySlice = 0;
            d.Texture2DArray.ArraySize = ALL_REMAINING;
        }
    }
    const FormatInfo* format = ViewFormat(op, r, d.Format, ViewKind::RenderTarget);
    if (!format)
        return E_INVALIDARG;
    d.Format = format->code;

    auto impl = std::make_unique<ViewImpl>();
    impl->kind = ViewKind::RenderTarget;
    impl->dimension = d.ViewDimension;
    TexturePlan plan;
    plan.internalFormat = ViewInternalFormat(r, *format);
    if (!CheckGLViewClass(op, r, *format, plan.internalFormat))
        return E_INVALIDARG;
    const bool wantsMs = d.ViewDimension == RTV_DIMENSION_TEXTURE2DMS || d.ViewDimension == RTV_DIMENSION_TEXTURE2DMSARRAY;
    if ((d.ViewDimension == RTV_DIMENSION_TEXTURE3D) != volume || (!volume && wantsMs != ms)) {
        ORV_VIEW_REFUSE(op) << "ViewDimension " << d.ViewDimension << " does not suit a "
                            << (volume ? "3D texture" : ms ? "multisampled texture" : "2D texture");
        return E_INVALIDARG;
    }
    uint32_t mip = 0;
    uint32_t one = 1;
    switch (d.ViewDimension) {
    case RTV_DIMENSION_TEXTURE2D:
        mip = d.Texture2D.MipSlice;
        plan.target = GL_TEXTURE_2D;
        if (!ResolveRange(op, "MipSlice", mip, one, r.mipLevels))
            return E_INVALIDARG;
        break;
    case RTV_DIMENSION_TEXTURE2DARRAY: {
        Tex2DArrayRtv& a = d.Texture2DArray;
        mip = a.MipSlice;
        if (!ResolveRange(op, "MipSlice", mip, one, r.mipLevels) ||
            !ResolveRange(op, "array slices", a.FirstArraySlice, a.ArraySize, r.arraySize))
            return E_INVALIDARG;
        plan.target = GL_TEXTURE_2D_ARRAY;
        plan.minLayer = a.FirstArraySlice;
        plan.numLayers = a.ArraySize;
        impl->attachLayer = a.ArraySize == 1 ? 0 : -1;
        break;
    }
    case RTV_DIMENSION_TEXTURE2DMS:
        plan.target = GL_TEXTURE_2D_MULTISAMPLE;
        break;
    case RTV_DIMENSION_TEXTURE2DMSARRAY: {
        Tex2DMSArrayRtv& a = d.Texture2DMSArray;
        if (!ResolveRange(op, "array slices", a.FirstArraySlice, a.ArraySize, r.arraySize))
            return E_INVALIDARG;
        plan.target = GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
        plan.minLayer = a.FirstArraySlice;
        plan.numLayers = a.ArraySize;
        impl->attachLayer = a.ArraySize == 1 ? 0 : -1;
        break;
    }
    case RTV_DIMENSION_TEXTURE3D: {
        Tex3DRtv& t = d.Texture3D;
        mip = t.MipSlice;
        if (!ResolveRange(op, "MipSlice", mip, one, r.mipLevels))
            return E_INVALIDARG;
        const uint32_t depth = MipSize(r.depth, mip);
        if (!ResolveRange(op, "W slices", t.FirstWSlice, t.WSize, depth))
            return E_INVALIDARG;
        if (t.WSize != 1 && t.WSize != depth) {
            ORV_VIEW_REFUSE(op) << "W slices " << t.FirstWSlice << " + " << t.WSize
                                << ": only one slice or all of them can be rendered here";
            return E_INVALIDARG;
        }
        plan.target = GL_TEXTURE_3D;
        impl->attachLayer = t.WSize == 1 ? static_cast<GLint>(t.FirstWSlice) : -1;
        break;
    }
    default:
        ORV_VIEW_REFUSE(op) << "ViewDimension " << d.ViewDimension << " is not offered";
        return E_INVALIDARG;
    }
    plan.minLevel = mip;
    SetTextureFields(*impl, r, *format, plan, mip);
    if (!view)
        return S_FALSE;
    if (!MakeTextureView(op, *impl, r, plan))
        return E_OUTOFMEMORY;
    impl->id = NextObjectId();
    *view = new RenderTargetView(this, resource, d, impl.release());
    return S_OK;
}

// ---- depth-stencil views -------------------------------------------------------------------------

Result Device::CreateDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc, DepthStencilView** view)
{
    constexpr const char* op = "CreateDepthStencilView";
    if (view)
        *view = nullptr;
    if (!CheckThread(op))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (!CheckResource(op, resource, BIND_DEPTH_STENCIL, "depth-stencil"))
        return E_INVALIDARG;
    const ResourceImpl& r = resource->Impl();
    const bool ms = r.sampleCount > 1;
    DepthStencilViewDesc d;
    if (desc) {
        d = *desc;
    } else {
        d.Format = r.format->code;
        d.ViewDimension = ms ? (r.arraySize > 1 ? DSV_DIMENSION_TEXTURE2DMSARRAY : DSV_DIMENSION_TEXTURE2DMS)
                             : (r.arraySize > 1 ? DSV_DIMENSION_TEXTURE2DARRAY : DSV_DIMENSION_TEXTURE2D);
        d.Texture2DArray.MipSlice = 0;
        d.Texture2DArray.FirstArraySlice = 0;
        d.Texture2DArray.ArraySize = ALL_REMAINING;
        if (ms) {
            d.Texture2DMSArray.FirstArraySlice = 0;
            d.Texture2DMSArray.ArraySize = ALL_REMAINING;
        }
    }
    if (d.Flags & ~static_cast<uint32_t>(DSV_READ_ONLY_DEPTH | DSV_READ_ONLY_STENCIL)) {
        ORV_VIEW_REFUSE(op) << "Flags 0x" << std::hex << d.Flags << std::dec << " has unknown bits";
        return E_INVALIDARG;
    }
    const FormatInfo* format = ViewFormat(op, r, d.Format, ViewKind::DepthStencil);
    if (!format)
        return E_INVALIDARG;
    d.Format = format->code;

    auto impl = std::make_unique<ViewImpl>();
    impl->kind = ViewKind::DepthStencil;
    impl->dimension = d.ViewDimension;
    impl->dsvFlags = d.Flags;
    TexturePlan plan;
    plan.internalFormat = r.internalFormat;
    const bool wantsMs = d.ViewDimension == DSV_DIMENSION_TEXTURE2DMS || d.ViewDimension == DSV_DIMENSION_TEXTURE2DMSARRAY;
    if (wantsMs != ms) {
        ORV_VIEW_REFUSE(op) << "ViewDimension " << d.ViewDimension << " does not suit a texture of " << r.sampleCount
                            << " samples";
        return E_INVALIDARG;
    }
    uint32_t mip = 0;
    uint32_t one = 1;
    switch (d.ViewDimension) {
    case DSV_DIMENSION_TEXTURE2D:
        mip = d.Texture2D.MipSlice;
        plan.target = GL_TEXTURE_2D;
        if (!ResolveRange(op, "MipSlice", mip, one, r.mipLevels))
            return E_INVALIDARG;
        break;
    case DSV_DIMENSION_TEXTURE2DARRAY: {
        Tex2DArrayDsv& a = d.Texture2DArray;
        mip = a.MipSlice;
        if (!ResolveRange(op, "MipSlice", mip, one, r.mipLevels) ||
            !ResolveRange(op, "array slices", a.FirstArraySlice, a.ArraySize, r.arraySize))
            return E_INVALIDARG;
        plan.target = GL_TEXTURE_2D_ARRAY;
        plan.minLayer = a.FirstArraySlice;
        plan.numLayers = a.ArraySize;
        impl->attachLayer = a.ArraySize == 1 ? 0 : -1;
        break;
    }
    case DSV_DIMENSION_TEXTURE2DMS:
        plan.target = GL_TEXTURE_2D_MULTISAMPLE;
        break;
    case DSV_DIMENSION_TEXTURE2DMSARRAY: {
        Tex2DMSArrayDsv& a = d.Texture2DMSArray;
        if (!ResolveRange(op, "array slices", a.FirstArraySlice, a.ArraySize, r.arraySize))
            return E_INVALIDARG;
        plan.target = GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
        plan.minLayer = a.FirstArraySlice;
        plan.numLayers = a.ArraySize;
        impl->attachLayer = a.ArraySize == 1 ? 0 : -1;
        break;
    }
    default:
        ORV_VIEW_REFUSE(op) << "ViewDimension " << d.ViewDimension << " is not offered";
        return E_INVALIDARG;
    }
    plan.minLevel = mip;
    SetTextureFields(*impl, r, *format, plan, mip);
    if (!view)
        return S_FALSE;
    if (!MakeTextureView(op, *impl, r, plan))
        return E_OUTOFMEMORY;
    impl->id = NextObjectId();
    *view = new DepthStencilView(this, resource, d, impl.release());
    return S_OK;
}

// ---- unordered-access views -------------------------------------------------------------------------

Result Device::CreateUnorderedAccessView(Resource* resource, const UnorderedAccessViewDesc* desc,
                                         UnorderedAccessView** view)
{
    constexpr const char* op = "CreateUnorderedAccessView";
    if (view)
        *view = nullptr;
    if (!CheckThread(op))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (!CheckResource(op, resource, BIND_UNORDERED_ACCESS, "unordered-access"))
        return E_INVALIDARG;
    const ResourceImpl& r = resource->Impl();
    const bool volume = r.dimension == RESOURCE_DIMENSION_TEXTURE3D;
    UnorderedAccessViewDesc d;
    if (desc) {
        d = *desc;
    } else if (r.dimension == RESOURCE_DIMENSION_BUFFER) {
        if (!(r.miscFlags & RESOURCE_MISC_BUFFER_STRUCTURED)) {
            ORV_VIEW_REFUSE(op) << "a view of a buffer that is not structured needs a description";
            return E_INVALIDARG;
        }
        d.ViewDimension = UAV_DIMENSION_BUFFER;
        d.Buffer.FirstElement = 0;
        d.Buffer.NumElements = r.byteWidth / StructureStride(resource);
        d.Buffer.Flags = 0;
    } else {
        d.Format = r.format->code;
        if (volume) {
            d.ViewDimension = UAV_DIMENSION_TEXTURE3D;
            d.Texture3D.MipSlice = 0;
            d.Texture3D.FirstWSlice = 0;
            d.Texture3D.WSize = ALL_REMAINING;
        } else {
            d.ViewDimension = r.arraySize > 1 ? UAV_DIMENSION_TEXTURE2DARRAY : UAV_DIMENSION_TEXTURE2D;
            d.Texture2DArray.MipSlice = 0;
            d.Texture2DArray.FirstArraySlice = 0;
            d.Texture2DArray.ArraySize = ALL_REMAINING;
        }
    }
    auto impl = std::make_unique<ViewImpl>();
    impl->kind = ViewKind::UnorderedAccess;
    impl->dimension = d.ViewDimension;

    TexturePlan plan;
    if (r.dimension == RESOURCE_DIMENSION_BUFFER) {
        if (!PlanBufferUav(op, *this, r, StructureStride(resource), d, *impl))
            return E_INVALIDARG;
    } else {
        if (r.sampleCount > 1) {
            ORV_VIEW_REFUSE(op) << "multisampled textures have no unordered-access views";
            return E_INVALIDARG;
        }
        const FormatInfo* format = ViewFormat(op, r, d.Format, ViewKind::UnorderedAccess);
        if (!format)
            return E_INVALIDARG;
        d.Format = format->code;
        plan.internalFormat = format->color.internalFormat;
        if (!CheckGLViewClass(op, r, *format, plan.internalFormat))
            return E_INVALIDARG;
        uint32_t mip = 0;
        uint32_t one = 1;
        switch (d.ViewDimension) {
        case UAV_DIMENSION_TEXTURE2D:
            if (volume)
                break;
            mip = d.Texture2D.MipSlice;
            plan.target = GL_TEXTURE_2D;
            if (!ResolveRange(op, "MipSlice", mip, one, r.mipLevels))
                return E_INVALIDARG;
            break;
        case UAV_DIMENSION_TEXTURE2DARRAY: {
            if (volume)
                break;
            Tex2DArrayUav& a = d.Texture2DArray;
            mip = a.MipSlice;
            if (!ResolveRange(op, "MipSlice", mip, one, r.mipLevels) ||
                !ResolveRange(op, "array slices", a.FirstArraySlice, a.ArraySize, r.arraySize))
                return E_INVALIDARG;
            plan.target = GL_TEXTURE_2D_ARRAY;
            plan.minLayer = a.FirstArraySlice;
            plan.numLayers = a.ArraySize;
            impl->layered = true;
            break;
        }
        case UAV_DIMENSION_TEXTURE3D: {
            if (!volume)
                break;
            Tex3DUav& t = d.Texture3D;
            mip = t.MipSlice;
            if (!ResolveRange(op, "MipSlice", mip, one, r.mipLevels))
                return E_INVALIDARG;
            const uint32_t depth = MipSize(r.depth, mip);
            if (!ResolveRange(op, "W slices", t.FirstWSlice, t.WSize, depth))
                return E_INVALIDARG;
            if (t.FirstWSlice != 0 || t.WSize != depth) {
                ORV_VIEW_REFUSE(op) << "W slices " << t.FirstWSlice << " + " << t.WSize
                                    << ": only all slices of a level can be bound here";
                return E_INVALIDARG;
            }
            plan.target = GL_TEXTURE_3D;
            impl->layered = true;
            break;
        }
        default:
            break;
        }
        if (plan.target == 0) {
            ORV_VIEW_REFUSE(op) << "ViewDimension " << d.ViewDimension << " does not suit a "
                                << (volume ? "3D" : "2D") << " texture";
            return E_INVALIDARG;
        }
        plan.minLevel = mip;
        SetTextureFields(*impl, r, *format, plan, mip);
    }
    if (!view)
        return S_FALSE;

    if (impl->IsBuffer()) {
        if (impl->format && !MakeBufferTexture(op, *impl))
            return E_OUTOFMEMORY;
        if (d.Buffer.Flags & (BUFFER_UAV_FLAG_APPEND | BUFFER_UAV_FLAG_COUNTER)) {
            glCreateBuffers(1, &impl->counter);
            const uint32_t zero = 0;
            glNamedBufferStorage(impl->counter, 4, &zero, GL_DYNAMIC_STORAGE_BIT);
        }
    } else if (!MakeTextureView(op, *impl, r, plan)) {
        return E_OUTOFMEMORY;
    }
    impl->id = NextObjectId();
    *view = new UnorderedAccessView(this, resource, d, impl.release());
    return S_OK;
}

} // namespace Orvane::Gpu

#undef ORV_VIEW_REFUSE
