#include "video/VideoPrefetcherStream.h"

#include "Core/System/StringUtils.h"
#include "video/ImageSequence.h"

namespace Orvane::D3D11 {

VideoPrefetcherStream::VideoPrefetcherStream(ImageSequence* sequence)
    : m_sequence(sequence), m_frameCount(sequence ? sequence->GetFrameCount() : 0)
{
}

VideoPrefetcherStream::VideoPrefetcherStream(BaseIndexedVideoFile* file)
    : m_frameCount(file ? file->GetFrameCount() : 0), m_codec("dxdi")
{
}

VideoPrefetcherStream::VideoPrefetcherStream(BaseMovFile* movie)
    : m_frameCount(movie ? movie->GetVideoLength() : 0), m_codec(movie ? Core::ToLower(movie->GetCodecName()) : "")
{
}

bool VideoPrefetcherStream::DecodeFrame(uint32_t frame, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height)
{
    if (!m_sequence || frame >= m_frameCount)
        return false;
    // The file list is fixed once the sequence opened, so the worker may read it.
    return m_sequence->DecodeFrame(frame, rgba, width, height);
}

bool VideoPrefetcherStream::IsYCoCgCodec() const
{
    return m_codec == "hapy" || m_codec == "hapq" || m_codec == "hapm";
}

} // namespace Orvane::D3D11
