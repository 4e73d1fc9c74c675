// The video resource and its importers over the video library's readers: image sequences
// drawn through the frame cache, QuickTime codec checks, node set-up, offline search, image
// strips and transcoding jobs.
#include "Core/Renderer/SaveImageFile.h"
#include "Core/System/FileStream.h"
#include "Core/System/MemStream.h"
#include "Core/System/StringUtils.h"
#include "Core/System/ZipUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/RenderQueue.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Resource/ImportDialogService.h"
#include "FXBase/Resource/MediaInfo.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "LogCapture.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderDeviceServices.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/VideoReaderServices.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/LoadDXVFile.h"
#include "fwdfx/LoadImageSequence.h"
#include "fwdfx/LoadMovie.h"
#include "fwdfx/LoadQuicktime.h"
#include "fwdfx/VideoResource.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/window/GLContext.h"
#include "platform/window/OpenFileDialog.h"
#include "video/ImageSequence.h"
#include "video/MTVideoPrefetcher.h"
#include "video/MovFile.h"
#include "video/VideoServices.h"
#include "video/VideoStreamPrefetcher.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace VideoResourceTests {

using namespace Orvane;

Gpu::Device* g_device = nullptr;
Gpu::Context* g_context = nullptr;

class GpuEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (g_context)
            g_context->Release();
        if (g_device)
            g_device->Release();
        g_context = nullptr;
        g_device = nullptr;
        Platform::GLContext::Destroy();
    }
};
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

using Rgba = std::array<uint8_t, 4>;

// Frame colours of the test sequences.
const Rgba kFrameColours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};

// --- QuickTime boxes ----------------------------------------------------------------------

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

