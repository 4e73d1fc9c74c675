#include "fwdfx/ImageResource.h"

#include "d3d11/Texture.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <cstdint>

namespace Orvane::FwdFX {

void ImageResource::MakeThumbnail()
{
    auto* source = dynamic_cast<D3D11::Texture*>(GetTexture());
    if (!source)
        return;
    auto* staging = new D3D11::Texture();
    if (staging->CreateThumbnail(kThumbnailSize, kThumbnailSize, source)) {
        Gpu::MappedSubresource mapping;
        if (staging->LockRead(0, mapping, true)) {
            FXBase::ImageThumbnail& thumbnail = GetThumbnail();
            thumbnail.Allocate(kThumbnailSize, kThumbnailSize);
            thumbnail.CopyFromRows(mapping.pData, mapping.RowPitch);
            staging->Unlock(0);
            thumbnail.MakeBitmap();
        }
    }
    staging->Release();
}

void ImageResource::FinishLoading()
{
    if (auto* texture = dynamic_cast<D3D11::Texture*>(GetTexture()))
        texture->GenerateMipMaps(UINT32_MAX);
}

void ImageResource::GetActions(std::vector<FXBase::ResourceAction>& actions)
{
    actions.emplace_back("Compress to DXT1 (RGB)", std::array<uint8_t, 4>{1, 0, 1, 1});
    actions.emplace_back("Compress to DXT5 (RGBA)", std::array<uint8_t, 4>{1, 0, 1, 1});
    actions.emplace_back("Compress to BC4 (Greyscale)", std::array<uint8_t, 4>{1, 0, 1, 1});
}

void ImageResource::AttachExternalTexture(void* texture, void* view)
{
    if (!texture)
        return;
    auto* gpuTexture = static_cast<Gpu::Texture2D*>(texture);
    auto* gpuView = static_cast<Gpu::ShaderResourceView*>(view);
    gpuTexture->AddRef();
    if (gpuView)
        gpuView->AddRef();
    auto* wrapper = new D3D11::Texture();
    wrapper->Attach(gpuTexture, gpuView);
    ReplaceTexture(wrapper);
    wrapper->Release();
}

void ImageResource::DetachExternalTexture()
{
    ReplaceTexture(nullptr);
}

} // namespace Orvane::FwdFX
