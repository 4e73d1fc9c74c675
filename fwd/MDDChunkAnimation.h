#pragma once
// The renderer's chunked MDD animation: the reference positions, the bind pose and the
// chunk of every point in structured buffers, and a CPU-writable buffer of one 4 x 4
// transform per chunk, rewritten for the pose between two frames before each use.
// Shared between users through the object loader handler.

#include "resource/MDDChunkAnimation.h"

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class MDDChunkAnimation : public OrvaneResource::MDDChunkAnimation {
public:
    MDDChunkAnimation() = default;
    ~MDDChunkAnimation() override;

    // Releases and makes again the chunk frame ("POINTBUFFER"), bind-pose
    // ("BINDPOSEBUFFER") and chunk index ("CHUNKINDEXBUFFER") buffers, and an empty chunk
    // transform buffer ("CHUNKTRANSFORMBUFFER", 64 bytes a chunk). True.
    bool OnLoaded() override;

    // Writes, for every chunk, the rigid frame of the reference positions t of the way from
    // frame0 to frame1, transposed. Frame indices are clamped to the frames there are.
    void UpdateChunkTransforms(int32_t frame0, int32_t frame1, float t);

    D3D11::StructuredBuffer* GetChunkFrameBuffer() const { return m_chunkFrameBuffer; }
    D3D11::StructuredBuffer* GetBindPoseBuffer() const { return m_bindPoseBuffer; }
    D3D11::StructuredBuffer* GetChunkIndexBuffer() const { return m_chunkIndexBuffer; }
    D3D11::StructuredBuffer* GetChunkTransformBuffer() const { return m_chunkTransformBuffer; }

private:
    void ReleaseBuffers();

    D3D11::StructuredBuffer* m_chunkFrameBuffer = nullptr;
    D3D11::StructuredBuffer* m_bindPoseBuffer = nullptr;
    D3D11::StructuredBuffer* m_chunkIndexBuffer = nullptr;
    D3D11::StructuredBuffer* m_chunkTransformBuffer = nullptr;
};

} // namespace Orvane::Fwd
