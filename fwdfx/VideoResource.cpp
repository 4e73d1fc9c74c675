#include "fwdfx/VideoResource.h"

#include "Core/Renderer/SaveImageFile.h"
#include "Core/System/FileStream.h"
#include "Core/System/Log.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/RenderQueue.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Resource/MediaInfo.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderDeviceServices.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/VideoReaderServices.h"
#include "fwd/TiffWriter.h"
#include "fwd/VideoCompressionPostProcess.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/teximg/TexImg.h"
#include "platform/window/OpenFileDialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

namespace Orvane::FwdFX {

namespace {

constexpr const char* kModule = "VideoResource";
constexpr uint32_t kFileBufferSize = 2048;
constexpr uint32_t kOpenFileNameSize = 152;

template <typename T, typename Maker>
T* Make(const Maker& maker)
{
    return maker ? maker() : nullptr;
}

bool OpensWithFileStream(const std::string& path)
{
    Core::FileStream file;
    return file.Open(path);
}

// Frames of the rate, as a length in document frames.
int32_t ToDocumentFrames(uint32_t frameCount, float framesPerSecond, int32_t documentRate)
{
    if (!(framesPerSecond > 0.0f))
        return 0;
    const double frames = std::ceil(static_cast<double>(frameCount) / framesPerSecond * documentRate);
    return frames > 2147483647.0 ? 2147483647 : static_cast<int32_t>(frames);
}

int32_t DocumentRate()
{
    const FXBase::Document* document = FXBase::Document::GetCurrent();
    return document ? document->GetTimeBase() : FXBase::Document::kDefaultTimeBase;
}

// The texture's top level as tight R8G8B8A8 rows (captured from the GPU and converted when
// it holds another format). Main thread.
bool CaptureRGBA(D3D11::Texture* texture, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!texture || !device || !texture->GetTexture2D())
        return false;
    TexImg::ScratchImage captured;
    if (TexImg::CaptureTexture(device->GetDevice(), device->GetDeviceContext(), texture->GetTexture2D(), captured) !=
            TexImg::Result::Ok ||
        !captured.GetImages())
        return false;
    const TexImg::Image* image = captured.GetImages();
    TexImg::ScratchImage converted;
    if (image->format != Gpu::FORMAT_R8G8B8A8_UNORM) {
        TexImg::ScratchImage decoded;
        const TexImg::Image* source = image;
        if (TexImg::IsCompressed(image->format)) {
            if (TexImg::Decompress(*image, 0, decoded) != TexImg::Result::Ok || !decoded.GetImages())
                return false;
            source = decoded.GetImages();
        }
        if (TexImg::Convert(*source, Gpu::FORMAT_R8G8B8A8_UNORM, 0, 0.5f, converted) != TexImg::Result::Ok ||
            !converted.GetImages())
            return false;
        image = converted.GetImages();
    }
    width = static_cast<uint32_t>(image->width);
    height = static_cast<uint32_t>(image->height);
    rgba.resize(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(rgba.data() + static_cast<size_t>(y) * width * 4, image->pixels + y * image->rowPitch,
                    static_cast<size_t>(width) * 4);
    return true;
}

// Writes tight RGBA rows with the encoder of the path's extension: ".tga" and ".tif" as
// TIFF, ".jpg", ".png", ".bmp", ".dds"; anything else as BMP.
bool WriteImage(const std::string& path, std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    const std::string extension = Core::GetExtension(path);
    if (Core::StrICmp(extension, ".tga") == 0 || Core::StrICmp(extension, ".tif") == 0)
        return Fwd::WriteTiff(Core::ToNativePath(path), rgba.data(), width, height);
    if (Core::StrICmp(extension, ".dds") == 0) {
        TexImg::Image image;
        image.width = width;
        image.height = height;
        image.format = Gpu::FORMAT_R8G8B8A8_UNORM;
        image.rowPitch = static_cast<size_t>(width) * 4;
        image.slicePitch = image.rowPitch * height;
        image.pixels = rgba.data();
        TexImg::TexMetadata metadata;
        metadata.width = width;
        metadata.height = height;
        metadata.depth = 1;
        metadata.arraySize = 1;
        metadata.mipLevels = 1;
        metadata.format = Gpu::FORMAT_R8G8B8A8_UNORM;
        const std::string native = Core::ToNativePath(path);
        return !native.empty() && TexImg::SaveToDDSFile(&image, 1, metadata, TexImg::DDS_FLAGS_NONE,
                                                        native.c_str()) == TexImg::Result::Ok;
    }
    std::string encoder = ".bmp";
    if (Core::StrICmp(extension, ".jpg") == 0)
        encoder = ".jpg";
    else if (Core::StrICmp(extension, ".png") == 0)
        encoder = ".png";
    return Core::SaveImageFile(path, encoder, rgba.data(), width, height, nullptr, 0, true);
}

// The save dialog of the image actions; empty when cancelled.
std::string AskSavePath(void* ownerWindow, const char* title)
{
    static constexpr char kFilter[] = "Image Files (*.png,*.dds)\0*.png;*.dds\0All Files (*.*)\0*.*\0";
    char file[kFileBufferSize] = {};
    Platform::OpenFileName request;
    request.m_structSize = kOpenFileNameSize;
    request.m_owner = static_cast<Platform::WindowHandle>(ownerWindow);
    request.m_filter = kFilter;
    request.m_file = file;
    request.m_maxFile = kFileBufferSize;
    request.m_title = title;
    request.m_flags = Platform::OFN_EXPLORER | Platform::OFN_OVERWRITEPROMPT;
    request.m_defExt = ".png";
    if (!Platform::GetSaveFileNameA(&request))
        return std::string();
    return file;
}

} // namespace

VideoResource::VideoResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

VideoResource::~VideoResource()
{
    if (m_stream) {
        // Only a frame cache that already exists can hold frames of this stream.
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
        if (device) {
            if (auto* cache = dynamic_cast<D3D11::BaseVideoFramePrefetcher*>(device->GetVideoPrefetcher(false)))
                cache->RemoveStream(m_stream);
        }
    }
    // The stream reads from its reader: it goes first.
    delete m_stream;
    delete m_avi;
    delete m_dxv;
    delete m_vxv;
    delete m_imageSequence;
    delete m_movFile;
    delete m_lcDecoder;
}

// ---------------------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------------------

std::vector<std::string> VideoResource::GetOfflineCandidates(const std::string& path, const std::string& documentPath)
{
    if (documentPath.empty())
        return {};
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    std::string documentDrive, documentDirectory, documentName, documentExtension;
    Core::SplitPath(documentPath, documentDrive, documentDirectory, documentName, documentExtension);
    return {documentDrive + documentDirectory + name + extension, documentDrive + directory + name + extension};
}

std::string VideoResource::FindOfflineFile(const std::string& path)
{
    if (OpensWithFileStream(path))
        return path;
    const FXBase::Document* document = FXBase::Document::GetCurrent();
    for (const std::string& candidate : GetOfflineCandidates(path, document ? document->GetFileName() : ""))
        if (OpensWithFileStream(candidate))
            return candidate;
    return path;
}

// Each open routine holds one of these while it runs: for an offline file with a project
// archive mounted, the archive is left out of this thread's lookups only (the process-wide
// mount is untouched, so other threads reading from the archive meanwhile are not affected)
// and the path becomes what the offline search finds. The archive is back when the routine
// ends.
struct VideoResource::OfflineScope {
    OfflineScope(const std::string& requested, bool offline) : path(requested)
    {
        if (offline && Core::BaseFileStream::GetMountedArchive()) {
            diskOnly.emplace(nullptr);
            path = FindOfflineFile(requested);
        }
    }
    std::optional<Core::BaseFileStream::ScopedArchiveOverride> diskOnly;
    std::string path;
};

bool VideoResource::Open(const std::string& path, bool offline, bool alpha, const float* frameRate)
{
    const std::string extension = Core::ToLower(Core::GetExtension(path));
    if (extension == ".avi")
        return OpenAvi(path, offline, alpha);
    if (extension == ".dxv")
        return OpenDxv(path, offline);
    if (extension == ".mov" || extension == ".mp4")
        return OpenQuicktime(path, offline);
    static const char* const kImageExtensions[] = {".png", ".jpg", ".tga", ".tif", ".dds",
                                                   ".hdr", ".bmp", ".exr", ".jpeg"};
    for (const char* image : kImageExtensions)
        if (extension == image)
            return OpenImageSequence(path, offline, frameRate);
    if (extension == ".vxv")
        return OpenVxv(path, offline);
    m_path = path;
    return false;
}

bool VideoResource::OpenAvi(const std::string& requested, bool offline, bool alpha)
{
    const OfflineScope scope(requested, offline);
    const std::string& path = scope.path;
    m_readerName = "AVI";
    m_path = path;
    m_avi = Make<D3D11::BaseAviReader>(D3D11::GetVideoReaderServices().makeAviVfw);
    if (!m_avi)
        return false;
    if (!m_avi->Open(path, alpha, !offline)) {
        // A reader that did not open is not kept: it would count as loaded.
        delete m_avi;
        m_avi = nullptr;
        return false;
    }
    m_currentVideo = m_avi;
    return true;
}

bool VideoResource::OpenDxv(const std::string& requested, bool offline)
{
    const OfflineScope scope(requested, offline);
    const std::string& path = scope.path;
    m_readerName = "DXV";
    m_path = path;
    const D3D11::VideoReaderServices& services = D3D11::GetVideoReaderServices();
    m_dxv = Make<D3D11::BaseIndexedVideoFile>(services.makeDXVFile);
    if (!m_dxv)
        return false;
    if (!m_dxv->Open(path, 0, offline)) {
        delete m_dxv;
        m_dxv = nullptr;
        return false;
    }
    if (services.makeDXVStream)
        m_stream = services.makeDXVStream(m_dxv);
    m_currentVideo = m_dxv;
    return true;
}

bool VideoResource::OpenVxv(const std::string& requested, bool offline)
{
    const OfflineScope scope(requested, offline);
    const std::string& path = scope.path;
    m_readerName = "VXV16";
    m_path = path;
    m_vxv = Make<D3D11::BaseIndexedVideoFile>(D3D11::GetVideoReaderServices().makeVXV16File);
    if (!m_vxv)
        return false;
    if (!m_vxv->Open(path, 0, offline)) {
        // Not kept when it did not open, as for the other readers.
        delete m_vxv;
        m_vxv = nullptr;
        return false;
    }
    m_currentVideo = m_vxv;
    return true;
}

bool VideoResource::OpenImageSequence(const std::string& requested, bool offline, const float* frameRate)
{
    const OfflineScope scope(requested, offline);
    const std::string& path = scope.path;
    m_readerName = "Image Sequence";
    m_path = path;
    const D3D11::VideoReaderServices& services = D3D11::GetVideoReaderServices();
    m_imageSequence = Make<D3D11::BaseImageSequence>(services.makeImageSequence);
    if (!m_imageSequence)
        return false;
    if (!m_imageSequence->Open(path)) {
        delete m_imageSequence;
        m_imageSequence = nullptr;
        return false;
    }
    if (frameRate)
        m_imageSequence->SetFramesPerSecond(*frameRate);
    if (services.makeImageSequenceStream)
        m_stream = services.makeImageSequenceStream(m_imageSequence);
    m_currentVideo = m_imageSequence;
    return true;
}

bool VideoResource::GetQuicktimeCodecSuffix(const std::string& codec, std::string& suffix)
{
    static const struct {
        const char* codec;
        const char* suffix;
    } kCodecs[] = {
        {"dxdi", " DXV"},      {"hapq", " HAPQ"},      {"hapy", " HAPQ"},        {"hap alpha", " HAP-Alpha"},
        {"hap5", " HAP-Alpha"}, {"hap1", " HAP"},      {"hap", " HAP"},          {"hapm", " HAP"},
        {"jpg", " PhotoJPEG"}, {"jpeg", " PhotoJPEG"}, {"vtlc", " VantrelLC"},   {"vtr4", ""},
        {"rle", ""},           {"rle ", ""},
    };
    const std::string lower = Core::ToLower(codec);
    for (const auto& entry : kCodecs) {
        if (lower == entry.codec) {
            suffix = entry.suffix;
            return true;
        }
    }
    suffix.clear();
    return false;
}

bool VideoResource::OpenQuicktime(const std::string& requested, bool offline)
{
    const OfflineScope scope(requested, offline);
    const std::string& path = scope.path;
    m_readerName = "Quicktime";
    m_path = path;
    const D3D11::VideoReaderServices& services = D3D11::GetVideoReaderServices();
    m_movFile = Make<D3D11::BaseMovFile>(services.makeMovFile);
    if (!m_movFile)
        return false;
    if (!m_movFile->Open(path)) {
        delete m_movFile;
        m_movFile = nullptr;
        return false;
    }
    std::string suffix;
    if (!GetQuicktimeCodecSuffix(m_movFile->GetCodecName(), suffix)) {
        delete m_movFile;
        m_movFile = nullptr;
        m_readerName = kQuicktimeUnavailable;
        return false;
    }
    m_readerName += suffix;
    if (services.makeMovStream)
        m_stream = services.makeMovStream(m_movFile);
    return m_stream != nullptr;
}

// ---------------------------------------------------------------------------------------
// What the resource tells
// ---------------------------------------------------------------------------------------

bool VideoResource::IsLoaded() const
{
    return m_avi || m_dxv || m_vxv || m_movFile || m_stream;
}

std::string VideoResource::GetName() const
{
    std::string name = Core::GetPathWithoutDrive(m_path);
    if (!IsLoaded())
        name += " <Failed to load>";
    return name;
}

std::string VideoResource::GetInfo() const
{
    constexpr const char* kLong = "%s %d x %d @ %.2f, %d Frames";
    if (m_avi)
        return Core::FormatString(kLong, m_readerName.c_str(), m_avi->GetWidth(), m_avi->GetHeight(),
                                  m_avi->GetFramesPerSecond(), static_cast<int32_t>(m_avi->GetFrameCount()));
    if (m_dxv)
        return Core::FormatString("%s %d x %d", m_readerName.c_str(), m_dxv->GetWidth(), m_dxv->GetHeight());
    if (m_movFile)
        return Core::FormatString(kLong, m_readerName.c_str(), m_movFile->GetWidth(), m_movFile->GetHeight(),
                                  m_movFile->GetTrackFrameRate(), static_cast<int32_t>(m_movFile->GetVideoLength()));
    if (m_currentVideo)
        return Core::FormatString(kLong, m_readerName.c_str(), m_currentVideo->GetWidth(), m_currentVideo->GetHeight(),
                                  m_currentVideo->GetFramesPerSecond(),
                                  static_cast<int32_t>(m_currentVideo->GetFrameCount()));
    return std::string();
}

void VideoResource::GetRateAndLength(float& framesPerSecond, uint32_t& frameCount) const
{
    const Core::Video* video = FirstVideo();
    if (video) {
        framesPerSecond = video->GetFramesPerSecond();
        frameCount = video->GetFrameCount();
    } else if (m_movFile) {
        framesPerSecond = m_movFile->GetTrackFrameRate();
        frameCount = m_movFile->GetVideoLength();
    } else {
        framesPerSecond = 30.0f;
        frameCount = 0;
    }
}

bool VideoResource::GetSourceInfo(int32_t& width, int32_t& height, float& framesPerSecond, uint32_t& frameCount) const
{
    const Core::Video* video = FirstVideo();
    if (video) {
        width = video->GetWidth();
        height = video->GetHeight();
        framesPerSecond = video->GetFramesPerSecond();
        frameCount = video->GetFrameCount();
        return true;
    }
    if (m_movFile) {
        width = m_movFile->GetWidth();
        height = m_movFile->GetHeight();
        framesPerSecond = m_movFile->GetTrackFrameRate();
        frameCount = m_movFile->GetVideoLength();
        return true;
    }
    return false;
}

bool VideoResource::GetMediaInfo(FXBase::MediaInfo* info)
{
    int32_t width = 0, height = 0;
    float framesPerSecond = 0.0f;
    uint32_t frameCount = 0;
    if (!info || !GetSourceInfo(width, height, framesPerSecond, frameCount))
        return false;
    info->m_width = width;
    info->m_height = height;
    info->m_fps = framesPerSecond;
    info->m_startTime = 0;
    info->m_endTime = ToDocumentFrames(frameCount, framesPerSecond, DocumentRate());
    info->m_maxFrames = static_cast<int32_t>(std::min<uint32_t>(frameCount, 0x7FFFFFFFu));
    return true;
}

// ---------------------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------------------

void VideoResource::ApplyToNode(FXBase::Node* node)
{
    if (!node || node->GetNodeKind() != FXBase::Node::kNodeKindEffect || !IsNodeOfClass(node, kVideoLoaderClassId))
        return;
    float framesPerSecond = 0.0f;
    uint32_t frameCount = 0;
    GetRateAndLength(framesPerSecond, frameCount);
    SetupNodeProperty(node, "Video", static_cast<int32_t>(GetId()));
    SetupNodeProperty(node, "Framerate", Core::FormatString("%f", static_cast<double>(framesPerSecond)));
}

void VideoResource::ApplyToAlternateNode(FXBase::Node* node)
{
    if (!node || node->GetNodeKind() != FXBase::Node::kNodeKindEffect)
        return;
    FXBase::Time& time = node->GetTime();
    if (time.GetNumSegments() == 0)
        return;
    FXBase::TimeSegment* segment = time.GetSegment(time.GetNumSegments() - 1);
    if (!segment)
        return;
    float framesPerSecond = 0.0f;
    uint32_t frameCount = 0;
    GetRateAndLength(framesPerSecond, frameCount);
    if (FXBase::PropertyGroup* group = segment->GetPropertyGroup()) {
        if (FXBase::Property* video = group->FindProperty("Video")) {
            video->SetValueString(Core::FormatString("%d", static_cast<int32_t>(GetId())));
            node->OnPropertyChanged(video);
        }
        if (FXBase::Property* rate = group->FindProperty("Framerate")) {
            rate->SetValueString(Core::FormatString("%f", static_cast<double>(framesPerSecond)));
            node->OnPropertyChanged(rate);
        }
    }
    if (const FXBase::Document* document = FXBase::Document::GetCurrent())
        segment->SetEnd(segment->GetStart() + ToDocumentFrames(frameCount, framesPerSecond, document->GetTimeBase()));
}

// ---------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------

bool VideoResource::DrawFrame(FXBase::FrameRequest* request, uint32_t /*flags*/)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!request || !device)
        return false;
    const uint32_t frame = request->frame;
    D3D11::Texture* texture = nullptr;
    D3D11::Texture* decoded = nullptr;
    if (m_stream) {
        auto* cache = dynamic_cast<D3D11::BaseVideoFramePrefetcher*>(device->GetVideoPrefetcher(true));
        if (cache) {
            cache->PrefetchFrames(m_stream, frame, 2, 1.0 / 30.0);
            const D3D11::PrefetchedFrame* cached = cache->GetSlotFrame(cache->GetFrame(m_stream, frame, true));
            if (cached) {
                texture = cached->texture;
                if (cached->codedData) {
                    if (!m_lcDecoder)
                        m_lcDecoder = new Fwd::VideoCompressionPostProcess();
                    decoded = m_lcDecoder->DecodeToTexture(nullptr, cached->codedData, cached->codedSize,
                                                           cached->width, cached->height, cached->alpha,
                                                           Gpu::FORMAT_R8G8B8A8_UNORM);
                    texture = decoded;
                }
            }
        }
    } else if (m_currentVideo) {
        m_currentVideo->SetFrame(static_cast<float>(frame), m_currentVideo->GetFramesPerSecond(), 0.0f, false);
        texture = dynamic_cast<D3D11::Texture*>(m_currentVideo->GetTexture());
    }

    bool drawn = false;
    // The UV-animation compression pass (flag bit 0) yields no target in this player, so the
    // frame's own texture is drawn. YCoCg-coded frames have no colour conversion here either
    // and are not drawn.
    if (texture && !(m_stream && m_stream->IsYCoCgCodec())) {
        if (D3D11::DrawTexturedQuad* quad = device->GetQuad()) {
            quad->RenderQuad(texture, Core::Vector2(1.0f, 1.0f), Core::Vector2(0.0f, 0.0f), false,
                             Core::Colour(0.0f, 0.0f, 0.0f, 0.0f), false, false, false);
            drawn = true;
        }
    }
    if (decoded) {
        if (D3D11::RenderTargetCache* cache = device->GetRenderTargetCache())
            cache->UnlockTexture(decoded);
    }
    return drawn;
}

