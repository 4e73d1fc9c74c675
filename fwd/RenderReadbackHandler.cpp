#include "fwd/RenderReadbackHandler.h"
#include "platform/gpu/Object.h"

#include "Core/Math/Half.h"
#include "Core/Renderer/SaveImageFile.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/ExportVideoPostProcessNode.h"
#include "fwd/ImageSaveWorkerThread.h"
#include "fwd/NGXUpscalerNode.h"
#include "fwd/RLECompressor.h"
#include "fwd/RenderContext.h"
#include "fwd/TiffWriter.h"
#include "fwd/VideoCompressionPostProcess.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/teximg/TexImg.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace Orvane::Fwd {

namespace {

constexpr uint32_t kFormatRGBA32F = 2;
constexpr uint32_t kFormatRGBA16F = 10;
constexpr uint32_t kFormatRGBA8 = 28;
constexpr uint32_t kFormatR32F = 41;
constexpr uint32_t kFormatR16F = 54;
constexpr uint32_t kFormatBC1 = 71;
constexpr uint32_t kFormatBC3 = 77;
constexpr uint32_t kFormatBC4 = 80;

// Per format code: the raw ring's format, the block ring's format and the CPU buffer factor.
struct FormatRow {
    uint32_t raw;
    uint32_t block;
    uint32_t cpuFactor;
};
constexpr FormatRow kFormats[] = {
    {kFormatRGBA8, kFormatBC1, 1},   // 0 plain 8-bit frames
    {kFormatRGBA8, kFormatBC1, 1},   // 1 DXT1 / HAP
    {kFormatRGBA8, kFormatBC3, 1},   // 2 DXT5 / HAP alpha
    {kFormatRGBA8, kFormatBC3, 1},   // 3 HAP Q
    {kFormatRGBA8, kFormatBC1, 1},   // 4 RLE and LC streams
    {kFormatRGBA8, kFormatBC4, 1},   // 5 BC4
    {kFormatRGBA16F, kFormatBC1, 2}, // 6 16-bit float RGBA
    {kFormatRGBA32F, kFormatBC1, 4}, // 7 32-bit float RGBA
    {kFormatR16F, kFormatBC1, 1},    // 8 16-bit float single channel
    {kFormatR32F, kFormatBC1, 1},    // 9 32-bit float single channel
};
constexpr int32_t kFormatCount = static_cast<int32_t>(std::size(kFormats));

uint32_t BytesPerPixel(uint32_t format)
{
    switch (format) {
    case kFormatRGBA16F: return 8;
    case kFormatRGBA32F: return 16;
    case kFormatR16F: return 2;
    default: return 4;
    }
}

uint32_t RoundUp(uint32_t value, uint32_t multiple) { return (value + multiple - 1) / multiple * multiple; }

uint32_t SystemProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<uint32_t>(count) : 1u;
}

RenderReadbackHandler::ProcessorCountFunction g_processorCount = SystemProcessorCount;

