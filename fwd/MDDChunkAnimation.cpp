#include "fwd/MDDChunkAnimation.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/Morph.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Fwd {

namespace {

uint32_t Count(uint64_t wanted, size_t available)
{
    return static_cast<uint32_t>(std::min<uint64_t>({wanted, available, UINT32_MAX}));
}

} // namespace

MDDChunkAnimation::~MDDChunkAnimation() { ReleaseBuffers(); }

void MDDChunkAnimation::ReleaseBuffers()
{
    ReleasePointCacheBuffer(m_chunkFrameBuffer);
    ReleasePointCacheBuffer(m_bindPoseBuffer);
    ReleasePointCacheBuffer(m_chunkIndexBuffer);
    ReleasePointCacheBuffer(m_chunkTransformBuffer);
}

bool MDDChunkAnimation::OnLoaded()
{
    ReleaseBuffers();
    const uint64_t frames = static_cast<uint64_t>(std::max(m_frameCount, 0));
    const uint64_t chunks = static_cast<uint64_t>(std::max(m_chunkCount, 0));
    const uint64_t points = static_cast<uint64_t>(std::max(m_pointCount, 0));
    m_chunkFrameBuffer =
        CreatePointCacheBuffer(Count(frames * chunks * 3, m_referencePositions.size() / 3), 12, false,
                               m_referencePositions.data());
    m_bindPoseBuffer =
        CreatePointCacheBuffer(Count(points, m_localPositions.size() / 3), 12, false, m_localPositions.data());
    m_chunkIndexBuffer = CreatePointCacheBuffer(Count(points, m_pointChunks.size()), 4, false, m_pointChunks.data());
    m_chunkTransformBuffer = CreatePointCacheBuffer(Count(chunks, UINT32_MAX), 64, true, nullptr);
    return true;
}

void MDDChunkAnimation::UpdateChunkTransforms(int32_t frame0, int32_t frame1, float t)
{
    if (!m_chunkTransformBuffer || m_frameCount <= 0 || m_chunkCount <= 0)
        return;
    const size_t perFrame = static_cast<size_t>(m_chunkCount) * 9;
    const auto frames =
        static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(m_frameCount), m_referencePositions.size() / perFrame));
    if (frames <= 0)
        return;
    // Frame numbers come from the caller's lookup; never read outside the frames.
    frame0 = std::clamp(frame0, 0, frames - 1);
    frame1 = std::clamp(frame1, 0, frames - 1);
    auto* out = static_cast<float*>(m_chunkTransformBuffer->Lock(true));
    if (!out)
        return;
    const uint32_t chunks = std::min<uint32_t>(static_cast<uint32_t>(m_chunkCount),
                                               m_chunkTransformBuffer->GetElementCount());
    const float* positions = m_referencePositions.data();
    for (uint32_t i = 0; i < chunks; ++i) {
        const float* a = positions + (static_cast<size_t>(frame0) * m_chunkCount + i) * 9;
        const float* b = positions + (static_cast<size_t>(frame1) * m_chunkCount + i) * 9;
        float p[9];
        for (int k = 0; k < 9; ++k)
            p[k] = (1.0f - t) * a[k] + t * b[k];
        const Core::Matrix4 frame = OrvaneResource::ChunkFrame(Core::Vector3(p[0], p[1], p[2]),
                                                               Core::Vector3(p[3], p[4], p[5]),
                                                               Core::Vector3(p[6], p[7], p[8]));
        std::memcpy(out + static_cast<size_t>(i) * 16, frame.Transposed().Data(), 64);
    }
    m_chunkTransformBuffer->Unlock();
}

} // namespace Orvane::Fwd
