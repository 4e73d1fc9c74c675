#include "video/VideoServices.h"

#include "d3d11/RenderDeviceServices.h"
#include "video/CaptureHandlers.h"
#include "video/MTVideoPrefetcher.h"
#include "video/NDIHandler.h"

namespace Orvane::Video {

void RegisterVideoServices()
{
    D3D11::RenderDeviceServices& services = D3D11::GetRenderDeviceServices();
    services.makeDirectShowHandler = []() -> OrvaneVideo::DirectShowHandler* { return new D3D11::DirectShowHandler(); };
    services.makeMediaFoundationHandler = []() -> OrvaneVideo::MediaFoundationHandler* {
        return new D3D11::MediaFoundationHandler();
    };
    services.makeNDIHandler = []() -> Core::NDIHandler* { return new D3D11::NDIHandler(); };
    services.makeVideoPrefetcher = []() -> D3D11::DeviceService* { return new D3D11::MTVideoPrefetcher(); };
}

} // namespace Orvane::Video
