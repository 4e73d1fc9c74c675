#pragma once
// The field cache's frame streamer: the record it plays from and its frame buffers. Frames
// are not streamed yet (no worker thread): Start only prepares the buffers.
#include "d3d11/VideoReaderServices.h"

#include <cstdint>
#include <vector>

namespace Orvane::D3D11 {

class VideoStreamPrefetcher : public BaseVideoStreamPrefetcher {
public:
    VideoStreamPrefetcher();
    ~VideoStreamPrefetcher() override;

    // Keeps the record, takes its frame count and makes two frame buffers of the largest
    // frame and a work buffer of the largest frame x 4 + 16 bytes. False (reported) without
    // a record or when the buffers cannot be had.
    bool Start(FieldCacheStreamInfo* info) override;

    const FieldCacheStreamInfo* GetInfo() const { return m_info; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    const std::vector<uint32_t>& GetFrameBuffer(int index) const { return m_frames[index & 1]; }
    const std::vector<uint8_t>& GetWorkBuffer() const { return m_work; }

private:
    FieldCacheStreamInfo* m_info = nullptr;
    uint32_t m_frameCount = 0;
    std::vector<uint32_t> m_frames[2];
    std::vector<uint8_t> m_work;
};

} // namespace Orvane::D3D11