std::vector<uint8_t> Box(const char* type, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out;
    Put32(out, static_cast<uint32_t>(body.size() + 8));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// One track: handler, codec, size, time scale, and frames of one sample delta.
std::vector<uint8_t> Track(const char* handler, const char* codec, uint16_t width, uint16_t height,
                           uint32_t timeScale, uint32_t delta, uint32_t frames)
{
    std::vector<uint8_t> mdhd;
    Put32(mdhd, 0); // version 0
    Put32(mdhd, 0);
    Put32(mdhd, 0);
    Put32(mdhd, timeScale);
    Put32(mdhd, delta * frames);
    Put32(mdhd, 0);
    std::vector<uint8_t> hdlr;
    Put32(hdlr, 0);
    Put32(hdlr, 0);
    hdlr.insert(hdlr.end(), handler, handler + 4);
    for (int i = 0; i < 12; ++i)
        hdlr.push_back(0);
    std::vector<uint8_t> entry;
    entry.insert(entry.end(), codec, codec + 4);
    for (int i = 0; i < 6; ++i)
        entry.push_back(0);
    Put16(entry, 1);
    for (int i = 0; i < 16; ++i)
        entry.push_back(0);
    Put16(entry, width);
    Put16(entry, height);
    for (int i = 0; i < 50; ++i)
        entry.push_back(0);
    std::vector<uint8_t> stsd;
    Put32(stsd, 0);
    Put32(stsd, 1);
    Put32(stsd, static_cast<uint32_t>(entry.size() + 4));
    stsd.insert(stsd.end(), entry.begin(), entry.end());
    std::vector<uint8_t> stts;
    Put32(stts, 0);
    Put32(stts, 1);
    Put32(stts, frames);
    Put32(stts, delta);
    const auto stbl = Box("stbl", Join({Box("stsd", stsd), Box("stts", stts)}));
    return Box("trak", Box("mdia", Join({Box("mdhd", mdhd), Box("hdlr", hdlr), Box("minf", stbl)})));
}

std::vector<uint8_t> Movie(std::initializer_list<std::vector<uint8_t>> tracks)
{
    std::vector<uint8_t> ftyp;
    ftyp.insert(ftyp.end(), {'q', 't', ' ', ' ', 0, 0, 0, 0});
    std::vector<uint8_t> moov;
    for (const auto& track : tracks)
        moov.insert(moov.end(), track.begin(), track.end());
    return Join({Box("ftyp", ftyp), Box("moov", moov), Box("mdat", std::vector<uint8_t>(64, 0xAB))});
}

// --- fixture ----------------------------------------------------------------------------------

class VideoResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Video::RegisterVideoServices();
        if (!g_device) {
            ASSERT_EQ(Gpu::CreateDevice(0, &g_device, &g_context), Gpu::S_OK);
        }
        m_device = std::make_unique<D3D11::RenderDevice>();
        ASSERT_TRUE(m_device->InitFromHostDevice(g_device, g_context));

        auto* factories = new FXBase::FactoryManager();
        auto* factory = new FXBase::Factory();
        ASSERT_TRUE(FwdFX::FillFwdFactory(*factory));
        factories->AddFactory(factory);
        ASSERT_TRUE(m_document.Initialise());
        m_document.SetFactoryManager(factories);
        factories->Release();
        m_document.SetTimeBase(100);
        FXBase::Document::SetCurrent(&m_document);

        m_folder = std::filesystem::temp_directory_path() /
                   ("orvane_video_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        FXBase::Document::SetCurrent(nullptr);
        m_document.ReleaseContents();
        // Releases the frame cache while the GL context is still there.
        m_device.reset();
        D3D11::GetRenderDeviceServices() = D3D11::RenderDeviceServices();
        D3D11::GetVideoReaderServices() = D3D11::VideoReaderServices();
        std::filesystem::remove_all(m_folder);
    }

    std::string Path(const std::string& relative) const { return (m_folder / relative).string(); }

    void WritePng(const std::string& relative, uint32_t width, uint32_t height, const Rgba& colour)
    {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < pixels.size(); i += 4)
            std::memcpy(&pixels[i], colour.data(), 4);
        ASSERT_TRUE(Core::SaveImageFile(Path(relative), ".png", pixels.data(), width, height, nullptr, 0, true));
    }

    void WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        std::ofstream out(Path(relative), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Four 64 x 64 frames in the four colours, and files that are not frames of it.
    void WriteFourFrames()
    {
        for (int i = 0; i < 4; ++i)
            WritePng("seq/shot_" + std::to_string(1001 + i) + ".png", 64, 64, kFrameColours[i]);
        WritePng("seq/other_0001.png", 8, 8, kFrameColours[0]);
        WritePng("seq/shot_x.png", 8, 8, kFrameColours[0]);
    }

    FXBase::ResourceImporter* MakeImporter(const char* classId, const std::string& path, const char* offline = "0")
    {
        FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(classId);
        EXPECT_NE(importer, nullptr);
        if (!importer)
            return nullptr;
        importer->FindProperty("", "Filename")->SetValueText(path.c_str());
        importer->FindProperty("", "Resource Offline")->SetValueText(offline);
        return importer;
    }

    // Imports the file; the importer's reference goes to the resource.
    FwdFX::VideoResource* Import(FXBase::ResourceImporter* importer)
    {
        FXBase::Resource* resource = nullptr;
        EXPECT_TRUE(importer->CreateResource(&resource));
        importer->Release();
        auto* video = dynamic_cast<FwdFX::VideoResource*>(resource);
        EXPECT_NE(video, nullptr);
        return video;
    }

    FXBase::Document m_document;
    std::unique_ptr<D3D11::RenderDevice> m_device;
    std::filesystem::path m_folder;
};

// --- image sequences ------------------------------------------------------------------------

