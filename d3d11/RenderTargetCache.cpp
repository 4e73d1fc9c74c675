#include "d3d11/RenderTargetCache.h"

#include "Core/System/Log.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/FormatBytesPerPixel.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/View.h"

#include <algorithm>

namespace Orvane::D3D11 {

namespace {

constexpr const char* kModule = "D3D11\\RenderTargetCache";
constexpr uint32_t kLargeBuffer = 0x8000000;

uint32_t ShaderViewFormat(Gpu::ShaderResourceView* view)
{
    if (!view)
        return 0;
    Gpu::ShaderResourceViewDesc desc{};
    view->GetDesc(&desc);
    return desc.Format;
}

uint32_t UAVFormat(Gpu::UnorderedAccessView* view)
{
    if (!view)
        return 0;
    Gpu::UnorderedAccessViewDesc desc{};
    view->GetDesc(&desc);
    return desc.Format;
}

uint64_t Samples(uint32_t count)
{
    return std::max<uint64_t>(1, count);
}

void LogLargeBuffer(uint64_t bytes)
{
    if (bytes > kLargeBuffer)
        ORV_LOG(0, kModule) << "Large buffer! " << bytes << " bytes";
}

// Pooled objects report no memory through the listener list and get no device events.
void Unregister(Core::RenderDeviceListener* listener)
{
    RenderDevice::Unregister(listener);
}

} // namespace

RenderTargetCache::RenderTargetCache()
{
    RenderDevice::Register(this);
}

RenderTargetCache::~RenderTargetCache()
{
    RenderDevice::Unregister(this);
    for (EntryList& list : m_lists) {
        for (CacheEntry* entry : list) {
            if (entry->resource)
                entry->resource->Release();
            delete entry;
        }
        list.clear();
    }
}

bool RenderTargetCache::OnLostDevice()
{
    ORV_LOG(0, kModule) << "RenderTargetCache.OnLostDevice";
    for (CacheEntry* entry : m_lists[kRenderTargets])
        if (!static_cast<RenderTarget*>(entry->resource)->OnLostDevice())
            return false;
    for (CacheEntry* entry : m_lists[kDepthStencils])
        if (!static_cast<DepthStencil*>(entry->resource)->OnLostDevice())
            return false;
    return true;
}

bool RenderTargetCache::OnResetDevice()
{
    ORV_LOG(0, kModule) << "RenderTargetCache.OnResetDevice";
    return true;
}

void RenderTargetCache::ResolveSize(int32_t& width, int32_t& height) const
{
    const RenderDevice* device = RenderDevice::GetD3D11Instance();
    const auto resolve = [](int32_t value, float deviceSize) {
        if (value >= 0)
            return value;
        const int32_t size = static_cast<int32_t>(deviceSize);
        const int32_t k = static_cast<int8_t>(static_cast<uint32_t>(value) & 0xFF);
        if (k < 0)
            return size >> -k;
        if (k > 0)
            return static_cast<int32_t>(static_cast<uint32_t>(size) << k);
        return size;
    };
    const float deviceWidth = device ? device->GetViewport().Width : 0.0f;
    const float deviceHeight = device ? device->GetViewport().Height : 0.0f;
    width = resolve(width, deviceWidth);
    height = resolve(height, deviceHeight);
}

void RenderTargetCache::AddToTally(uint32_t bytes)
{
    if (!m_allocTally.empty())
        m_allocTally.back() += bytes;
}

RenderTargetCache::CacheEntry* RenderTargetCache::Append(Kind kind, Core::RefCounter* resource)
{
    EntryList& list = m_lists[kind];
    if (list.capacity() == 0)
        list.reserve(16);
    auto* entry = new CacheEntry;
    entry->resource = resource;
    entry->lockCount = 1;
    entry->idleFrames = 0;
    list.push_back(entry);
    return entry;
}

namespace {

// The first idle entry of the list that matches; it becomes lent out.
template <typename T, typename Match>
T* TakeIdle(std::vector<RenderTargetCache::CacheEntry*>& list, Match match)
{
    for (RenderTargetCache::CacheEntry* entry : list) {
        if (entry->IsLocked())
            continue;
        T* object = static_cast<T*>(entry->resource);
        if (match(*object)) {
            entry->lockCount = 1;
            entry->idleFrames = 0;
            return object;
        }
    }
    return nullptr;
}

} // namespace

RenderTarget* RenderTargetCache::LockRenderTarget(int32_t width, int32_t height, uint32_t format,
                                                  uint32_t sampleCount)
{
    ResolveSize(width, height);
    // A created target is never smaller than 1 x 1 nor has fewer than 1 sample: match
    // what it will report.
    const uint32_t w = std::max(1u, static_cast<uint32_t>(width));
    const uint32_t h = std::max(1u, static_cast<uint32_t>(height));
    const uint32_t samples = std::max(1u, sampleCount);
    AddToTally(GetFormatBytesPerPixel(format) * w * h * samples);
    if (RenderTarget* target = TakeIdle<RenderTarget>(m_lists[kRenderTargets], [&](const RenderTarget& t) {
            const Gpu::Texture2DDesc& d = t.GetDesc();
            return d.Width == w && d.Height == h && d.Format == format && d.SampleDesc.Count == samples;
        }))
        return target;
    auto* target = new RenderTarget();
    if (!target->Create(w, h, format, samples)) {
        ORV_LOG(1, kModule) << "Failed to create rendertarget.";
        target->Release();
        return nullptr;
    }
    Unregister(target);
    if (target->GetTexture())
        Unregister(target->GetTexture());
    Append(kRenderTargets, target);
    return target;
}

DepthStencil* RenderTargetCache::LockDepthStencil(int32_t width, int32_t height, uint32_t depthFormat,
                                                  uint32_t sampleCount)
{
    ResolveSize(width, height);
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(height);
    AddToTally(GetFormatBytesPerPixel(depthFormat) * w * h * sampleCount);
    if (DepthStencil* depth = TakeIdle<DepthStencil>(m_lists[kDepthStencils], [&](const DepthStencil& d) {
            return d.GetDesc().Width == w && d.GetDesc().Height == h && d.GetViewDesc().Format == depthFormat &&
                   d.GetDesc().SampleDesc.Count == sampleCount;
        }))
        return depth;
    auto* depth = new DepthStencil();
    if (!depth->Create(w, h, depthFormat, sampleCount)) {
        ORV_LOG(1, kModule) << "Failed to create depthstencil.";
        depth->Release();
        return nullptr;
    }
    Unregister(depth);
    if (depth->GetTexture())
        Unregister(depth->GetTexture());
    Append(kDepthStencils, depth);
    return depth;
}

Texture* RenderTargetCache::LockTexture(uint32_t width, uint32_t height, uint32_t format, uint32_t viewFormat,
                                        uint32_t mipLevels, bool uav, uint32_t uavFormat)
{
    AddToTally(GetFormatBytesPerPixel(format) * width * height);
    if (Texture* texture = TakeIdle<Texture>(m_lists[kTextures], [&](const Texture& t) {
            const Gpu::Texture2DDesc& d = t.GetDesc();
            if (d.Width != width || d.Height != height || d.Format != format || d.MipLevels != mipLevels)
                return false;
            if ((t.GetUAV() != nullptr) != uav)
                return false;
            if (viewFormat != 0 && viewFormat != ShaderViewFormat(t.GetShaderView()))
                return false;
            return !t.GetUAV() || uavFormat == 0 || uavFormat == UAVFormat(t.GetUAV());
        }))
        return texture;
    auto* texture = new Texture();
    const bool blockCompressed = format >= 70 && format <= 84;
    const bool created = (uav || blockCompressed)
                             ? texture->Create(width, height, mipLevels, format, false, nullptr, 0, viewFormat, uav,
                                               uavFormat)
                             : texture->CreateWithMipRenderTargets(width, height, mipLevels, format, viewFormat);
    if (!created) {
        ORV_LOG(1, kModule) << "Failed to create texture.";
        texture->Release();
        return nullptr;
    }
    Unregister(texture);
    Append(kTextures, texture);
    return texture;
}

VolumeTexture* RenderTargetCache::LockVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t format,
                                                    uint32_t viewFormat, uint32_t mipLevels, bool uav)
{
    AddToTally(GetFormatBytesPerPixel(format) * width * height * depth);
    const uint32_t bindFlags = uav ? (Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_UNORDERED_ACCESS)
                                   : (Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET);
    if (VolumeTexture* volume = TakeIdle<VolumeTexture>(m_lists[kVolumeTextures], [&](const VolumeTexture& v) {
            const Gpu::Texture3DDesc& d = v.GetDesc();
            return d.Width == width && d.Height == height && d.Depth == depth && d.Format == format &&
                   d.MipLevels == mipLevels && d.BindFlags == bindFlags;
        }))
        return volume;
    auto* volume = new VolumeTexture();
    const bool created = uav ? volume->Create(width, height, depth, mipLevels, format, nullptr, 0, viewFormat, true)
                             : volume->CreateWithRenderTargets(width, height, depth, mipLevels, format, viewFormat);
    if (!created) {
        ORV_LOG(1, kModule) << "Failed to create volume texture.";
        volume->Release();
        return nullptr;
    }
    Unregister(volume);
    Append(kVolumeTextures, volume);
    return volume;
}

