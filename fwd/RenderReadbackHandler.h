#pragma once
// Moves rendered frames from the GPU to main memory without stalling the frame loop: each
// capture copies (or first compresses: blocks, run-length stream, LC stream) the frame into
// one slot of a 4-deep ring of staging resources, and each read takes the oldest slot back
// once the GPU is done with it. A frame can also be saved as an image file: PNG, JPEG, TGA
// and OpenEXR on a pool of worker threads, BMP, TIFF and DDS at once.
//
// One handler per export, made by the render device and owned by its user; render thread
// only. A ring whose 4 slots all wait refuses further captures of its kind. The source
// node, when set, holds a Core::BaseNode pointer; a video-export node's output target, once
// it has one, is the frame every capture reads.
#include "Core/System/BaseRenderReadbackHandler.h"
#include "Core/System/DynamicArray.h"

#include <cstdint>
#include <vector>

namespace Orvane::D3D11 {
class RenderTarget;
class StructuredBuffer;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class ImageSaveWorkerThread;
class NGXUpscalerNode;
class RLECompressor;
class VideoCompressionPostProcess;

class RenderReadbackHandler : public Core::BaseRenderReadbackHandler {
public:
    static constexpr uint32_t kRingSize = 4;
    static constexpr uint32_t kMaxSaveWorkers = 4;

    RenderReadbackHandler();
    ~RenderReadbackHandler() override;

    // Format codes 0 to 9 (see the table in the source); any other code behaves as 0.
    bool Create(uint32_t width, uint32_t height, int32_t format) override;
    void ReleaseResources() override;
    bool CopyFrame() override;
    bool CompressFrame(bool alpha) override;
    bool CompressFrameRLE(bool rgba) override;
    bool ReadFrame(bool wait, bool convert) override;
    bool ReadCompressedFrame(bool wait) override;
    bool ReadRLEFrame(uint32_t* length, bool wait) override;
    bool ReadLCFrame(uint32_t* length, bool wait) override;
    bool SaveFrame(const char* path, bool force, int32_t quality) override;
    const uint8_t* GetFrameData() override;
    const uint8_t* GetCompressedData() override;
    bool CompressFrameLC(uint32_t quality, bool alpha) override;
    bool CreateVideoEncoder(const char* path, uint32_t width, uint32_t height) override;
    bool Reserved1() override { return true; }
    void Reserved2() override {}
    bool UpscaleFrame(int32_t scaleExponent, bool ai) override;
    bool IsUpscalerAvailable() override;

    // The number of processors the save workers are sized by (replaceable for tests;
    // null restores the system's count).
    using ProcessorCountFunction = uint32_t (*)();
    static void SetProcessorCountFunction(ProcessorCountFunction function);
    // Workers for a processor count: one less than the count, at least 1, at most 4.
    static uint32_t WorkerCountFor(uint32_t processors);

    int32_t GetFormat() const { return m_format; }
    uint64_t GetCpuBufferSize() const { return m_cpuBuffer.size(); }
    uint32_t GetSaveWorkerCount() const { return m_workers.GetCount(); }
    ImageSaveWorkerThread* GetSaveWorker(uint32_t index) const
    {
        return index < m_workers.GetCount() ? *m_workers.At(index) : nullptr;
    }
    D3D11::Texture* GetRawTexture(uint32_t slot) const { return slot < kRingSize ? m_rawRing[slot] : nullptr; }
    D3D11::Texture* GetBlockTexture(uint32_t slot) const { return slot < kRingSize ? m_blockRing[slot] : nullptr; }
    D3D11::RenderTarget* GetOwnSourceTarget() const { return m_ownSource; }
    VideoCompressionPostProcess* GetLCEncoder() const { return m_lcEncoder; }
    NGXUpscalerNode* GetUpscaler() const { return m_upscaler; }
    RLECompressor* GetRLECompressor() const { return m_rleCompressor; }

private:
    enum class SourceRule { kDefault, kCopy, kFrameTarget };
    // The render target a capture reads; null when there is none.
    D3D11::RenderTarget* FindSource(SourceRule rule, bool ownTarget) const;
    // Whether a ring with these indices still has a free slot.
    static bool HasFreeSlot(uint32_t readIndex, uint32_t writeIndex) { return writeIndex - readIndex < kRingSize; }
    // Whether a read maps with waiting.
    static bool MustWait(bool wait, uint32_t readIndex, uint32_t writeIndex)
    {
        return wait || writeIndex - readIndex >= 3;
    }
    // Block-encodes the source into the block texture.
    bool EncodeBlocks(D3D11::Texture* source, D3D11::Texture* destination, uint32_t blockFormat);
    // Queues the mapped frame on an idle worker (waiting for one when all are busy).
    void QueueOnWorker(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowPitch, const char* path);
    void CreateWorkers(uint32_t width, uint32_t height, int32_t quality);

    uint32_t m_rawRead = 0;
    uint32_t m_rawWrite = 0;
    uint32_t m_compressedRead = 0;
    uint32_t m_compressedWrite = 0;
    D3D11::RenderTarget* m_ownSource = nullptr;
    D3D11::Texture* m_rawRing[kRingSize] = {};
    D3D11::Texture* m_blockRing[kRingSize] = {};
    D3D11::StructuredBuffer* m_streamRing[kRingSize] = {};
    D3D11::StructuredBuffer* m_sizeRing[kRingSize] = {};
    std::vector<uint8_t> m_cpuBuffer;
    int32_t m_format = 0;
    RLECompressor* m_rleCompressor = nullptr;
    VideoCompressionPostProcess* m_lcEncoder = nullptr;
    NGXUpscalerNode* m_upscaler = nullptr;
    Core::DynamicArray<ImageSaveWorkerThread*> m_workers;
    uint32_t m_workerCursor = 0;
};

} // namespace Orvane::Fwd