TEST_F(VideoResourceTest, ImageSequencePlaysAtTheImportedRateAndDrawsTheRequestedFrame)
{
    WriteFourFrames();
    auto* importer = dynamic_cast<FwdFX::LoadImageSequence*>(
        MakeImporter(FwdFX::LoadImageSequence::kClassId, Path("seq/shot_1002.png")));
    ASSERT_NE(importer, nullptr);
    importer->SetFrameRate(24.0f);
    importer->AddRef();
    FwdFX::VideoResource* video = Import(importer);
    ASSERT_NE(video, nullptr);
    video->SetId(7);
    EXPECT_TRUE(video->IsLoaded());
    EXPECT_EQ(video->GetReaderName(), "Image Sequence");
    EXPECT_EQ(video->GetInfo(), "Image Sequence 64 x 64 @ 24.00, 4 Frames");
    EXPECT_EQ(video->GetTypeName(), "Video");
    EXPECT_EQ(std::string(video->GetTypeId()), "B74168AF-AF38-4280-A424-AED06B84F300");

    std::vector<std::string> files;
    importer->GetFiles(files);
    ASSERT_EQ(files.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(files[i], Path("seq/shot_" + std::to_string(1001 + i) + ".png"));
    EXPECT_EQ(importer->GetFolder(), Path("seq/"));

    FXBase::MediaInfo info;
    ASSERT_TRUE(video->GetMediaInfo(&info));
    EXPECT_EQ(info.m_width, 64);
    EXPECT_EQ(info.m_height, 64);
    EXPECT_DOUBLE_EQ(info.m_fps, 24.0);
    EXPECT_EQ(info.m_startTime, 0);
    EXPECT_EQ(info.m_endTime, 17); // ceil(4 / 24 x 100)
    EXPECT_EQ(info.m_maxFrames, 4);

    // A video loader gets the id and the rate.
    FXBase::Effect* loader = m_document.CreateEffect(FwdFX::VideoResource::kVideoLoaderClassId);
    ASSERT_NE(loader, nullptr);
    loader->AddPropertyResource("Attributes", "Video", "0", nullptr);
    loader->AddPropertyFloat("Attributes", "Framerate", "30", nullptr);
    video->ApplyToNode(loader);
    EXPECT_EQ(loader->FindProperty("Attributes", "Video")->GetValueString(), "7");
    EXPECT_EQ(loader->FindProperty("Attributes", "Framerate")->GetValueString(), "24.000000");
    loader->Release();

    // Frame 2 of the sequence drawn over a bound target, read back.
    constexpr uint32_t kTarget = 16;
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kTarget, kTarget, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    Gpu::RenderTargetView* view = target->GetView();
    g_context->OMSetRenderTargets(1, &view, nullptr);
    Gpu::Viewport viewport;
    viewport.Width = static_cast<float>(kTarget);
    viewport.Height = static_cast<float>(kTarget);
    viewport.MaxDepth = 1.0f;
    g_context->RSSetViewports(1, &viewport);
    target->Clear(0x40404040u);
    const auto centre = [&]() {
        auto* staging = new D3D11::Texture();
        EXPECT_TRUE(staging->CreateStaging(kTarget, kTarget, Gpu::FORMAT_R8G8B8A8_UNORM));
        g_context->CopyResource(staging->GetTexture2D(), target->GetTexture()->GetTexture2D());
        Rgba pixel = {};
        Gpu::MappedSubresource mapping;
        if (staging->LockRead(0, mapping, true)) {
            std::memcpy(pixel.data(), static_cast<const uint8_t*>(mapping.pData) + 8 * mapping.RowPitch + 8 * 4, 4);
            staging->Unlock(0);
        }
        staging->Release();
        return pixel;
    };
    for (uint32_t frame : {2u, 0u, 5u}) {
        SCOPED_TRACE(frame);
        FXBase::FrameRequest request;
        request.frame = frame;
        EXPECT_TRUE(video->DrawFrame(&request, 0));
        EXPECT_EQ(centre(), kFrameColours[frame % 4]);
    }
    g_context->OMSetRenderTargets(0, nullptr, nullptr);
    target->Release();
    importer->Release();
    video->Release();
}

TEST_F(VideoResourceTest, AnUpperCaseExtensionListsOnlyTheFileNameAndOfflineListsNothing)
{
    WriteFourFrames();
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadImageSequence::kClassId, Path("seq/shot_1001.PNG"));
    importer->AddRef();
    FwdFX::VideoResource* video = Import(importer);
    ASSERT_NE(video, nullptr);
    // The frames are found whatever the letter case of the extension.
    EXPECT_EQ(video->GetInfo(), "Image Sequence 64 x 64 @ 30.00, 4 Frames");
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{Path("seq/shot_1001.PNG")});

    importer->FindProperty("", "Resource Offline")->SetValueText("1");
    files.clear();
    importer->GetFiles(files);
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(importer->GetFolder(), Path("seq/"));
    importer->Release();
    video->Release();
}

