#pragma once
// OpenEXR reading from a memory stream (the OpenEXR core library underneath): the header,
// the whole image in planes of its own, or the image placed into a caller's interleaved
// buffer. Parsing refuses images wider or taller than 16384, deep and subsampled images,
// and files whose chunks are missing or too small for the pixels they declare, so that a
// caller may allocate for the image's size once the header parsed.

#include <cstdint>
#include <memory>

namespace Orvane::Core {

class MemStream;

class EXRLoader {
public:
    // Channel pixel types as the file stores them.
    enum PixelType : int32_t {
        PIXEL_TYPE_UINT = 0,
        PIXEL_TYPE_HALF = 1,
        PIXEL_TYPE_FLOAT = 2,
    };

    EXRLoader();
    ~EXRLoader();
    EXRLoader(const EXRLoader&) = delete;
    EXRLoader& operator=(const EXRLoader&) = delete;

    // Parses the header of the stream's bytes. A second parse logs the warning "Already
    // inited"; a failure logs "Parse EXR err: " with the library's text. Both answer false.
    bool ParseHeader(MemStream& stream);
    // Parses the header when not yet done, then decodes the whole image.
    bool Load(MemStream& stream);
    // Decodes into a destination of 4 interleaved components per pixel (the component
    // size of the channels' common pixel type) at the row pitch: channels named R, G, B
    // or A (either case) go to components 0 to 3, others to their position in the list;
    // at most four are placed. When a non-zero expected width or height differs from
    // the image's, rows of zeros are written instead and the result is true. Channels
    // of mixed pixel types are refused.
    bool LoadInto(MemStream& stream, void* destination, uint32_t pitch, uint32_t width, uint32_t height);
    // Decodes and places the chosen channels (a channel index per component, -1 for
    // none) into a destination of 4 interleaved components of `pixelType` at the row
    // pitch, converting each channel from its stored type (unsigned values keep their
    // number). Components without a channel are left untouched.
    bool LoadChannelsInto(MemStream& stream, const int32_t channels[4], int32_t pixelType, void* destination,
                          uint32_t pitch);

    // After a successful header parse: the image's size and channels.
    bool HasHeader() const { return m_record != nullptr; }
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    uint32_t GetNumChannels() const;
    // Null / -1 for an index out of range.
    const char* GetChannelName(uint32_t index) const;
    int32_t GetChannelPixelType(uint32_t index) const;

private:
    struct Record;
    bool ParseInto(Record& record, MemStream& stream);

    std::unique_ptr<Record> m_record;
};

} // namespace Orvane::Core