// ---------------------------------------------------------------------------------------
// Actions
// ---------------------------------------------------------------------------------------

void VideoResource::GetActions(std::vector<FXBase::ResourceAction>& actions)
{
    actions.emplace_back("Generate Image Strip");
    actions.emplace_back("Send to Render Queue for Transcoding");
}

void VideoResource::ExecuteAction(const std::string& action, void* ownerWindow)
{
    if (action == "Generate Image Strip") {
        const std::string path = AskSavePath(ownerWindow, "Generate Image Strip");
        if (!path.empty())
            GenerateImageStrip(path);
    } else if (action == "Convert to Image Sequence") {
        const std::string path = AskSavePath(ownerWindow, "Convert to Image Sequence");
        if (!path.empty())
            ConvertToImageSequence(path);
    } else if (action == "Send to Render Queue for Transcoding") {
        QueueTranscode();
    }
}

bool VideoResource::QueueTranscode()
{
    FXBase::Document* document = FXBase::Document::GetCurrent();
    FXBase::RenderQueue* queue = document ? document->GetRenderQueue() : nullptr;
    FXBase::ResourceImporter* importer = GetImporter();
    if (!queue || !importer)
        return false;
    const FXBase::Property* fileName = importer->FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return false;
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);

    FXBase::MediaInfo profile;
    if (!GetMediaInfo(&profile))
        return false;
    profile.m_exportType = 0;
    profile.m_codec = static_cast<int32_t>((uint32_t('v') << 24) | (uint32_t('t') << 16) | (uint32_t('l') << 8) |
                                           uint32_t('c'));
    auto* item = new FXBase::TranscodeRenderQueueItem();
    item->SetResource(this);
    item->SetEnabled(true);
    item->SetTargetFilename(drive + directory + name + "_transcoded.mov");
    item->SetProfile(profile);
    queue->AddItem(item);
    return true;
}