TEST_F(VideoResourceTest, AClipNodeSegmentTakesTheVideosLengthInDocumentFrames)
{
    for (int i = 0; i < 300; ++i)
        WritePng(Core::FormatString("long/f%03d.png", i), 2, 2, kFrameColours[i % 4]);
    auto* importer =
        dynamic_cast<FwdFX::LoadImageSequence*>(MakeImporter(FwdFX::LoadImageSequence::kClassId, Path("long/f000.png")));
    ASSERT_NE(importer, nullptr);
    importer->SetFrameRate(25.0f);
    FwdFX::VideoResource* video = Import(importer);
    ASSERT_NE(video, nullptr);
    video->SetId(4);
    EXPECT_EQ(video->GetInfo(), "Image Sequence 2 x 2 @ 25.00, 300 Frames");
    EXPECT_EQ(video->GetAlternateNodeClassId(), "DDD79510-48F3-4E29-8D7F-878A54EEF787");

    FXBase::Effect* clip = m_document.CreateEffect(FwdFX::VideoResource::kVideoClipClassId);
    ASSERT_NE(clip, nullptr);

    auto* segment = new FXBase::TimeSegment(50, 60);
    auto* group = new FXBase::PropertyGroup();
    group->AddPropertyResource("Video", "0", nullptr);
    group->AddPropertyFloat("Framerate", "30", nullptr);
    segment->SetPropertyGroup(group);
    group->Release();
    ASSERT_TRUE(clip->GetTime().AddSegment(segment));
    video->ApplyToAlternateNode(clip);
    EXPECT_EQ(segment->GetStart(), 50);
    EXPECT_EQ(segment->GetEnd(), 50 + 1200);
    EXPECT_EQ(group->FindProperty("Video")->GetValueString(), "4");
    EXPECT_EQ(group->FindProperty("Framerate")->GetValueString(), "25.000000");
    clip->Release();
    video->Release();
}

// The options dialog of an editing host: sets the frame rate it is given.
class FrameRateDialog : public FXBase::ImportDialogService {
public:
    int32_t ShowImportOptions(FXBase::ResourceImporter* /*importer*/, void* options, int32_t kind) override
    {
        lastKind = kind;
        *static_cast<float*>(options) = 24.0f;
        return answer;
    }
    int32_t answer = 1;
    int32_t lastKind = -1;
};

TEST_F(VideoResourceTest, TheImageSequenceDialogOffersTheFrameRateForPictureSequences)
{
    auto* importer =
        dynamic_cast<FwdFX::LoadImageSequence*>(m_document.CreateResourceImporter(FwdFX::LoadImageSequence::kClassId));
    ASSERT_NE(importer, nullptr);
    FrameRateDialog dialog;
    Platform::SetOpenFileDialogAnswer(Path("seq/shot_0001.PNG"));
    EXPECT_TRUE(importer->ShowImportDialog(nullptr, nullptr, &dialog));
    EXPECT_EQ(dialog.lastKind, FXBase::ImportDialogService::kFrameRateOptions);
    EXPECT_FLOAT_EQ(importer->GetFrameRate(), 24.0f);
    EXPECT_EQ(importer->FindProperty("", "Filename")->GetValueString(), Path("seq/shot_0001.PNG"));

    // A cancelled options dialog cancels the import; other extensions ask nothing.
    dialog.answer = 0;
    Platform::SetOpenFileDialogAnswer(Path("seq/shot_0001.jpg"));
    EXPECT_FALSE(importer->ShowImportDialog(nullptr, nullptr, &dialog));
    dialog.lastKind = -1;
    Platform::SetOpenFileDialogAnswer(Path("seq/shot_0001.dds"));
    EXPECT_TRUE(importer->ShowImportDialog(nullptr, nullptr, &dialog));
    EXPECT_EQ(dialog.lastKind, -1);
    importer->Release();
}

// --- files that do not load -----------------------------------------------------------------

TEST_F(VideoResourceTest, AnMkvFileStaysInTheProjectUnloaded)
{
    WriteBytes("clip.mkv", std::vector<uint8_t>(32, 1));
    const std::string path = Path("clip.mkv");
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadMovie::kClassId, path);
    ASSERT_TRUE(importer->AcceptsExtension(".MKV"));
    importer->AddRef();
    Orvane::Test::LogCapture capture;
    FwdFX::VideoResource* video = Import(importer);
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(capture.Contains("unable to load video file: " + path));
    EXPECT_FALSE(video->IsLoaded());
    EXPECT_EQ(video->GetName(), Core::GetPathWithoutDrive(path) + " <Failed to load>");
    EXPECT_EQ(video->GetInfo(), "");
    FXBase::MediaInfo info;
    EXPECT_FALSE(video->GetMediaInfo(&info));
    FXBase::FrameRequest request;
    EXPECT_FALSE(video->DrawFrame(&request, 0));
    EXPECT_TRUE(importer->ReportsLoadErrors());
    std::vector<std::string> errors;
    importer->GetLoadErrors(errors);
    EXPECT_EQ(errors, std::vector<std::string>{"Failed to load video."});
    importer->Release();
    video->Release();
}

