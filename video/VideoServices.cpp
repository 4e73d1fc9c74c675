#include "video/VideoServices.h"

#include "d3d11/RenderDeviceServices.h"
#include "video/CaptureHandlers.h"
#include "video/MTVideoPrefetcher.h"
#include "video/ImageSequence.h"
#include "video/MovFile.h"
#include "video/MovieFiles.h"
#include "video/NDIHandler.h"
#include "video/VideoPrefetcherStream.h"
#include "video/VideoStreamPrefetcher.h"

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

    D3D11::VideoReaderServices& readers = D3D11::GetVideoReaderServices();
    readers.makeAviVfw = []() -> D3D11::BaseAviReader* { return new D3D11::AviVfw(); };
    readers.makeDXVFile = []() -> D3D11::BaseIndexedVideoFile* { return new D3D11::DXVFile(); };
    readers.makeVXV16File = []() -> D3D11::BaseIndexedVideoFile* { return new D3D11::VXV16File(); };
    readers.makeImageSequence = []() -> D3D11::BaseImageSequence* { return new D3D11::ImageSequence(); };
    readers.makeMovFile = []() -> D3D11::BaseMovFile* { return new MovFile(); };
    readers.makeDXVStream = [](D3D11::BaseIndexedVideoFile* file) -> D3D11::BaseVideoPrefetchStream* {
        return new D3D11::VideoPrefetcherStream(file);
    };
    // Only the sequences this library made can be streamed.
    readers.makeImageSequenceStream = [](D3D11::BaseImageSequence* sequence) -> D3D11::BaseVideoPrefetchStream* {
        auto* own = dynamic_cast<D3D11::ImageSequence*>(sequence);
        return own ? new D3D11::VideoPrefetcherStream(own) : nullptr;
    };
    readers.makeMovStream = [](D3D11::BaseMovFile* movie) -> D3D11::BaseVideoPrefetchStream* {
        return new D3D11::VideoPrefetcherStream(movie);
    };
    readers.makeVideoStreamPrefetcher = []() -> D3D11::BaseVideoStreamPrefetcher* {
        return new D3D11::VideoStreamPrefetcher();
    };
}

} // namespace Orvane::Video
