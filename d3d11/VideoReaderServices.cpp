#include "d3d11/VideoReaderServices.h"

namespace Orvane::D3D11 {

BaseMovFile::~BaseMovFile() = default;
BaseVideoPrefetchStream::~BaseVideoPrefetchStream() = default;
BaseVideoFramePrefetcher::~BaseVideoFramePrefetcher() = default;
BaseVideoStreamPrefetcher::~BaseVideoStreamPrefetcher() = default;

VideoReaderServices& GetVideoReaderServices()
{
    static VideoReaderServices services;
    return services;
}

} // namespace Orvane::D3D11
