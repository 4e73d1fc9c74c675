#include "fwd/DXTCompressionPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/teximg/TexImg.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Fwd {

namespace {

constexpr uint32_t kCompressFormatBC1 = 71;
constexpr uint32_t kCompressFormatBC3 = 77;
constexpr uint32_t kCompressFormatBC4 = 80;

} // namespace

bool DXTCompressionPostProcess::CompressDXT1(D3D11::Texture* destination, D3D11::Texture* source, RenderContext&,
                                             bool alpha)
{
    // Without alpha every texel passes the threshold, so no block turns transparent.
    return Compress(destination, source, kCompressFormatBC1, alpha ? TexImg::TEX_THRESHOLD_DEFAULT : 0.0f);
}

bool DXTCompressionPostProcess::CompressDXT5(D3D11::Texture* destination, D3D11::Texture* source, RenderContext&)
{
    return Compress(destination, source, kCompressFormatBC3, TexImg::TEX_THRESHOLD_DEFAULT);
}

bool DXTCompressionPostProcess::CompressBC4(D3D11::Texture* destination, D3D11::Texture* source, RenderContext&)
{
    return Compress(destination, source, kCompressFormatBC4, TexImg::TEX_THRESHOLD_DEFAULT);
}

bool DXTCompressionPostProcess::CompressHapQ(D3D11::Texture*, D3D11::Texture*, RenderContext&)
{
    return false;
}

bool DXTCompressionPostProcess::Compress(D3D11::Texture* destination, D3D11::Texture* source, uint32_t format,
                                         float threshold)
{
    Gpu::Context* context = D3D11::RenderDevice::CurrentContext();
    if (!destination || !source || !context || !source->GetTexture2D() || !destination->GetTexture2D())
        return false;
    const Gpu::Texture2DDesc& sourceDesc = source->GetDesc();

    // Capture the source.
    auto* staging = new D3D11::Texture();
    if (!staging->CreateStaging(sourceDesc.Width, sourceDesc.Height, sourceDesc.Format)) {
        staging->Release();
        return false;
    }
    context->CopySubresourceRegion(staging->GetTexture2D(), 0, 0, 0, 0, source->GetTexture2D(), 0, nullptr);
    TexImg::ScratchImage compressed;
    Gpu::MappedSubresource mapped;
    bool ok = staging->LockRead(0, mapped, true);
    if (ok) {
        TexImg::Image image;
        image.width = sourceDesc.Width;
        image.height = sourceDesc.Height;
        image.format = sourceDesc.Format;
        image.rowPitch = mapped.RowPitch;
        image.slicePitch = static_cast<size_t>(mapped.RowPitch) * sourceDesc.Height;
        image.pixels = static_cast<uint8_t*>(mapped.pData);
        ok = TexImg::Compress(image, format, TexImg::TEX_COMPRESS_DEFAULT, threshold, compressed) == TexImg::Result::Ok;
        staging->Unlock(0);
    }
    staging->Release();
    const TexImg::Image* blocks = ok ? compressed.GetImage(0, 0, 0) : nullptr;
    if (!blocks)
        return false;

    // Write the block rows both images have, each by the destination's pitch.
    const Gpu::Texture2DDesc& destinationDesc = destination->GetDesc();
    const size_t blockBytes = format == kCompressFormatBC1 || format == kCompressFormatBC4 ? 8 : 16;
    const size_t rowBytes = std::min<size_t>(blocks->rowPitch, (destinationDesc.Width + 3) / 4 * blockBytes);
    const size_t rows = std::min<size_t>((blocks->height + 3) / 4, (destinationDesc.Height + 3) / 4);
    if (destination->Lock(0, mapped, true)) {
        auto* out = static_cast<uint8_t*>(mapped.pData);
        for (size_t row = 0; row < rows; ++row)
            std::memcpy(out + row * mapped.RowPitch, blocks->pixels + row * blocks->rowPitch, rowBytes);
        destination->Unlock(0);
        return true;
    }
    // Textures the CPU cannot map take the blocks through an update.
    if (rowBytes != blocks->rowPitch || rows != (blocks->height + 3) / 4)
        return false;
    context->UpdateSubresource(destination->GetTexture2D(), 0, nullptr, blocks->pixels,
                               static_cast<uint32_t>(blocks->rowPitch), static_cast<uint32_t>(blocks->slicePitch));
    return true;
}

} // namespace Orvane::Fwd