uint8_t ToByte(float value)
{
    // Saturating; NaN counts as 0.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// One row of a ring format as 8-bit RGBA: float formats saturate, single channels become
// grey with alpha 1.
void ConvertRow(const uint8_t* source, uint32_t format, uint32_t width, uint8_t* out)
{
    for (uint32_t x = 0; x < width; ++x) {
        float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        switch (format) {
        case kFormatRGBA16F: {
            uint16_t h[4];
            std::memcpy(h, source + x * 8, 8);
            for (int i = 0; i < 4; ++i)
                c[i] = Core::HalfToFloat(h[i]);
            break;
        }
        case kFormatRGBA32F: std::memcpy(c, source + x * 16, 16); break;
        case kFormatR16F: {
            uint16_t h;
            std::memcpy(&h, source + x * 2, 2);
            c[0] = c[1] = c[2] = Core::HalfToFloat(h);
            break;
        }
        case kFormatR32F:
            std::memcpy(&c[0], source + x * 4, 4);
            c[1] = c[2] = c[0];
            break;
        default: std::memcpy(out + x * 4, source + x * 4, 4); continue;
        }
        for (int i = 0; i < 4; ++i)
            out[x * 4 + i] = ToByte(c[i]);
    }
}

// The mapped frame as tight 8-bit RGBA rows.
bool ToRGBA8(const Gpu::MappedSubresource& mapped, uint32_t format, uint32_t width, uint32_t height,
             std::vector<uint8_t>& out)
{
    try {
        out.resize(static_cast<size_t>(width) * height * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t y = 0; y < height; ++y)
        ConvertRow(static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch, format,
                   width, out.data() + static_cast<size_t>(y) * width * 4);
    return true;
}

bool WriteDds(const std::string& nativePath, const Gpu::MappedSubresource& mapped, uint32_t format, uint32_t width,
              uint32_t height)
{
    if (nativePath.empty())
        return false;
    TexImg::Image image;
    image.width = width;
    image.height = height;
    image.format = format;
    image.rowPitch = mapped.RowPitch;
    image.slicePitch = static_cast<size_t>(mapped.RowPitch) * height;
    image.pixels = static_cast<uint8_t*>(mapped.pData);
    TexImg::TexMetadata metadata;
    metadata.width = width;
    metadata.height = height;
    metadata.depth = 1;
    metadata.arraySize = 1;
    metadata.mipLevels = 1;
    metadata.format = format;
    return TexImg::SaveToDDSFile(&image, 1, metadata, TexImg::DDS_FLAGS_NONE, nativePath.c_str()) ==
           TexImg::Result::Ok;
}

D3D11::RenderDevice* Device() { return D3D11::RenderDevice::GetD3D11Instance(); }


} // namespace

// ---------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------

RenderReadbackHandler::RenderReadbackHandler() = default;

RenderReadbackHandler::~RenderReadbackHandler()
{
    ReleaseResources();
    m_workers.Free();
}

void RenderReadbackHandler::SetProcessorCountFunction(ProcessorCountFunction function)
{
    g_processorCount = function ? function : SystemProcessorCount;
}

uint32_t RenderReadbackHandler::WorkerCountFor(uint32_t processors)
{
    const uint32_t count = processors > 1 ? processors - 1 : 1;
    return std::min(count, kMaxSaveWorkers);
}

bool RenderReadbackHandler::Create(uint32_t width, uint32_t height, int32_t format)
{
    ReleaseResources();
    m_format = format >= 0 && format < kFormatCount ? format : 0;
    const FormatRow& row = kFormats[m_format];
    if (width == 0 || height == 0)
        return false;
    for (uint32_t i = 0; i < kRingSize; ++i) {
        m_rawRing[i] = new D3D11::Texture();
        if (!m_rawRing[i]->CreateStaging(width, height, row.raw)) {
            ReleaseResources();
            return false;
        }
    }
    const uint64_t cpuBytes = 8ull * RoundUp(width, 16) * RoundUp(height, 16) * row.cpuFactor;
    try {
        m_cpuBuffer.assign(cpuBytes, 0);
    } catch (const std::bad_alloc&) {
        ReleaseResources();
        return false;
    }
    for (uint32_t i = 0; i < kRingSize; ++i) {
        m_blockRing[i] = new D3D11::Texture();
        if (!m_blockRing[i]->CreateStaging(RoundUp(width, 4), RoundUp(height, 4), row.block)) {
            ReleaseResources();
            return false;
        }
    }
    return true;
}

void RenderReadbackHandler::ReleaseResources()
{
    if (m_ownSource) {
        if (D3D11::RenderTargetCache* cache = D3D11::RenderDevice::CurrentRenderTargetCache())
            cache->UnlockRenderTarget(m_ownSource);
        m_ownSource = nullptr;
    }
    for (uint32_t i = 0; i < m_workers.GetCount(); ++i)
        (*m_workers.At(i))->RequestStop();
    for (uint32_t i = 0; i < kRingSize; ++i) {
        Gpu::SafeRelease(m_rawRing[i]);
        Gpu::SafeRelease(m_blockRing[i]);
        Gpu::SafeRelease(m_streamRing[i]);
        Gpu::SafeRelease(m_sizeRing[i]);
    }
    m_cpuBuffer.clear();
    m_cpuBuffer.shrink_to_fit();
    if (m_rleCompressor) {
        m_rleCompressor->Release();
        delete m_rleCompressor;
        m_rleCompressor = nullptr;
    }
    delete m_lcEncoder;
    m_lcEncoder = nullptr;
    delete m_upscaler;
    m_upscaler = nullptr;
    // Each worker writes the image it holds before it ends.
    for (uint32_t i = 0; i < m_workers.GetCount(); ++i) {
        ImageSaveWorkerThread* worker = *m_workers.At(i);
        worker->Join();
        delete worker;
    }
    m_workers.Clear();
}

// ---------------------------------------------------------------------------------------
// Frame source
// ---------------------------------------------------------------------------------------

D3D11::RenderTarget* RenderReadbackHandler::FindSource(SourceRule rule, bool ownTarget) const
{
    if (ownTarget && m_ownSource)
        return m_ownSource;
    D3D11::RenderDevice* device = Device();
    if (!device)
        return nullptr;
    D3D11::RenderTarget* frame = device->GetOutputTarget();
    D3D11::RenderTarget* target = device->GetPresentTarget() ? device->GetPresentTarget() : frame;
    if (rule == SourceRule::kFrameTarget) {
        target = frame;
    } else if (rule == SourceRule::kCopy) {
        const D3D11::Texture* slot = m_rawRing[m_rawWrite & (kRingSize - 1)];
        if (slot && slot->GetDesc().Format == kFormatRGBA16F)
            target = frame;
    }
    // The export effect's own target, once it has rendered the frame into it.
    if (m_sourceNode) {
        auto* node = static_cast<Core::BaseNode*>(m_sourceNode);
        if (node->IsKindOf(ExportVideoPostProcessNode::kTypeId)) {
            if (D3D11::RenderTarget* exportTarget = static_cast<ExportVideoPostProcessNode*>(node)->GetOutputTarget())
                target = exportTarget;
        }
    }
    return target;
}

// ---------------------------------------------------------------------------------------
// Raw frames
// ---------------------------------------------------------------------------------------

bool RenderReadbackHandler::CopyFrame()
{
    D3D11::Texture* slot = m_rawRing[m_rawWrite & (kRingSize - 1)];
    if (!slot || !HasFreeSlot(m_rawRead, m_rawWrite))
        return false;
    D3D11::RenderTarget* source = FindSource(SourceRule::kCopy, true);
    if (!source)
        return false;
    Gpu::Context* context = D3D11::RenderDevice::CurrentContext();
    if (source->GetTexture() && source->GetTexture()->GetTexture2D() && context)
        context->CopyResource(slot->GetTexture2D(), source->GetTexture()->GetTexture2D());
    ++m_rawWrite;
    return true;
}

bool RenderReadbackHandler::ReadFrame(bool wait, bool convert)
{
    if (m_rawRead >= m_rawWrite)
        return false;
    D3D11::Texture* slot = m_rawRing[m_rawRead & (kRingSize - 1)];
    if (!slot)
        return false;
    Gpu::MappedSubresource mapped;
    if (!slot->LockRead(0, mapped, MustWait(wait, m_rawRead, m_rawWrite)))
        return false;
    const Gpu::Texture2DDesc& desc = slot->GetDesc();
    const size_t rowBytes = static_cast<size_t>(desc.Width) * BytesPerPixel(desc.Format);
    if (rowBytes * desc.Height <= m_cpuBuffer.size()) {
        const bool swap = convert && desc.Format == kFormatRGBA8;
        for (uint32_t y = 0; y < desc.Height; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch;
            uint8_t* out = m_cpuBuffer.data() + y * rowBytes;
            if (!swap) {
                std::memcpy(out, row, rowBytes);
                continue;
            }
            for (size_t x = 0; x < rowBytes; x += 4) {
                out[x] = row[x + 2];
                out[x + 1] = row[x + 1];
                out[x + 2] = row[x];
                out[x + 3] = row[x + 3];
            }
        }
    }
    slot->Unlock(0);
    ++m_rawRead;
    return true;
}

const uint8_t* RenderReadbackHandler::GetFrameData()
{
    return m_rawRead != 0 && !m_cpuBuffer.empty() ? m_cpuBuffer.data() : nullptr;
}

const uint8_t* RenderReadbackHandler::GetCompressedData()
{
    return m_compressedRead != 0 && !m_cpuBuffer.empty() ? m_cpuBuffer.data() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Block-compressed frames
// ---------------------------------------------------------------------------------------

bool RenderReadbackHandler::EncodeBlocks(D3D11::Texture* source, D3D11::Texture* destination, uint32_t blockFormat)
{
    // The blocks are encoded by the image toolkit from a staging copy of the source, the
    // edges repeated up to the block texture's size (a multiple of 4).
    Gpu::Context* context = D3D11::RenderDevice::CurrentContext();
    if (!source || !source->GetTexture2D() || !destination || !context)
        return false;
    const Gpu::Texture2DDesc& sourceDesc = source->GetDesc();
    auto* staging = new D3D11::Texture();
    bool done = false;
    std::vector<uint8_t> rgba;
    if (staging->CreateStaging(sourceDesc.Width, sourceDesc.Height, sourceDesc.Format)) {
        context->CopyResource(staging->GetTexture2D(), source->GetTexture2D());
        Gpu::MappedSubresource mapped;
        if (staging->LockRead(0, mapped, true)) {
            done = ToRGBA8(mapped, sourceDesc.Format, sourceDesc.Width, sourceDesc.Height, rgba);
            staging->Unlock(0);
        }
    }
    staging->Release();
    if (!done)
        return false;

    const uint32_t width = destination->GetDesc().Width;
    const uint32_t height = destination->GetDesc().Height;
    std::vector<uint8_t> padded(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t sy = std::min(y, sourceDesc.Height - 1);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t sx = std::min(x, sourceDesc.Width - 1);
            std::memcpy(&padded[(static_cast<size_t>(y) * width + x) * 4],
                        &rgba[(static_cast<size_t>(sy) * sourceDesc.Width + sx) * 4], 4);
        }
    }
    TexImg::Image image;
    image.width = width;
    image.height = height;
    image.format = kFormatRGBA8;
    image.rowPitch = static_cast<size_t>(width) * 4;
    image.slicePitch = image.rowPitch * height;
    image.pixels = padded.data();
    TexImg::ScratchImage blocks;
    if (TexImg::Compress(image, blockFormat, TexImg::TEX_COMPRESS_DEFAULT, TexImg::TEX_THRESHOLD_DEFAULT, blocks) !=
            TexImg::Result::Ok ||
        !blocks.GetImages())
        return false;
    const TexImg::Image& encoded = blocks.GetImages()[0];
    Gpu::MappedSubresource mapped;
    if (!destination->Lock(0, mapped, true))
        return false;
    const size_t rowBytes = std::min<size_t>(encoded.rowPitch, mapped.RowPitch);
    for (uint32_t row = 0; row < height / 4; ++row)
        std::memcpy(static_cast<uint8_t*>(mapped.pData) + static_cast<size_t>(row) * mapped.RowPitch,
                    encoded.pixels + row * encoded.rowPitch, rowBytes);
    destination->Unlock(0);
    return true;
}

bool RenderReadbackHandler::CompressFrame(bool /*alpha*/)
{
    if (!HasFreeSlot(m_compressedRead, m_compressedWrite))
        return false;
    D3D11::RenderTarget* source = FindSource(SourceRule::kDefault, true);
    D3D11::Texture* destination = m_blockRing[m_compressedWrite & (kRingSize - 1)];
    if (!source || !destination)
        return false;
    bool compressed = false;
    // HAP Q (scaled YCoCg in BC3) has no encoder here.
    if (m_format != 3)
        compressed = EncodeBlocks(source->GetTexture(), destination, destination->GetDesc().Format);
    ++m_compressedWrite;
    return compressed;
}

bool RenderReadbackHandler::ReadCompressedFrame(bool wait)
{
    if (m_compressedRead >= m_compressedWrite)
        return false;
    D3D11::Texture* slot = m_blockRing[m_compressedRead & (kRingSize - 1)];
    if (!slot)
        return false;
    Gpu::MappedSubresource mapped;
    if (!slot->LockRead(0, mapped, MustWait(wait, m_compressedRead, m_compressedWrite)))
        return false;
    const Gpu::Texture2DDesc& desc = slot->GetDesc();
    const size_t rowBytes = static_cast<size_t>(desc.Width) * (desc.Format == kFormatBC3 ? 4 : 2);
    const uint32_t rows = desc.Height / 4;
    if (rowBytes * rows <= m_cpuBuffer.size()) {
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(m_cpuBuffer.data() + row * rowBytes,
                        static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(row) * mapped.RowPitch,
                        rowBytes);
    }
    slot->Unlock(0);
    ++m_compressedRead;
    return true;
}

// ---------------------------------------------------------------------------------------
// Run-length and LC streams
// ---------------------------------------------------------------------------------------

bool RenderReadbackHandler::CompressFrameRLE(bool rgba)
{
    if (!HasFreeSlot(m_compressedRead, m_compressedWrite))
        return false;
    D3D11::RenderTarget* source = FindSource(SourceRule::kDefault, true);
    if (!source || !source->GetTexture())
        return false;
    const uint32_t slot = m_compressedWrite & (kRingSize - 1);
    const uint64_t elements = 2ull * source->GetWidth() * source->GetHeight();
    if (elements * 4 > RLECompressor::kMaxStorageBufferBytes)
        return false;
    // A stream buffer of an earlier, smaller frame is made anew.
    if (m_streamRing[slot] && m_streamRing[slot]->GetElementCount() < elements)
        Gpu::SafeRelease(m_streamRing[slot]);
    if (!m_streamRing[slot]) {
        m_streamRing[slot] = new D3D11::StructuredBuffer();
        if (!m_streamRing[slot]->CreateStaging(static_cast<uint32_t>(elements), 4)) {
            Gpu::SafeRelease(m_streamRing[slot]);
            return false;
        }
    }
    if (!m_sizeRing[slot]) {
        m_sizeRing[slot] = new D3D11::StructuredBuffer();
        if (!m_sizeRing[slot]->CreateStaging(4, 4)) {
            Gpu::SafeRelease(m_sizeRing[slot]);
            return false;
        }
    }
    if (!m_rleCompressor)
        m_rleCompressor = new RLECompressor();
    RenderContext context;
    const bool compressed =
        m_rleCompressor->Compress(m_streamRing[slot], m_sizeRing[slot], source->GetTexture(), &context, rgba);
    ++m_compressedWrite;
    return compressed;
}

bool RenderReadbackHandler::ReadRLEFrame(uint32_t* length, bool wait)
{
    if (length)
        *length = 0;
    if (m_compressedRead >= m_compressedWrite)
        return false;
    const uint32_t slot = m_compressedRead & (kRingSize - 1);
    D3D11::StructuredBuffer* stream = m_streamRing[slot];
    D3D11::StructuredBuffer* size = m_sizeRing[slot];
    if (!stream || !size)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(stream->LockRead(MustWait(wait, m_compressedRead, m_compressedWrite)));
    if (!bytes)
        return false;
    const auto* sizes = static_cast<const uint32_t*>(size->LockRead(true));
    uint32_t frameLength = 0;
    if (sizes) {
        const uint64_t n = sizes[0];
        const uint64_t streamBytes = static_cast<uint64_t>(stream->GetElementCount()) * stream->GetStride();
        // A count that the stream or the CPU buffer cannot hold gives no frame.
        if (n <= streamBytes && n + 7 <= m_cpuBuffer.size()) {
            uint8_t* out = m_cpuBuffer.data();
            const uint32_t total = static_cast<uint32_t>(n + 7);
            out[0] = static_cast<uint8_t>(total >> 24);
            out[1] = static_cast<uint8_t>(total >> 16);
            out[2] = static_cast<uint8_t>(total >> 8);
            out[3] = static_cast<uint8_t>(total);
            out[4] = 0;
            out[5] = 0;
            std::memcpy(out + 6, bytes, n);
            out[6 + n] = 0;
            frameLength = total;
        }
        size->Unlock();
    }
    stream->Unlock();
    ++m_compressedRead;
    if (length)
        *length = frameLength;
    return frameLength != 0;
}

bool RenderReadbackHandler::CompressFrameLC(uint32_t quality, bool alpha)
{
    static constexpr float kLuma[5] = {0.35f, 0.25f, 0.15f, 0.05f, 0.002f};
    static constexpr float kChroma[5] = {1.4f, 1.0f, 0.6f, 0.2f, 0.005f};
    if (!HasFreeSlot(m_compressedRead, m_compressedWrite))
        return false;
    D3D11::RenderTarget* source = FindSource(SourceRule::kFrameTarget, true);
    D3D11::RenderTargetCache* cache = D3D11::RenderDevice::CurrentRenderTargetCache();
    if (!source || !source->GetTexture() || !cache)
        return false;
    if (!m_lcEncoder)
        m_lcEncoder = new VideoCompressionPostProcess();
    const uint32_t level = std::min(quality / 200u, 4u);
    m_lcEncoder->m_lumaErrorThreshold.SetDefaultValue(kLuma[level]);
    m_lcEncoder->m_chromaErrorThreshold.SetDefaultValue(kChroma[level]);
    RenderContext context;
    m_lcEncoder->EvaluateEnvelopes(context, 0.0, 0);

    const uint64_t elements = static_cast<uint64_t>(source->GetWidth()) * source->GetHeight();
    if (elements == 0 || elements * 4 > RLECompressor::kMaxStorageBufferBytes)
        return false;
    D3D11::StructuredBuffer* buffer = cache->LockStructuredBuffer(static_cast<uint32_t>(elements), 4, false, false);
    if (!buffer)
        return false;
    buffer->ClearUAV(0);
    const bool encoded = m_lcEncoder->EncodeTexture(buffer, context, source->GetTexture(), alpha);
    const uint32_t slot = m_compressedWrite & (kRingSize - 1);
    if (encoded) {
        if (m_streamRing[slot] && m_streamRing[slot]->GetElementCount() != buffer->GetElementCount())
            Gpu::SafeRelease(m_streamRing[slot]);
        if (!m_streamRing[slot]) {
            m_streamRing[slot] = new D3D11::StructuredBuffer();
            if (!m_streamRing[slot]->CreateStaging(buffer->GetElementCount(), buffer->GetStride()))
                Gpu::SafeRelease(m_streamRing[slot]);
        }
        if (m_streamRing[slot])
            D3D11::RenderDevice::CurrentContext()->CopyResource(m_streamRing[slot]->GetBuffer(), buffer->GetBuffer());
    }
    cache->UnlockStructuredBuffer(buffer);
    ++m_compressedWrite;
    return encoded;
}

bool RenderReadbackHandler::ReadLCFrame(uint32_t* length, bool wait)
{
    if (length)
        *length = 0;
    if (m_compressedRead >= m_compressedWrite)
        return false;
    D3D11::StructuredBuffer* stream = m_streamRing[m_compressedRead & (kRingSize - 1)];
    if (!stream) {
        // A failed capture left no stream: its slot gives no frame.
        ++m_compressedRead;
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(stream->LockRead(MustWait(wait, m_compressedRead, m_compressedWrite)));
    if (!bytes)
        return false;
    const uint64_t streamBytes = static_cast<uint64_t>(stream->GetElementCount()) * stream->GetStride();
    uint32_t n = 0;
    if (streamBytes >= 40)
        std::memcpy(&n, bytes + 36, 4);
    // The stream's own length word is not trusted past the stream or the CPU buffer: such
    // a frame is consumed and gives nothing.
    const bool valid = n != 0 && n <= streamBytes && n <= m_cpuBuffer.size();
    if (valid)
        std::memcpy(m_cpuBuffer.data(), bytes, n);
    stream->Unlock();
    ++m_compressedRead;
    if (length)
        *length = valid ? n : 0;
    return valid;
}

bool RenderReadbackHandler::CreateVideoEncoder(const char* /*path*/, uint32_t /*width*/, uint32_t /*height*/)
{
    return false;
}

// ---------------------------------------------------------------------------------------
// Saving frames
// ---------------------------------------------------------------------------------------

void RenderReadbackHandler::CreateWorkers(uint32_t width, uint32_t height, int32_t quality)
{
    const uint32_t count = WorkerCountFor(g_processorCount());
    for (uint32_t i = 0; i < count; ++i) {
        auto* worker = new ImageSaveWorkerThread(width, height, 0, quality);
        worker->Start();
        m_workers.PushBack(worker);
    }
    m_workerCursor = 0;
}

void RenderReadbackHandler::QueueOnWorker(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowPitch,
                                          const char* path)
{
    const uint32_t count = m_workers.GetCount();
    if (count == 0)
        return;
    // The next idle worker after the last one used; when all are busy, the next one once
    // it has written its image, so no queued image is ever replaced.
    uint32_t chosen = (m_workerCursor + 1) % count;
    for (uint32_t step = 0; step < count; ++step) {
        const uint32_t index = (m_workerCursor + 1 + step) % count;
        if ((*m_workers.At(index))->IsIdle()) {
            chosen = index;
            break;
        }
    }
    ImageSaveWorkerThread* worker = *m_workers.At(chosen);
    worker->WaitUntilIdle();
    m_workerCursor = chosen;
    worker->QueueImage(pixels, width, height, 0, 0, path, rowPitch);
}

bool RenderReadbackHandler::SaveFrame(const char* path, bool force, int32_t quality)
{
    if (m_rawRead >= m_rawWrite || !path)
        return false;
    D3D11::Texture* slot = m_rawRing[m_rawRead & (kRingSize - 1)];
    if (!slot)
        return false;
    Gpu::MappedSubresource mapped;
    if (m_rawWrite - m_rawRead < 3 && !force) {
        if (!slot->LockRead(0, mapped, false))
            return false;
        slot->Unlock(0);
    }
    const Gpu::Texture2DDesc& desc = slot->GetDesc();
    if (m_workers.GetCount() == 0)
        CreateWorkers(desc.Width, desc.Height, quality);

    const std::string extension = Core::GetExtension(path);
    bool result = false;
    if (slot->LockRead(0, mapped, true)) {
        const bool workerRoute = Core::StrICmp(extension, ".png") == 0 || Core::StrICmp(extension, ".jpg") == 0 ||
                                 Core::StrICmp(extension, ".tga") == 0 || Core::StrICmp(extension, ".exr") == 0;
        const bool dds = !workerRoute && Core::StrICmp(extension, ".tif") != 0 && Core::StrICmp(extension, ".bmp") != 0;
        if (dds) {
            result = WriteDds(Core::ToNativePath(path), mapped, desc.Format, desc.Width, desc.Height);
        } else if (desc.Format == kFormatRGBA8 && workerRoute) {
            QueueOnWorker(static_cast<const uint8_t*>(mapped.pData), desc.Width, desc.Height, mapped.RowPitch, path);
        } else {
            std::vector<uint8_t> rgba;
            if (ToRGBA8(mapped, desc.Format, desc.Width, desc.Height, rgba)) {
                if (workerRoute)
                    QueueOnWorker(rgba.data(), desc.Width, desc.Height, desc.Width * 4, path);
                else if (Core::StrICmp(extension, ".tif") == 0)
                    result = WriteTiff(Core::ToNativePath(path), rgba.data(), desc.Width, desc.Height);
                else
                    result = Core::SaveImageFile(path, extension, rgba.data(), desc.Width, desc.Height, nullptr, 0,
                                                 true);
            }
        }
        slot->Unlock(0);
    }
    ++m_rawRead;
    return result;
}

// ---------------------------------------------------------------------------------------
// Upscaling
// ---------------------------------------------------------------------------------------

bool RenderReadbackHandler::UpscaleFrame(int32_t scaleExponent, bool ai)
{
    if (!m_rawRing[m_rawWrite & (kRingSize - 1)])
        return false;
    D3D11::RenderTarget* source = FindSource(SourceRule::kCopy, false);
    D3D11::RenderDevice* device = Device();
    D3D11::RenderTargetCache* cache = D3D11::RenderDevice::CurrentRenderTargetCache();
    if (!source || !source->GetTexture() || !device || !cache || !device->GetDevice())
        return false;
    const uint64_t scale = 1ull << (static_cast<uint32_t>(scaleExponent) & 31u);
    const uint64_t width = scale * source->GetWidth();
    const uint64_t height = scale * source->GetHeight();
    const uint64_t largest = static_cast<uint64_t>(std::max(device->GetDevice()->GetLimits().maxTextureSize, 0));
    if (width > largest || height > largest)
        return false;
    const uint32_t format = source->GetDesc().Format;
    if (m_ownSource && (m_ownSource->GetWidth() != width || m_ownSource->GetHeight() != height ||
                        m_ownSource->GetDesc().Format != format)) {
        cache->UnlockRenderTarget(m_ownSource);
        m_ownSource = nullptr;
    }
    if (!m_ownSource)
        m_ownSource =
            cache->LockRenderTarget(static_cast<int32_t>(width), static_cast<int32_t>(height), format, 1);
    if (!m_ownSource || !m_ownSource->GetTexture())
        return false;
    if (!m_upscaler) {
        m_upscaler = new NGXUpscalerNode();
        m_upscaler->m_strength = 0.0f;
        m_upscaler->m_scale = static_cast<float>(scale);
    }
    if (ai)
        return m_upscaler->RunUpscale(m_ownSource->GetTexture(), source->GetTexture(), static_cast<float>(scale), 0);
    return m_upscaler->FilteredCopy(m_ownSource->GetTexture(), source->GetTexture());
}

bool RenderReadbackHandler::IsUpscalerAvailable()
{
    if (!m_upscaler) {
        m_upscaler = new NGXUpscalerNode();
        m_upscaler->m_strength = 0.0f;
        m_upscaler->m_scale = 1.0f;
    }
    return m_upscaler->AcquireUpscalingService() && m_upscaler->IsServiceAvailable();
}

} // namespace Orvane::Fwd