TEST_F(VideoResourceTest, AviFilesThatDoNotOpenAreNotCountedAsLoaded)
{
    WriteBytes("clip.avi", std::vector<uint8_t>(32, 1));
    Orvane::Test::LogCapture capture;
    FwdFX::VideoResource* video = Import(MakeImporter(FwdFX::LoadMovie::kClassId, Path("clip.avi")));
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(capture.Contains("unable to load movie"));
    EXPECT_EQ(video->GetReaderName(), "AVI");
    EXPECT_FALSE(video->IsLoaded());
    video->Release();
}

TEST_F(VideoResourceTest, ImportersAcceptTheirExtensions)
{
    const struct {
        const char* classId;
        const char* extension;
        bool accepted;
    } cases[] = {
        {FwdFX::LoadMovie::kClassId, ".MOV", true},        {FwdFX::LoadMovie::kClassId, "mov", false},
        {FwdFX::LoadMovie::kClassId, ".ogg", true},        {FwdFX::LoadMovie::kClassId, ".dv", true},
        {FwdFX::LoadMovie::kClassId, ".png", false},       {FwdFX::LoadDXVFile::kClassId, ".DXV", true},
        {FwdFX::LoadQuicktime::kClassId, ".mov", false},   {FwdFX::LoadImageSequence::kClassId, ".png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.classId) + c.extension);
        FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(c.classId);
        ASSERT_NE(importer, nullptr);
        EXPECT_EQ(importer->AcceptsExtension(c.extension), c.accepted);
        importer->Release();
    }
}

// --- offline files ---------------------------------------------------------------------------

TEST_F(VideoResourceTest, OfflineCandidatesAreBesideTheDocumentThenInTheFilesFolder)
{
    EXPECT_EQ(FwdFX::VideoResource::GetOfflineCandidates("D:\\media\\clip.dxv", "E:\\show\\show.xml"),
              (std::vector<std::string>{"E:\\show\\clip.dxv", "E:\\media\\clip.dxv"}));
    EXPECT_TRUE(FwdFX::VideoResource::GetOfflineCandidates("D:\\media\\clip.dxv", "").empty());
}

TEST_F(VideoResourceTest, AnOfflineFileIsFoundBesideTheDocumentWhileTheArchiveStaysMounted)
{
    WriteBytes("show/clip.dxv", std::vector<uint8_t>(16, 7));
    const std::string archivePath = Path("project.zip");
    ASSERT_TRUE(Core::ZipUtils::CreateZipFile(archivePath));
    Core::ZipUtils::ZipFile* raw = nullptr;
    ASSERT_TRUE(Core::ZipUtils::OpenZipFileForWriting(archivePath, &raw, true));
    ASSERT_TRUE(Core::ZipUtils::AddDataToZip(raw, "zip", 3, "other.txt"));
    delete raw;
    ASSERT_TRUE(Core::ZipUtils::OpenZipFile(archivePath, &raw));
    std::unique_ptr<Core::ZipUtils::ZipFile> archive(raw);
    struct Unmount {
        ~Unmount() { Core::BaseFileStream::SetMountedArchive(nullptr); }
    } unmount;
    Core::BaseFileStream::SetMountedArchive(archive.get());
    m_document.SetFileName(Path("show/show.xml"));

    // Offline: the missing file is looked for on disk beside the document.
    FwdFX::VideoResource* video = Import(MakeImporter(FwdFX::LoadDXVFile::kClassId, Path("media/clip.dxv"), "1"));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetPath(), Path("show/clip.dxv"));
    EXPECT_EQ(video->GetReaderName(), "DXV");
    EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), archive.get());
    video->Release();

    // An offline sequence found beside the document keeps reading its frames from disk, also
    // on the frame cache's worker.
    for (int i = 0; i < 4; ++i)
        WritePng("show/shot_" + std::to_string(1001 + i) + ".png", 8, 8, kFrameColours[i]);
    video = Import(MakeImporter(FwdFX::LoadImageSequence::kClassId, Path("media/shot_1001.png"), "1"));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetPath(), Path("show/shot_1001.png"));
    EXPECT_EQ(video->GetInfo(), "Image Sequence 8 x 8 @ 30.00, 4 Frames");
    FXBase::FrameRequest request;
    request.frame = 3;
    EXPECT_TRUE(video->DrawFrame(&request, 0));
    video->Release();

    // Not offline: the path is the archive's business, and stays as given.
    video = Import(MakeImporter(FwdFX::LoadDXVFile::kClassId, Path("media/clip.dxv"), "0"));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetPath(), Path("media/clip.dxv"));
    video->Release();
}

