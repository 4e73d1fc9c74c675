#pragma once
// Interface of the frame read-back handler that video export uses: it copies (or first
// compresses) the rendered frame into a ring of staging resources and reads earlier frames
// back once the GPU is done with them. The engine's handler implements every operation.
#include <cstdint>

namespace Orvane::Core {

class BaseRenderReadbackHandler {
public:
    BaseRenderReadbackHandler() = default;
    virtual ~BaseRenderReadbackHandler();
    BaseRenderReadbackHandler(const BaseRenderReadbackHandler&) = delete;
    BaseRenderReadbackHandler& operator=(const BaseRenderReadbackHandler&) = delete;

    virtual bool Create(uint32_t width, uint32_t height, int32_t format) = 0;
    virtual void ReleaseResources() = 0;
    virtual bool CopyFrame() = 0;
    virtual bool CompressFrame(bool alpha) = 0;
    virtual bool CompressFrameRLE(bool rgba) = 0;
    virtual bool ReadFrame(bool wait, bool convert) = 0;
    virtual bool ReadCompressedFrame(bool wait) = 0;
    virtual bool ReadRLEFrame(uint32_t* length, bool wait) = 0;
    virtual bool ReadLCFrame(uint32_t* length, bool wait) = 0;
    virtual bool SaveFrame(const char* path, bool force, int32_t quality) = 0;
    virtual const uint8_t* GetFrameData() = 0;
    virtual const uint8_t* GetCompressedData() = 0;
    virtual bool CompressFrameLC(uint32_t quality, bool alpha) = 0;
    virtual bool CreateVideoEncoder(const char* path, uint32_t width, uint32_t height) = 0;
    // Two operations without a name of their own, kept for the order.
    virtual bool Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual bool UpscaleFrame(int32_t scaleExponent, bool ai) = 0;
    virtual bool IsUpscalerAvailable() = 0;

    // The engine node whose output is read back; set by the user, not owned.
    void* m_sourceNode = nullptr;
};

} // namespace Orvane::Core
