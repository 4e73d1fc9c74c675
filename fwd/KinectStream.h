#pragma once
// Recorded depth-camera streams: the depth stream (".kinect": colour, depth and, for
// Kinect 4 recordings, body-index images per frame, each an LZF chunk) and the skeleton
// stream (".kskel": the joints of one tracked body per frame). Opening reads the header
// and the frame index and keeps the file for the frame reads: read whole into memory
// while a project archive is mounted, else streamed from the disk. Frames are not fetched
// ahead here; the playback side reads them when it needs them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::Fwd {

// Camera kinds of the recordings.
enum KinectDeviceKind : int32_t {
    kKinectDevice1 = 2,
    kKinectDevice2 = 3,
    kKinectDevice4 = 4,
};

class KinectStream {
public:
    // One frame of the index.
    struct FrameEntry {
        uint64_t m_offset = 0;
        uint32_t m_flags = 0;
        uint32_t m_colourSize = 0;
        uint32_t m_depthSize = 0;
        uint32_t m_bodyIndexSize = 0; // 0 unless a version 3 file of a Kinect 4
    };
    // The header fields; those a version lacks read as 0.
    struct Header {
        uint32_t m_version = 0;
        int32_t m_colourWidth = 0;
        int32_t m_colourHeight = 0;
        int32_t m_depthWidth = 0;
        int32_t m_depthHeight = 0;
        uint32_t m_frameCount = 0;
        int32_t m_cameraKind = 0;
        float m_fovX = 0.0f;
        float m_fovY = 0.0f;
        float m_depthMaximum = 0.0f;
        int32_t m_bodyIndexWidth = 0;
        int32_t m_bodyIndexHeight = 0;
    };

    KinectStream();
    virtual ~KinectStream();
    KinectStream(const KinectStream&) = delete;
    KinectStream& operator=(const KinectStream&) = delete;

    // Opens the file and reads its header and index. False, with nothing kept, when the
    // file does not open, its version is 4 or more, or its index does not fit the file.
    bool Open(const char* path);
    // Frees the index and the file.
    void Close();

    uint32_t GetFrameCount() const { return m_header.m_frameCount; }
    // The camera kind of a version 2 or 3 file; 0 for older files.
    int32_t GetDeviceKind() const { return m_header.m_cameraKind; }
    const Header& GetHeader() const { return m_header; }
    const std::vector<FrameEntry>& GetIndex() const { return m_index; }
    // The file as opened: a memory copy under a mounted archive, else the file stream.
    Core::Stream* GetFileStream() const { return m_stream.get(); }

private:
    Header m_header;
    std::vector<FrameEntry> m_index;
    std::unique_ptr<Core::Stream> m_stream;
};

class KinectSkeletonStream {
public:
    struct FrameEntry {
        uint64_t m_offset = 0;
        uint32_t m_jointCount = 0;
    };

    KinectSkeletonStream();
    virtual ~KinectSkeletonStream();
    KinectSkeletonStream(const KinectSkeletonStream&) = delete;
    KinectSkeletonStream& operator=(const KinectSkeletonStream&) = delete;

    // Opens the file and reads its camera kind and index. False, with nothing kept, when
    // the file does not open, holds no frames, or its index does not fit the file.
    bool Open(const char* path);
    void Close();

    uint32_t GetFrameCount() const { return m_frameCount; }
    int32_t GetDeviceKind() const { return m_cameraKind; }
    const std::vector<FrameEntry>& GetIndex() const { return m_index; }
    Core::Stream* GetFileStream() const { return m_stream.get(); }

private:
    int32_t m_cameraKind = 0;
    uint32_t m_frameCount = 0;
    std::vector<FrameEntry> m_index;
    std::unique_ptr<Core::Stream> m_stream;
};

} // namespace Orvane::Fwd