const Core::Video* VideoResource::FirstVideo() const
{
    if (m_currentVideo)
        return m_currentVideo;
    if (m_avi)
        return m_avi;
    return m_dxv;
}

Core::Video* VideoResource::GetFrameSource() const
{
    if (m_avi)
        return m_avi;
    return m_imageSequence;
}

bool VideoResource::PlanImageStrip(uint32_t width, uint32_t height, uint32_t frameCount, ImageStripPlan& plan)
{
    plan = ImageStripPlan();
    if (width == 0 || height == 0 || frameCount == 0)
        return false;
    // Cells are the frames at half size: a side of one pixel would give empty cells.
    if (width < 2 || height < 2) {
        ORV_WARNING(kModule) << "Video too small for image strip: " << width << " x " << height;
        return false;
    }
    plan.cellWidth = width / 2;
    plan.cellHeight = height / 2;
    uint64_t columns = 1, rows = 1;
    if (frameCount >= 2) {
        while (columns * plan.cellWidth <= kStripSideLimit && rows * plan.cellHeight <= kStripSideLimit) {
            if (rows < columns)
                rows *= 2;
            else
                columns *= 2;
            if (columns * rows >= frameCount)
                break;
        }
    }
    plan.columns = static_cast<uint32_t>(columns);
    plan.rows = static_cast<uint32_t>(rows);
    plan.width = static_cast<uint32_t>(columns * plan.cellWidth);
    plan.height = static_cast<uint32_t>(rows * plan.cellHeight);
    plan.frames = static_cast<uint32_t>(std::min<uint64_t>(frameCount, columns * rows));
    return true;
}