TextureArray* RenderTargetCache::LockTextureArray(int32_t width, int32_t height, uint32_t arraySize, uint32_t format,
                                                  uint32_t viewFormat, bool cube, uint32_t mipLevels, bool uav,
                                                  uint32_t extraMiscFlags, uint32_t extraBindFlags)
{
    ResolveSize(width, height);
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(height);
    // An array made with view format 0 reports its own format for its shader view.
    const uint32_t shaderViewFormat = viewFormat ? viewFormat : format;
    AddToTally(GetFormatBytesPerPixel(format) * w * h * arraySize);
    if (TextureArray* array = TakeIdle<TextureArray>(m_lists[kTextureArrays], [&](const TextureArray& a) {
            const Gpu::Texture2DDesc& d = a.GetDesc();
            if (d.Width != w || d.Height != h || d.ArraySize != arraySize || d.Format != format)
                return false;
            if (a.GetShaderViewDesc().Format != shaderViewFormat)
                return false;
            const bool targetFits = (a.GetRenderTargetView() && a.GetRenderTargetViewDesc().Format == format) ||
                                    (a.GetUAV() && uav);
            if (!targetFits)
                return false;
            if (((d.MiscFlags & Gpu::RESOURCE_MISC_TEXTURECUBE) != 0) != cube)
                return false;
            if (d.MipLevels != mipLevels || (a.GetUAV() != nullptr) != uav)
                return false;
            return (d.MiscFlags & extraMiscFlags) == extraMiscFlags &&
                   (d.BindFlags & extraBindFlags) == extraBindFlags && d.SampleDesc.Count == 1;
        }))
        return array;
    auto* array = new TextureArray();
    if (!array->CreateRenderTargetArray(w, h, arraySize, mipLevels, format, viewFormat, cube, uav, extraMiscFlags,
                                        extraBindFlags)) {
        ORV_LOG(1, kModule) << "Failed to create texture array.";
        array->Release();
        return nullptr;
    }
    Append(kTextureArrays, array);
    return array;
}

