#include "video/VideoStreamPrefetcher.h"

#include "Core/System/Log.h"

#include <new>

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "VideoStreamPrefetcher";
}

VideoStreamPrefetcher::VideoStreamPrefetcher() = default;
VideoStreamPrefetcher::~VideoStreamPrefetcher() = default;

bool VideoStreamPrefetcher::Start(FieldCacheStreamInfo* info)
{
    if (!info) {
        ORV_FAIL(kModule) << "invalid stream info";
        return false;
    }
    m_info = info;
    m_frameCount = info->frameCount;
    // The largest frame size comes from the file: a size the machine cannot hold is refused
    // instead of ending the process.
    try {
        for (auto& frame : m_frames)
            frame.assign(info->largestFrameWords, 0u);
        m_work.assign(static_cast<size_t>(info->largestFrameWords) * 4 + 16, 0);
    } catch (const std::bad_alloc&) {
        for (auto& frame : m_frames)
            std::vector<uint32_t>().swap(frame);
        std::vector<uint8_t>().swap(m_work);
        ORV_WARNING(kModule) << "unable to allocate frame buffers of " << info->largestFrameWords << " words";
        return false;
    }
    return true;
}

} // namespace Orvane::D3D11