bool VideoResource::GenerateImageStrip(const std::string& path)
{
    Core::Video* source = GetFrameSource();
    if (!source || source->GetWidth() <= 0 || source->GetHeight() <= 0 || source->GetFrameCount() == 0)
        return false;
    const uint32_t width = static_cast<uint32_t>(source->GetWidth());
    const uint32_t height = static_cast<uint32_t>(source->GetHeight());
    ImageStripPlan plan;
    if (!PlanImageStrip(width, height, source->GetFrameCount(), plan))
        return false;
    if (uint64_t(plan.width) * plan.height > kStripPixelLimit) {
        ORV_WARNING(kModule) << "Video too large for image strip. Image strip would be " << plan.width << " x "
                             << plan.height;
        return false;
    }
    std::vector<uint8_t> strip;
    try {
        strip.assign(static_cast<size_t>(plan.width) * plan.height * 4, 0);
    } catch (const std::bad_alloc&) {
        ORV_WARNING(kModule) << "unable to allocate image strip of " << plan.width << " x " << plan.height;
        return false;
    }

    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < plan.frames; ++i) {
        source->SetFrame(static_cast<float>(i), source->GetFramesPerSecond(), 0.0f, false);
        uint32_t frameWidth = 0, frameHeight = 0;
        if (!CaptureRGBA(dynamic_cast<D3D11::Texture*>(source->GetTexture()), pixels, frameWidth, frameHeight))
            continue;
        const uint32_t column = i % plan.columns;
        const uint32_t row = i / plan.columns;
        // Every second pixel of every second row; a frame of another size keeps to its cell.
        const uint32_t cellWidth = std::min(plan.cellWidth, (frameWidth + 1) / 2);
        const uint32_t cellHeight = std::min(plan.cellHeight, (frameHeight + 1) / 2);
        for (uint32_t y = 0; y < cellHeight; ++y) {
            const uint8_t* from = pixels.data() + (static_cast<size_t>(2 * y) * frameWidth) * 4;
            uint8_t* to = strip.data() +
                          ((static_cast<size_t>(row) * plan.cellHeight + y) * plan.width + column * plan.cellWidth) * 4;
            for (uint32_t x = 0; x < cellWidth; ++x)
                std::memcpy(to + x * 4, from + static_cast<size_t>(2 * x) * 4, 4);
        }
    }
    if (!WriteImage(path, strip, plan.width, plan.height)) {
        ORV_WARNING(kModule) << "unable to write image strip: " << path;
        return false;
    }
    return true;
}