TextureArray* RenderTargetCache::LockDepthStencilArray(int32_t width, int32_t height, uint32_t arraySize,
                                                       uint32_t depthFormat, uint32_t shaderViewFormat,
                                                       uint32_t textureFormat, bool cube, uint32_t sampleCount)
{
    ResolveSize(width, height);
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(height);
    AddToTally(GetFormatBytesPerPixel(depthFormat) * w * h * arraySize);
    if (TextureArray* array = TakeIdle<TextureArray>(m_lists[kDepthStencilArrays], [&](const TextureArray& a) {
            const Gpu::Texture2DDesc& d = a.GetDesc();
            const uint32_t viewFormat = a.GetShaderView() ? a.GetShaderViewDesc().Format : 0;
            return d.Width == w && d.Height == h && d.ArraySize == arraySize && d.Format == textureFormat &&
                   viewFormat == shaderViewFormat && a.GetDepthStencilViewDesc().Format == depthFormat &&
                   ((d.MiscFlags & Gpu::RESOURCE_MISC_TEXTURECUBE) != 0) == cube &&
                   d.SampleDesc.Count == sampleCount;
        }))
        return array;
    auto* array = new TextureArray();
    if (!array->CreateDepthStencilArray(w, h, arraySize, textureFormat, depthFormat, shaderViewFormat, cube,
                                        sampleCount)) {
        ORV_LOG(1, kModule) << "Failed to create texture array.";
        array->Release();
        return nullptr;
    }
    Append(kDepthStencilArrays, array);
    return array;
}