// --- QuickTime ---------------------------------------------------------------------------------

TEST_F(VideoResourceTest, QuicktimeCodecsDecideTheReaderName)
{
    const struct {
        const char* codec;
        bool loaded;
        const char* readerName;
    } cases[] = {
        {"HAP5", true, "Quicktime HAP-Alpha"}, {"Hap1", true, "Quicktime HAP"},
        {"hapy", true, "Quicktime HAPQ"},      {"dxdi", true, "Quicktime DXV"},
        {"jpeg", true, "Quicktime PhotoJPEG"}, {"vtlc", true, "Quicktime VantrelLC"},
        {"rle ", true, "Quicktime"},           {"avc1", false, "Quicktime For Windows Not available on x64 Build"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        WriteBytes("movie.mov", Movie({Track("soun", "sowt", 0, 0, 48000, 1024, 10),
                                       Track("vide", c.codec, 1920, 1080, 2500, 100, 300)}));
        Orvane::Test::LogCapture capture;
        FwdFX::VideoResource* video = Import(MakeImporter(FwdFX::LoadQuicktime::kClassId, Path("movie.mov")));
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->IsLoaded(), c.loaded);
        EXPECT_EQ(video->GetReaderName(), c.readerName);
        EXPECT_EQ(capture.Contains("unable to load video file: " + Path("movie.mov")), !c.loaded);
        if (c.loaded) {
            EXPECT_EQ(video->GetInfo(), std::string(c.readerName) + " 1920 x 1080 @ 25.00, 300 Frames");
            EXPECT_EQ(video->GetPrefetchStream()->IsYCoCgCodec(), std::string(c.codec) == "hapy");
        } else {
            EXPECT_EQ(video->GetMovFile(), nullptr);
            EXPECT_EQ(video->GetInfo(), "");
        }
        video->Release();
    }
}

TEST(MovFileTest, BoxesThatDoNotFitTheirParentEndTheWalk)
{
    const auto track = Track("vide", "hap1", 640, 360, 30, 1, 90);
    std::vector<uint8_t> good = Movie({track});
    {
        Core::MemStream stream;
        ASSERT_TRUE(stream.Attach(good.data(), good.size(), 0));
        MovFile movie;
        ASSERT_TRUE(movie.Parse(stream));
        EXPECT_EQ(movie.GetCodecName(), "hap1");
        EXPECT_EQ(movie.GetWidth(), 640);
        EXPECT_EQ(movie.GetHeight(), 360);
        EXPECT_FLOAT_EQ(movie.GetTrackFrameRate(), 30.0f);
        EXPECT_EQ(movie.GetVideoLength(), 90u);
    }

    // The movie box claims more bytes than the file has; the track box claims 4 bytes (less
    // than its header); the file is cut in the middle of the track.
    std::vector<uint8_t> oversized = good;
    const size_t moov = 16; // after the ftyp box
    oversized[moov] = 0x7F;
    std::vector<uint8_t> tiny = good;
    tiny[moov + 8 + 3] = 4;
    tiny[moov + 8 + 2] = 0;
    tiny[moov + 8 + 1] = 0;
    tiny[moov + 8] = 0;
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(moov + 40));
    std::vector<uint8_t> audioOnly = Movie({Track("soun", "sowt", 0, 0, 48000, 1024, 10)});
    for (auto* bytes : {&oversized, &tiny, &cut, &audioOnly}) {
        Core::MemStream stream;
        ASSERT_TRUE(stream.Attach(bytes->data(), bytes->size(), 0));
        MovFile movie;
        movie.Parse(stream);
        EXPECT_EQ(movie.GetCodecName(), "");
        EXPECT_EQ(movie.GetVideoLength(), 0u);
    }
}

// --- transcoding --------------------------------------------------------------------------------

