#pragma once
// A frame source of the frame cache over an opened reader: an image sequence (whose frames the
// cache's worker reads and decodes), a DXV file's frame index or a QuickTime track. DXV and
// QuickTime frames have no decoder in this player: their frames fail to decode.
#include "d3d11/VideoReaderServices.h"

#include <string>

namespace Orvane::D3D11 {

class ImageSequence;

class VideoPrefetcherStream : public BaseVideoPrefetchStream {
public:
    // The readers are not owned and must outlive the stream.
    explicit VideoPrefetcherStream(ImageSequence* sequence);
    explicit VideoPrefetcherStream(BaseIndexedVideoFile* file);
    explicit VideoPrefetcherStream(BaseMovFile* movie);
    ~VideoPrefetcherStream() override = default;

    uint32_t GetFrameCount() const override { return m_frameCount; }
    bool DecodeFrame(uint32_t frame, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) override;
    // True for the codecs "hapy", "hapq" and "hapm".
    bool IsYCoCgCodec() const override;
    const std::string& GetCodec() const { return m_codec; }

private:
    ImageSequence* m_sequence = nullptr;
    uint32_t m_frameCount = 0;
    std::string m_codec;
};

} // namespace Orvane::D3D11