void VideoResource::ConvertToImageSequence(const std::string& path)
{
    if (!m_avi || m_avi->GetFrameCount() == 0)
        return;
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < m_avi->GetFrameCount(); ++i) {
        const std::string file = drive + directory + name + Core::FormatString("%04d", i) + extension;
        m_avi->SetFrame(static_cast<float>(i), m_avi->GetFramesPerSecond(), 0.0f, false);
        uint32_t width = 0, height = 0;
        // Frames that cannot be captured or written are skipped.
        if (CaptureRGBA(dynamic_cast<D3D11::Texture*>(m_avi->GetTexture()), pixels, width, height))
            WriteImage(file, pixels, width, height);
    }
}

bool CreateVideoResource(FXBase::ResourceImporter* importer, const char* module, const char* warning,
                         const float* frameRate, FXBase::Resource** resource)
{
    ORV_ASSERT(module, FXBase::Document::GetCurrent() != 0) << "invalid doc";
    if (!importer || !resource)
        return false;
    auto* video = new VideoResource(importer);
    *resource = video;
    importer->SetLastResource(video);
    const FXBase::Property* fileName = importer->FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    const auto isSet = [importer](const char* name, bool absent) {
        const FXBase::Property* property = importer->FindProperty("", name);
        if (!property || property->GetPropertyType() != FXBase::kPropertyNumber)
            return absent;
        const auto* number = static_cast<const FXBase::PropertyNumber*>(property);
        return number->GetNumChannels() > 0 && number->GetValue(0) > 0.0f;
    };
    if (!video->Open(path, isSet("Resource Offline", false), isSet("Alpha", true), frameRate))
        ORV_WARNING(module) << warning << path;
    return true;
}

} // namespace Orvane::FwdFX