TEST_F(VideoResourceTest, TranscodingQueuesAJobBesideTheFile)
{
    WriteBytes("clips/a.mov", Movie({Track("vide", "hap1", 320, 240, 25, 1, 50)}));
    FwdFX::VideoResource* video = Import(MakeImporter(FwdFX::LoadQuicktime::kClassId, Path("clips/a.mov")));
    ASSERT_NE(video, nullptr);
    std::vector<FXBase::ResourceAction> actions;
    video->GetActions(actions);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0], FXBase::ResourceAction("Generate Image Strip"));
    EXPECT_EQ(actions[1], FXBase::ResourceAction("Send to Render Queue for Transcoding"));

    video->ExecuteAction("Send to Render Queue for Transcoding", nullptr);
    FXBase::RenderQueue* queue = m_document.GetRenderQueue();
    ASSERT_EQ(queue->GetNumItems(), 1u);
    auto* item = dynamic_cast<FXBase::TranscodeRenderQueueItem*>(queue->GetItem(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetResource(), video);
    EXPECT_TRUE(item->IsEnabled());
    EXPECT_EQ(item->GetTargetFilename(), Path("clips/a_transcoded.mov"));
    EXPECT_EQ(item->GetProfile().m_exportType, 0);
    EXPECT_EQ(static_cast<uint32_t>(item->GetProfile().m_codec), 0x76746C63u);
    EXPECT_EQ(item->GetProfile().m_width, 320);
    EXPECT_EQ(item->GetProfile().m_endTime, 200);

    // An empty "Filename" queues nothing; neither does a document without a queue.
    video->GetImporter()->FindProperty("", "Filename")->SetValueText("");
    EXPECT_FALSE(video->QueueTranscode());
    video->GetImporter()->FindProperty("", "Filename")->SetValueText(Path("clips/a.mov").c_str());
    FXBase::Document bare;
    FXBase::Document::SetCurrent(&bare);
    EXPECT_FALSE(video->QueueTranscode());
    FXBase::Document::SetCurrent(&m_document);
    EXPECT_EQ(queue->GetNumItems(), 1u);
    queue->Clear();
    video->Release();
}

// --- image strips --------------------------------------------------------------------------------

TEST(ImageStripPlanTest, CellsDoubleUntilEveryFrameHasOne)
{
    const struct {
        uint32_t width, height, frames;
        uint32_t columns, rows, stripWidth, stripHeight, drawn;
    } cases[] = {
        {1920, 1080, 100, 16, 8, 15360, 4320, 100},
        {1920, 1080, 1, 1, 1, 960, 540, 1},
        {64, 64, 4, 2, 2, 64, 64, 4},
        {64, 64, 5, 4, 2, 128, 64, 5},
        // Too many frames for 16,384 pixels a side: the plan stops growing.
        {8192, 8192, 100, 8, 4, 32768, 16384, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << "x" << c.frames);
        FwdFX::ImageStripPlan plan;
        ASSERT_TRUE(FwdFX::VideoResource::PlanImageStrip(c.width, c.height, c.frames, plan));
        EXPECT_EQ(plan.columns, c.columns);
        EXPECT_EQ(plan.rows, c.rows);
        EXPECT_EQ(plan.width, c.stripWidth);
        EXPECT_EQ(plan.height, c.stripHeight);
        EXPECT_EQ(plan.frames, c.drawn);
    }
    Orvane::Test::LogCapture capture;
    FwdFX::ImageStripPlan plan;
    EXPECT_FALSE(FwdFX::VideoResource::PlanImageStrip(1, 1080, 10, plan));
    EXPECT_TRUE(capture.Contains("Video too small for image strip: 1 x 1080"));
    EXPECT_FALSE(FwdFX::VideoResource::PlanImageStrip(64, 1, 10, plan));
    EXPECT_FALSE(FwdFX::VideoResource::PlanImageStrip(64, 64, 0, plan));
}