StructuredBuffer* RenderTargetCache::LockStructuredBuffer(uint32_t count, uint32_t stride, bool append, bool counter)
{
    const uint32_t bytes = count * stride;
    AddToTally(bytes);
    if (StructuredBuffer* buffer = TakeIdle<StructuredBuffer>(m_lists[kStructuredBuffers], [&](const StructuredBuffer& b) {
            return b.GetElementCount() == count && b.GetStride() == stride && b.IsAppend() == append &&
                   b.IsCounter() == counter;
        }))
        return buffer;
    LogLargeBuffer(static_cast<uint64_t>(count) * stride);
    auto* buffer = new StructuredBuffer();
    bool created;
    if (counter)
        created = buffer->CreateAppendCounterBuffer(count, stride, true);
    else if (append)
        created = buffer->CreateAppendCounterBuffer(count, stride, false);
    else
        created = buffer->Create(count, stride, false, true, nullptr);
    if (!created) {
        ORV_LOG(1, kModule) << "Failed to create structured buffer.";
        buffer->Release();
        return nullptr;
    }
    Unregister(buffer);
    Append(kStructuredBuffers, buffer);
    return buffer;
}

RawBuffer* RenderTargetCache::LockRawBuffer(uint32_t size)
{
    AddToTally(size);
    // A raw buffer's size is rounded up to whole 32-bit words when it is created.
    const uint64_t rounded = (static_cast<uint64_t>(size) + 3) & ~static_cast<uint64_t>(3);
    if (RawBuffer* buffer = TakeIdle<RawBuffer>(m_lists[kRawBuffers], [&](const RawBuffer& b) {
            return b.GetDesc().ByteWidth == rounded;
        }))
        return buffer;
    LogLargeBuffer(size);
    auto* buffer = new RawBuffer();
    if (!buffer->Create(size, true, false)) {
        ORV_LOG(1, kModule) << "Failed to create raw buffer.";
        buffer->Release();
        return nullptr;
    }
    Unregister(buffer);
    Append(kRawBuffers, buffer);
    return buffer;
}

IndexBuffer* RenderTargetCache::LockIndexBuffer(uint32_t size)
{
    AddToTally(size);
    if (IndexBuffer* buffer = TakeIdle<IndexBuffer>(m_lists[kIndexBuffers], [&](const IndexBuffer& b) {
            return b.GetDesc().ByteWidth == size;
        }))
        return buffer;
    auto* buffer = new IndexBuffer();
    if (!buffer->Create(size, false, nullptr, true)) {
        ORV_LOG(1, kModule) << "Failed to create indexbuffer.";
        buffer->Release();
        return nullptr;
    }
    Unregister(buffer);
    Append(kIndexBuffers, buffer);
    return buffer;
}

void RenderTargetCache::Unlock(EntryList& list, const Core::RefCounter* resource)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->resource != resource)
            continue;
        const EntryList& cacheEntryList = list;
        ORV_ASSERT_AT(kModule, __LINE__, cacheEntryList[i]->IsLocked());
        list[i]->lockCount = 0;
        return;
    }
    ORV_FAIL(kModule) << "Error: trying to unlock a cache entry that is not managed by the cache";
}

void RenderTargetCache::UnlockRenderTarget(RenderTarget* target)
{
    Unlock(m_lists[kRenderTargets], target);
}

void RenderTargetCache::UnlockDepthStencil(DepthStencil* depthStencil)
{
    Unlock(m_lists[kDepthStencils], depthStencil);
}

void RenderTargetCache::UnlockTexture(Texture* texture)
{
    Unlock(m_lists[kTextures], texture);
}

void RenderTargetCache::UnlockVolumeTexture(VolumeTexture* texture)
{
    Unlock(m_lists[kVolumeTextures], texture);
}

void RenderTargetCache::UnlockTextureArray(TextureArray* array)
{
    const bool depth = array && array->GetDepthStencilView() != nullptr;
    Unlock(m_lists[depth ? kDepthStencilArrays : kTextureArrays], array);
}

void RenderTargetCache::UnlockStructuredBuffer(StructuredBuffer* buffer)
{
    Unlock(m_lists[kStructuredBuffers], buffer);
}

void RenderTargetCache::UnlockRawBuffer(RawBuffer* buffer)
{
    Unlock(m_lists[kRawBuffers], buffer);
}

void RenderTargetCache::UnlockIndexBuffer(IndexBuffer* buffer)
{
    Unlock(m_lists[kIndexBuffers], buffer);
}

void RenderTargetCache::Age()
{
    for (EntryList& list : m_lists)
        for (CacheEntry* entry : list)
            if (!entry->IsLocked())
                ++entry->idleFrames;
}

