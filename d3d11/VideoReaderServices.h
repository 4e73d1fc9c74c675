#pragma once
// The movie readers and the frame cache as the effect library sees them. The readers (AVI,
// DXV, VXV16, numbered image sequences, QuickTime boxes) and the multithreaded frame cache
// live in the video library, above the effect library; the video resource makes them through
// the makers below, which RegisterVideoServices fills at start-up. A maker nobody registered
// makes nothing, and the resource then behaves as for a file that does not open.
#include "Core/System/Video.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::D3D11 {

class Texture;

// The AVI reader.
class BaseAviReader : public Core::Video {
public:
    // With inMemory set the file is read whole through the file stream (so it may come from
    // the project archive), else it is opened on disk by name.
    virtual bool Open(const std::string& path, bool alpha, bool inMemory) = 0;
};

// The frame-indexed movie files (DXV and VXV16).
class BaseIndexedVideoFile : public Core::Video {
public:
    // With a mounted archive and fromDisk false the file is read from the archive into
    // memory, else it streams from disk.
    virtual bool Open(const std::string& path, int32_t reserved, bool fromDisk) = 0;
};

// Numbered image files played as a video.
class BaseImageSequence : public Core::Video {
public:
    // The path of one frame; false when no frame has a size.
    virtual bool Open(const std::string& path) = 0;
    // The frame files in frame order.
    virtual const std::vector<std::string>& GetFrameFiles() const = 0;
};

// The QuickTime and MP4 reader: what the boxes of the first video track say.
class BaseMovFile {
public:
    virtual ~BaseMovFile();
    virtual bool Open(const std::string& path) = 0;
    // The codec four-character code of the first video track (empty without one).
    virtual std::string GetCodecName() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual float GetTrackFrameRate() const = 0;
    // Frames of the first video track; 0 without one.
    virtual uint32_t GetVideoLength() const = 0;
};

// A source of frames for the frame cache. DecodeFrame runs on the cache's worker and touches
// no GPU state.
class BaseVideoPrefetchStream {
public:
    virtual ~BaseVideoPrefetchStream();
    virtual uint32_t GetFrameCount() const = 0;
    // The frame as tight R8G8B8A8 rows; false when it cannot be read.
    virtual bool DecodeFrame(uint32_t frame, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) = 0;
    // Frames whose colours are YCoCg-coded ("hapy", "hapq", "hapm").
    virtual bool IsYCoCgCodec() const = 0;
};

// One frame of the cache, as GetFrame hands it out.
struct PrefetchedFrame {
    Texture* texture = nullptr;
    // LC-coded frames of the maker's own codec carry their coded bytes instead of pixels.
    const uint8_t* codedData = nullptr;
    uint32_t codedSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool alpha = false;
};

// The frame cache shared by every video of the device.
class BaseVideoFramePrefetcher {
public:
    virtual ~BaseVideoFramePrefetcher();
    // Requests `count` frames from `first` (wrapped by the stream's frame count).
    virtual void PrefetchFrames(BaseVideoPrefetchStream* stream, uint32_t first, uint32_t count,
                                double intervalSeconds) = 0;
    // The cache slot holding the frame (its texture filled on this thread), or -1. With
    // `wait` a frame not yet decoded is requested and waited for.
    virtual int32_t GetFrame(BaseVideoPrefetchStream* stream, uint32_t frame, bool wait) = 0;
    // The frame of a slot GetFrame answered; null for other slots.
    virtual const PrefetchedFrame* GetSlotFrame(int32_t slot) const = 0;
    // Frees every cached frame of the stream; waits for a frame of it being decoded.
    virtual void RemoveStream(BaseVideoPrefetchStream* stream) = 0;
};

// The record a field cache streams from (the field cache resource owns it).
struct FieldCacheStreamInfo {
    Core::Stream* stream = nullptr;
    // File offset of every frame.
    std::vector<uint64_t> frameTable;
    // The header's values at offsets 4, 8 and 12.
    uint32_t headerValues[3] = {};
    uint32_t frameCount = 0;
    // Largest frame, in 32-bit words.
    uint32_t largestFrameWords = 0;
    float framesPerSecond = 0.0f;
};

// Streams the frames of a field cache.
class BaseVideoStreamPrefetcher {
public:
    virtual ~BaseVideoStreamPrefetcher();
    // Keeps the record (not owned) and sizes the frame buffers for its largest frame.
    virtual bool Start(FieldCacheStreamInfo* info) = 0;
};

struct VideoReaderServices {
    std::function<BaseAviReader*()> makeAviVfw;
    std::function<BaseIndexedVideoFile*()> makeDXVFile;
    std::function<BaseIndexedVideoFile*()> makeVXV16File;
    std::function<BaseImageSequence*()> makeImageSequence;
    std::function<BaseMovFile*()> makeMovFile;
    // Prefetch streams over an opened reader (not owned by the stream).
    std::function<BaseVideoPrefetchStream*(BaseIndexedVideoFile*)> makeDXVStream;
    std::function<BaseVideoPrefetchStream*(BaseImageSequence*)> makeImageSequenceStream;
    std::function<BaseVideoPrefetchStream*(BaseMovFile*)> makeMovStream;
    std::function<BaseVideoStreamPrefetcher*()> makeVideoStreamPrefetcher;
};

// The process's makers (empty until the video library registers its own).
VideoReaderServices& GetVideoReaderServices();

} // namespace Orvane::D3D11