TEST_F(VideoResourceTest, TheStripOfASequenceHoldsItsFramesAtHalfSize)
{
    WriteFourFrames();
    WritePng("seq/shot_1005.png", 64, 64, {10, 20, 30, 255});
    FwdFX::VideoResource* video = Import(MakeImporter(FwdFX::LoadImageSequence::kClassId, Path("seq/shot_1001.png")));
    ASSERT_NE(video, nullptr);
    Platform::SetSaveFileDialogAnswer(Path("strip.png"));
    video->ExecuteAction("Generate Image Strip", nullptr);
    const Platform::OpenFileDialogRequest request = Platform::GetLastSaveFileDialogRequest();
    EXPECT_EQ(request.m_title, "Generate Image Strip");
    EXPECT_EQ(request.m_flags, 0x80002u);
    EXPECT_EQ(request.m_defExt, ".png");

    // Five frames: 4 x 2 cells of 32 x 32, the last three black.
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(D3D11::ImageSequence::DecodeFile(Path("strip.png"), pixels, width, height));
    ASSERT_EQ(width, 128u);
    ASSERT_EQ(height, 64u);
    const auto at = [&](uint32_t x, uint32_t y) {
        Rgba pixel;
        std::memcpy(pixel.data(), &pixels[(static_cast<size_t>(y) * width + x) * 4], 4);
        return pixel;
    };
    for (uint32_t cell = 0; cell < 8; ++cell) {
        SCOPED_TRACE(cell);
        const uint32_t x = (cell % 4) * 32, y = (cell / 4) * 32;
        const Rgba expected = cell < 4 ? kFrameColours[cell] : cell == 4 ? Rgba{10, 20, 30, 255} : Rgba{0, 0, 0, 0};
        EXPECT_EQ(at(x, y), expected);
        EXPECT_EQ(at(x + 31, y + 31), expected);
    }

    // The TIFF writer for ".tif".
    ASSERT_TRUE(video->GenerateImageStrip(Path("strip.tif")));
    std::ifstream tiff(Path("strip.tif"), std::ios::binary);
    char magic[4] = {};
    tiff.read(magic, 4);
    EXPECT_EQ(std::string(magic, 2), "II");
    video->Release();
}

// --- the frame cache and the field streamer --------------------------------------------------------

// Frames of one colour per frame number, decoded on the cache's worker.
class CountingStream : public D3D11::BaseVideoPrefetchStream {
public:
    uint32_t GetFrameCount() const override { return 4; }
    bool DecodeFrame(uint32_t frame, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) override
    {
        ++decoded;
        if (frame == 3)
            return false;
        width = height = 2;
        rgba.assign(16, static_cast<uint8_t>(frame * 10));
        return true;
    }
    bool IsYCoCgCodec() const override { return false; }
    std::atomic<int> decoded{0};
};

TEST_F(VideoResourceTest, TheFrameCacheDecodesOnItsWorkerAndUploadsOnRequest)
{
    auto* cache = dynamic_cast<D3D11::MTVideoPrefetcher*>(m_device->GetVideoPrefetcher(true));
    ASSERT_NE(cache, nullptr);
    CountingStream stream;
    // Frames 2, 3 and 0: the request wraps at the frame count.
    cache->PrefetchFrames(&stream, 6, 3, 1.0 / 30.0);
    const int32_t slot = cache->GetFrame(&stream, 2, true);
    ASSERT_GE(slot, 0);
    const D3D11::PrefetchedFrame* frame = cache->GetSlotFrame(slot);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->texture, nullptr);
    EXPECT_EQ(frame->width, 2);
    EXPECT_GE(cache->GetFrame(&stream, 0, true), 0);
    EXPECT_EQ(cache->GetFrame(&stream, 3, true), -1) << "a frame that fails to decode";
    EXPECT_EQ(stream.decoded.load(), 3);

    // Cached frames are not decoded again; removed ones are gone.
    EXPECT_EQ(cache->GetFrame(&stream, 2, false), slot);
    EXPECT_EQ(stream.decoded.load(), 3);
    cache->RemoveStream(&stream);
    EXPECT_EQ(cache->GetFrame(&stream, 2, false), -1);
    EXPECT_EQ(cache->GetSlotFrame(slot), nullptr);
}

TEST(VideoStreamPrefetcherTest, StartKeepsTheRecordAndSizesItsBuffers)
{
    D3D11::FieldCacheStreamInfo info;
    info.frameCount = 12;
    info.largestFrameWords = 100;
    D3D11::VideoStreamPrefetcher streamer;
    ASSERT_TRUE(streamer.Start(&info));
    EXPECT_EQ(streamer.GetInfo(), &info);
    EXPECT_EQ(streamer.GetFrameCount(), 12u);
    EXPECT_EQ(streamer.GetFrameBuffer(0).size(), 100u);
    EXPECT_EQ(streamer.GetFrameBuffer(1).size(), 100u);
    EXPECT_EQ(streamer.GetWorkBuffer().size(), 416u);
    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(streamer.Start(nullptr));
}

} // namespace VideoResourceTests
