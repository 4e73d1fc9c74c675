#pragma once
// The project resource for moving pictures. It opens one file with the reader that fits the
// file's extension (AVI, ".dxv", ".vxv", numbered image sequences, QuickTime/MP4 with a GPU
// codec), makes a frame stream for the device's frame cache where the reader needs one, and
// serves the "Video Loader" and "Video Clip" nodes: it writes its id and frame rate into them,
// fits a clip's time segment to the video's length, draws a chosen frame, describes itself,
// fills a video export profile and offers an image strip of the frames and a transcoding job.
//
// The readers live in the video library and are made through the makers it registers
// (D3D11::GetVideoReaderServices); without them nothing opens.

#include "FXBase/Resource/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Core {
class Video;
}

namespace Orvane::D3D11 {
class BaseAviReader;
class BaseImageSequence;
class BaseIndexedVideoFile;
class BaseMovFile;
class BaseVideoPrefetchStream;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {
class VideoCompressionPostProcess;
}

namespace Orvane::FwdFX {

// The cell layout of an image strip: every frame at half size, in rows of `columns` cells.
struct ImageStripPlan {
    uint32_t columns = 0;
    uint32_t rows = 0;
    uint32_t cellWidth = 0;
    uint32_t cellHeight = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // Frames drawn: min(frame count, columns x rows).
    uint32_t frames = 0;
};

class VideoResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "B74168AF-AF38-4280-A424-AED06B84F300";
    // The "Video Loader" node.
    static constexpr const char* kVideoLoaderClassId = "5C8AF616-ED13-4b88-A967-91ED9186E18F";
    // The "Video Clip" node.
    static constexpr const char* kVideoClipClassId = "DDD79510-48F3-4E29-8D7F-878A54EEF787";
    static constexpr const char* kQuicktimeUnavailable = "Quicktime For Windows Not available on x64 Build";
    // Largest strip side the plan grows to, and the most pixels a strip may hold (2^29).
    static constexpr uint32_t kStripSideLimit = 16384;
    static constexpr uint64_t kStripPixelLimit = uint64_t(1) << 29;

    explicit VideoResource(FXBase::ResourceImporter* importer);

    // Opens the file with the reader of its extension. offline: the file lives outside the
    // project and is looked for on disk (also beside the document) even while a project
    // archive is mounted. A frame rate, when given, overrides an image sequence's.
    bool Open(const std::string& path, bool offline, bool alpha, const float* frameRate);

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive, with " <Failed to load>" when nothing is loaded.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Video"; }
    // "<reader> <w> x <h> @ <fps>, <n> Frames" (DXV: "<reader> <w> x <h>"); empty when
    // nothing is open.
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return kVideoLoaderClassId; }
    std::string GetAlternateNodeClassId() const override { return kVideoClipClassId; }
    // A "Video Loader": "Video" = id, "Framerate" = frame rate.
    void ApplyToNode(FXBase::Node* node) override;
    // A clip node: "Video" and "Framerate" in its last time segment's group, and the segment
    // made as long as the video in document frames.
    void ApplyToAlternateNode(FXBase::Node* node) override;
    void GetActions(std::vector<FXBase::ResourceAction>& actions) override;
    void ExecuteAction(const std::string& action, void* ownerWindow) override;
    bool IsLoaded() const override;
    // Width, height, rate, time range in document frames and frame count; false when
    // nothing is open.
    bool GetMediaInfo(FXBase::MediaInfo* info) override;
    // Draws the requested frame into the bound target; true when a texture was drawn.
    // Bit 0 of the flags asks for the UV-animation compression pass.
    bool DrawFrame(FXBase::FrameRequest* request, uint32_t flags) override;

    // Writes every frame at half size into one image file (AVI and image sequences).
    bool GenerateImageStrip(const std::string& path);
    // Writes every frame of an AVI as numbered image files beside the path.
    void ConvertToImageSequence(const std::string& path);
    // Appends a transcoding job of this video to the document's render queue; false when
    // nothing was queued.
    bool QueueTranscode();

    // The strip layout of frames of the size; false (reported) for frames without two pixels
    // a side or no frames, whose half-size cells would be empty.
    static bool PlanImageStrip(uint32_t width, uint32_t height, uint32_t frameCount, ImageStripPlan& plan);
    // The paths tried for an offline file that does not open where it is: beside the
    // document, then in the file's own folder on the document's drive.
    static std::vector<std::string> GetOfflineCandidates(const std::string& path, const std::string& documentPath);
    // QuickTime codec check: the suffix for the reader name; false for codecs not played.
    static bool GetQuicktimeCodecSuffix(const std::string& codec, std::string& suffix);

    const std::string& GetPath() const { return m_path; }
    const std::string& GetReaderName() const { return m_readerName; }
    Core::Video* GetCurrentVideo() const { return m_currentVideo; }
    D3D11::BaseImageSequence* GetImageSequence() const { return m_imageSequence; }
    D3D11::BaseMovFile* GetMovFile() const { return m_movFile; }
    D3D11::BaseVideoPrefetchStream* GetPrefetchStream() const { return m_stream; }

protected:
    // Takes the stream's frames out of the device's frame cache, then deletes the readers.
    ~VideoResource() override;

private:
    // The offline search: the path itself when it opens, else the first candidate that does.
    static std::string FindOfflineFile(const std::string& path);
    struct OfflineScope;
    bool OpenAvi(const std::string& path, bool offline, bool alpha);
    bool OpenDxv(const std::string& path, bool offline);
    bool OpenVxv(const std::string& path, bool offline);
    bool OpenImageSequence(const std::string& path, bool offline, const float* frameRate);
    bool OpenQuicktime(const std::string& path, bool offline);
    // Frame rate and length: the current video's, else the AVI's, DXV's or QuickTime's; else
    // 30 and 0.
    void GetRateAndLength(float& framesPerSecond, uint32_t& frameCount) const;
    // The first open source among the current video, AVI, DXV and QuickTime readers.
    bool GetSourceInfo(int32_t& width, int32_t& height, float& framesPerSecond, uint32_t& frameCount) const;
    // The video's source for strips and numbered files: AVI, else the image sequence.
    Core::Video* GetFrameSource() const;
    // The current video, else the AVI reader, else the DXV reader; null when none is open.
    const Core::Video* FirstVideo() const;

    D3D11::BaseAviReader* m_avi = nullptr;
    D3D11::BaseIndexedVideoFile* m_dxv = nullptr;
    D3D11::BaseIndexedVideoFile* m_vxv = nullptr;
    D3D11::BaseImageSequence* m_imageSequence = nullptr;
    D3D11::BaseMovFile* m_movFile = nullptr;
    Core::Video* m_currentVideo = nullptr;
    D3D11::BaseVideoPrefetchStream* m_stream = nullptr;
    std::string m_path;
    std::string m_readerName;
    Fwd::VideoCompressionPostProcess* m_lcDecoder = nullptr;
};

// The CreateResource steps the video importers share: a resource bound to the importer is
// always handed out (remembered as the importer's last one); it opens "Filename" when that is
// set, with "Resource Offline" and, where the importer declares it, "Alpha" (alpha on
// otherwise), and the frame rate when given. A file that does not open is logged as the
// warning text followed by the path, under the importer's source name.
bool CreateVideoResource(FXBase::ResourceImporter* importer, const char* module, const char* warning,
                         const float* frameRate, FXBase::Resource** resource);

} // namespace Orvane::FwdFX
