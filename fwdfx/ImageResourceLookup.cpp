#include "fwdfx/ImageResourceLookup.h"

#include "FXBase/Resource/Image.h"
#include "FXBase/Resource/PlaybackObject.h"
#include "FXBase/Resource/Resource.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwdfx/FwdScreenResource.h"

#include <cstring>

namespace Orvane::FwdFX::ImageResourceLookup {

bool IsOfClass(const FXBase::Resource* resource, const char* classId)
{
    return resource && std::strcmp(resource->GetTypeId(), classId) == 0;
}

Core::BaseTexture* LoadedStillImageTexture(const FXBase::Resource* resource)
{
    if (!IsOfClass(resource, kStillImageClassId))
        return nullptr;
    const auto* image = dynamic_cast<const FXBase::Image*>(resource);
    return image && image->IsLoaded() ? FXBase::GetResourceData(image) : nullptr;
}

Core::BaseTexture* ScreenTexture(const FXBase::Resource* resource)
{
    if (!IsOfClass(resource, kScreenClassId))
        return nullptr;
    const auto* screen = dynamic_cast<const FwdScreenResource*>(resource);
    D3D11::RenderTarget* target = screen ? screen->GetRenderTarget() : nullptr;
    return target ? target->GetTexture() : nullptr;
}

bool IsPlaybackClass(const FXBase::Resource* resource)
{
    if (IsOfClass(resource, kVideoClassId))
        return true;
    for (const char* classId : kPlaybackClassIds)
        if (IsOfClass(resource, classId))
            return true;
    return false;
}

FXBase::PlaybackObject* PlaybackObjectOf(const FXBase::Resource* resource)
{
    const auto* source = dynamic_cast<const FXBase::PlaybackSource*>(resource);
    return source ? source->GetPlaybackObject() : nullptr;
}

} // namespace Orvane::FwdFX::ImageResourceLookup