void RenderTargetCache::ReleaseUnlocked()
{
    for (EntryList& list : m_lists) {
        auto kept = list.begin();
        for (CacheEntry* entry : list) {
            if (entry->IsLocked()) {
                *kept++ = entry;
                continue;
            }
            entry->resource->Release();
            delete entry;
        }
        list.erase(kept, list.end());
    }
}

uint64_t RenderTargetCache::EntryMemory(Kind kind, const CacheEntry& entry)
{
    const Core::RefCounter* resource = entry.resource;
    switch (kind) {
    case kRenderTargets: {
        const Gpu::Texture2DDesc& d = static_cast<const RenderTarget*>(resource)->GetDesc();
        return uint64_t{GetFormatBytesPerPixel(d.Format)} * d.Width * d.Height * Samples(d.SampleDesc.Count);
    }
    case kDepthStencils: {
        const Gpu::Texture2DDesc& d = static_cast<const DepthStencil*>(resource)->GetDesc();
        return uint64_t{GetFormatBytesPerPixel(d.Format)} * d.Width * d.Height * Samples(d.SampleDesc.Count);
    }
    case kTextures: {
        const Gpu::Texture2DDesc& d = static_cast<const Texture*>(resource)->GetDesc();
        return uint64_t{GetFormatBytesPerPixel(d.Format)} * d.Width * d.Height;
    }
    case kVolumeTextures: {
        const Gpu::Texture3DDesc& d = static_cast<const VolumeTexture*>(resource)->GetDesc();
        return uint64_t{GetFormatBytesPerPixel(d.Format)} * d.Width * d.Height * d.Depth;
    }
    case kTextureArrays:
    case kDepthStencilArrays: {
        const Gpu::Texture2DDesc& d = static_cast<const TextureArray*>(resource)->GetDesc();
        return uint64_t{GetFormatBytesPerPixel(d.Format)} * d.Width * d.Height * d.ArraySize;
    }
    case kStructuredBuffers: {
        const auto* b = static_cast<const StructuredBuffer*>(resource);
        return uint64_t{b->GetElementCount()} * b->GetStride();
    }
    case kIndexBuffers:
        return static_cast<const IndexBuffer*>(resource)->GetDesc().ByteWidth;
    case kRawBuffers:
        return static_cast<const RawBuffer*>(resource)->GetDesc().ByteWidth;
    default:
        return 0;
    }
}

uint64_t RenderTargetCache::Trim(int32_t maxIdleFrames)
{
    uint64_t kept = 0;
    for (uint32_t kind = 0; kind < kKindCount; ++kind) {
        EntryList& list = m_lists[kind];
        auto out = list.begin();
        for (CacheEntry* entry : list) {
            if (entry->IsLocked() || entry->idleFrames < maxIdleFrames) {
                kept += EntryMemory(static_cast<Kind>(kind), *entry);
                *out++ = entry;
                continue;
            }
            entry->resource->Release();
            delete entry;
        }
        list.erase(out, list.end());
    }
    return kept >> 10;
}

uint64_t RenderTargetCache::GetMemorySizeKB() const
{
    uint64_t sum = 0;
    for (uint32_t kind = 0; kind < kKindCount; ++kind)
        for (const CacheEntry* entry : m_lists[kind])
            sum += EntryMemory(static_cast<Kind>(kind), *entry);
    return sum >> 10;
}

uint64_t RenderTargetCache::GetLockedMemorySizeKB() const
{
    uint64_t sum = 0;
    for (uint32_t kind = 0; kind < kKindCount; ++kind)
        for (const CacheEntry* entry : m_lists[kind])
            if (entry->IsLocked())
                sum += EntryMemory(static_cast<Kind>(kind), *entry);
    return sum >> 10;
}

uint64_t RenderTargetCache::GetKeptMemorySizeKB(int32_t maxIdleFrames) const
{
    uint64_t sum = 0;
    for (uint32_t kind = 0; kind < kKindCount; ++kind)
        for (const CacheEntry* entry : m_lists[kind])
            if (entry->IsLocked() || entry->idleFrames < maxIdleFrames)
                sum += EntryMemory(static_cast<Kind>(kind), *entry);
    return sum >> 10;
}

void RenderTargetCache::PushAllocTally()
{
    m_allocTally.push_back(0);
}

uint64_t RenderTargetCache::PopAllocTally()
{
    if (m_allocTally.empty()) {
        ORV_LOG(1, kModule) << "Alloc stack underflow";
        return 0;
    }
    const uint64_t value = m_allocTally.back();
    m_allocTally.pop_back();
    return value;
}

} // namespace Orvane::D3D11
