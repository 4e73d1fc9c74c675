// The recorded-stream importers and resources: Kinect depth and skeleton recordings,
// Perception Neuron recordings, pressure-floor recordings and the face tracker's database.
#include "Core/Math/PressureFloor.h"
#include "Core/System/FileStream.h"
#include "Core/System/PNMocapStream.h"
#include "Core/System/ZipUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "LogCapture.h"
#include "fwd/KinectStream.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdKinectStreamResource.h"
#include "fwdfx/FwdMRDatabaseResource.h"
#include "fwdfx/FwdPNMocapStreamResource.h"
#include "fwdfx/FwdPressureFloorDataResource.h"
#include "fwdfx/LoadFwdMRDatabase.h"
#include "fwdfx/LoadKinectSkeletonStream.h"
#include "fwdfx/LoadKinectStream.h"
#include "fwdfx/LoadPNMocapStream.h"
#include "fwdfx/LoadPressureFloorData.h"
#include "platform/window/OpenFileDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace RecordedStreamResourcesTests {

using namespace Orvane;

// Little-endian file bytes.
class Bytes {
public:
    Bytes& U32(uint32_t value) { return Raw(&value, 4); }
    Bytes& F32(float value) { return Raw(&value, 4); }
    Bytes& U64(uint64_t value) { return Raw(&value, 8); }
    Bytes& F64(double value) { return Raw(&value, 8); }
    Bytes& Zeros(size_t count)
    {
        m_bytes.append(count, '\0');
        return *this;
    }
    const std::string& Get() const { return m_bytes; }

private:
    Bytes& Raw(const void* data, size_t size)
    {
        m_bytes.append(static_cast<const char*>(data), size);
        return *this;
    }
    std::string m_bytes;
};

// A version 3 depth recording of the camera kind with `frames` index entries.
std::string DepthRecording(uint32_t version, int32_t kind, uint32_t frames)
{
    Bytes b;
    b.U32(version).U32(64).U32(48).U32(32).U32(24).U32(frames);
    if (version >= 2)
        b.U32(static_cast<uint32_t>(kind)).F32(70.6f).F32(60.0f).F32(8000.0f);
    if (version == 3)
        b.U32(16).U32(12);
    for (uint32_t i = 0; i < frames; ++i)
        b.U64(1000 + i).U32(3).U32(10).U32(20).U32(30);
    return b.Get();
}

std::string SkeletonRecording(int32_t kind, uint32_t frames)
{
    Bytes b;
    b.U32(static_cast<uint32_t>(kind)).U32(frames);
    for (uint32_t i = 0; i < frames; ++i)
        b.U64(500 + i).U32(25).U32(0);
    return b.Get();
}

// A current document with the renderer's factories, and a fresh folder for files.
class RecordedStreamResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("orvane_recorded_streams_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        auto* factories = new FXBase::FactoryManager();
        auto* factory = new FXBase::Factory();
        ASSERT_TRUE(FwdFX::FillFwdFactory(*factory));
        factories->AddFactory(factory);
        ASSERT_TRUE(m_document.Initialise());
        m_document.SetFactoryManager(factories);
        factories->Release();
        FXBase::Document::SetCurrent(&m_document);
    }
    void TearDown() override
    {
        Core::BaseFileStream::SetMountedArchive(nullptr);
        FXBase::Document::SetCurrent(nullptr);
        m_document.ReleaseContents();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = (m_folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Missing(const std::string& name) const { return (m_folder / name).string(); }

    // An importer of the catalogue with "Filename" and, when given, "Resource Offline" set.
    FXBase::ResourceImporter* MakeImporter(const char* classId, const std::string& path, const char* offline = nullptr)
    {
        FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(classId);
        EXPECT_NE(importer, nullptr) << classId;
        if (!importer)
            return nullptr;
        importer->FindProperty("", "Filename")->SetValueText(path.c_str());
        if (offline)
            importer->FindProperty("", "Resource Offline")->SetValueString(offline);
        return importer;
    }
    // CreateResource, which must succeed and hand out a resource of the class.
    template <typename T>
    T* Create(FXBase::ResourceImporter* importer)
    {
        FXBase::Resource* resource = nullptr;
        EXPECT_TRUE(importer->CreateResource(&resource));
        auto* typed = dynamic_cast<T*>(resource);
        EXPECT_NE(typed, nullptr);
        if (!typed && resource)
            resource->Release();
        return typed;
    }
    // A mounted archive holding the entries (name, bytes); unmounted by the fixture.
    void MountArchive(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const std::string path = (m_folder / "show.zip").string();
        ASSERT_TRUE(Core::ZipUtils::CreateZipFile(path));
        Core::ZipUtils::ZipFile* raw = nullptr;
        ASSERT_TRUE(Core::ZipUtils::OpenZipFileForWriting(path, &raw, true));
        for (const auto& [name, bytes] : entries)
            ASSERT_TRUE(Core::ZipUtils::AddDataToZip(raw, bytes.data(), bytes.size(), name));
        delete raw;
        ASSERT_TRUE(Core::ZipUtils::OpenZipFile(path, &raw));
        m_archive.reset(raw);
        Core::BaseFileStream::SetMountedArchive(raw);
    }

    FXBase::Document m_document;
    std::filesystem::path m_folder;
    std::unique_ptr<Core::ZipUtils::ZipFile> m_archive;
};

TEST_F(RecordedStreamResourcesTest, TheCatalogueMakesEachImporterWhichTakesItsExtensions)
{
    struct Case {
        const char* classId;
        const char* name;
        const char* accepted;
        bool offlineProperty;
    };
    const Case cases[] = {
        {FwdFX::LoadKinectStream::kClassId, "Kinect Stream", ".KINECT", true},
        {FwdFX::LoadKinectSkeletonStream::kClassId, "Kinect Skeleton Stream", ".kskel", true},
        {FwdFX::LoadPNMocapStream::kClassId, "Perception Neuron Mocap Stream", ".PNMocap", false},
        {FwdFX::LoadPressureFloorData::kClassId, "Pressure Floor Data", nullptr, true},
        {FwdFX::LoadFwdMRDatabase::kClassId, "Face Tracking Database", ".dat", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(c.classId);
        ASSERT_NE(importer, nullptr);
        EXPECT_EQ(importer->GetClassInfo().m_name, c.name);
        if (c.accepted)
            EXPECT_TRUE(importer->AcceptsExtension(c.accepted));
        EXPECT_FALSE(importer->AcceptsExtension(".fr"));
        const FXBase::Property* offline = importer->FindProperty("", "Resource Offline");
        EXPECT_EQ(offline != nullptr, c.offlineProperty);
        if (offline)
            EXPECT_EQ(offline->GetValueString(), "1");
        importer->Release();
    }
}

TEST_F(RecordedStreamResourcesTest, AKinect2RecordingAndItsSkeletonStream)
{
    const std::string depth = WriteFile("take.kinect", DepthRecording(3, Fwd::kKinectDevice2, 900));
    const std::string skeleton = WriteFile("take.kskel", SkeletonRecording(Fwd::kKinectDevice2, 900));
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadKinectStream::kClassId, depth);
    auto* stream = Create<FwdFX::FwdKinectStreamResource>(importer);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->IsLoaded());
    EXPECT_EQ(stream->GetInfo(), "KINECT 2: 900 Frames");
    EXPECT_EQ(stream->GetTypeName(), "Kinect Stream ");
    EXPECT_EQ(stream->GetName(), depth.substr(1));
    EXPECT_EQ(stream->GetNodeClassId(), "E3C168EF-0548-450D-BF2E-1E975B6E143F");
    const Fwd::KinectStream::Header& header = stream->GetStream()->GetHeader();
    EXPECT_EQ(header.m_bodyIndexWidth, 16);
    EXPECT_FLOAT_EQ(header.m_fovX, 70.6f);
    ASSERT_EQ(stream->GetStream()->GetIndex().size(), 900u);
    EXPECT_EQ(stream->GetStream()->GetIndex()[899].m_offset, 1899u);
    // Body-index chunks count only for Kinect 4 recordings.
    EXPECT_EQ(stream->GetStream()->GetIndex()[0].m_bodyIndexSize, 0u);

    // "Resource Offline" 1 (the default) lists nothing; 0 the path.
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_TRUE(files.empty());
    importer->FindProperty("", "Resource Offline")->SetValueString("0");
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{depth});
    stream->Release();
    importer->Release();

    FXBase::ResourceImporter* skeletons = MakeImporter(FwdFX::LoadKinectSkeletonStream::kClassId, skeleton);
    auto* joints = Create<FwdFX::FwdKinectSkeletonStreamResource>(skeletons);
    ASSERT_NE(joints, nullptr);
    EXPECT_EQ(joints->GetInfo(), "KINECT 2: 900 Frames");
    EXPECT_EQ(joints->GetNodeClassId(), "86C74C63-8DB2-41E3-A856-90F87F47C4B5");
    EXPECT_EQ(joints->GetStream()->GetIndex()[3].m_jointCount, 25u);
    joints->SetId(4);
    FXBase::Effect* node = m_document.CreateEffect("3EA6A63B-008E-56BF-9E89-DD5BD3E3870B");
    ASSERT_NE(node, nullptr);
    node->AddPropertyResource("Attributes", "Kinect Skeleton Stream", "0", nullptr);
    joints->ApplyToNode(node);
    EXPECT_EQ(node->FindProperty("Attributes", "Kinect Skeleton Stream")->GetValueString(), "4");
    node->Release();
    joints->Release();
    skeletons->Release();
}

TEST_F(RecordedStreamResourcesTest, SkeletonNodeClassFollowsTheCamera)
{
    const struct {
        int32_t kind;
        const char* nodeClass;
        const char* info;
    } cases[] = {
        {2, "FABF0440-FA89-49c4-96BD-A330C68BD6A1", "KINECT 1: 5 Frames"},
        {4, "40678759-48C3-4C5D-B791-EA8FE11D5D05", "KINECT 4: 5 Frames"},
        {7, "E3C168EF-0548-450D-BF2E-1E975B6E143F", "5 Frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* joints = new FwdFX::FwdKinectSkeletonStreamResource(nullptr);
        ASSERT_TRUE(joints->Load(WriteFile("k.kskel", SkeletonRecording(c.kind, 5)), false));
        EXPECT_EQ(joints->GetNodeClassId(), c.nodeClass);
        EXPECT_EQ(joints->GetInfo(), c.info);
        joints->Release();
    }
}

TEST_F(RecordedStreamResourcesTest, RecordingsTheReadersRefuseStayUnloaded)
{
    const struct {
        const char* name;
        std::string bytes;
        bool skeleton;
    } cases[] = {
        {"version4.kinect", DepthRecording(4, 3, 2), false},
        {"short-index.kinect", DepthRecording(3, 3, 4).substr(0, 48 + 3 * 24), false},
        {"empty.kskel", SkeletonRecording(3, 0), true},
        {"short-index.kskel", SkeletonRecording(3, 4).substr(0, 8 + 16), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(c.name, c.bytes);
        FXBase::ResourceImporter* importer = MakeImporter(
            c.skeleton ? FwdFX::LoadKinectSkeletonStream::kClassId : FwdFX::LoadKinectStream::kClassId, path);
        Orvane::Test::LogCapture log;
        FXBase::Resource* resource = nullptr;
        EXPECT_TRUE(importer->CreateResource(&resource));
        ASSERT_NE(resource, nullptr);
        EXPECT_FALSE(resource->IsLoaded());
        EXPECT_EQ(resource->GetInfo(), "");
        const std::string warning =
            c.skeleton ? "unable to load Kinect Skeleton stream: " : "unable to load Kinect stream: ";
        EXPECT_TRUE(log.Contains(warning + path));
        resource->Release();
        importer->Release();
    }
}

TEST_F(RecordedStreamResourcesTest, AnOfflineKinectLoadReadsTheDiskAndRestoresTheArchive)
{
    const std::string depth = WriteFile("disk.kinect", DepthRecording(2, 4, 3));
    MountArchive({{"other.txt", "x"}});
    Core::ZipUtils::ZipFile* mounted = Core::BaseFileStream::GetMountedArchive();

    // Offline: taken from the disk although an archive is mounted, and streamed from it.
    auto* offline = new FwdFX::FwdKinectStreamResource(nullptr);
    EXPECT_TRUE(offline->Load(depth, true));
    EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), mounted);
    ASSERT_NE(offline->GetStream(), nullptr);
    EXPECT_EQ(offline->GetInfo(), "KINECT 4: 3 Frames");
    EXPECT_EQ(offline->GetStream()->GetFileStream()->GetStreamType(), Core::STREAM_TYPE_FILE);
    offline->Release();

    // In the project: the archive is searched, and it does not hold the file.
    auto* inProject = new FwdFX::FwdKinectStreamResource(nullptr);
    EXPECT_FALSE(inProject->Load(depth, false));
    EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), mounted);
    inProject->Release();
}

TEST_F(RecordedStreamResourcesTest, AKinectRecordingInTheArchiveIsReadIntoMemory)
{
    MountArchive({{"media\\take.kinect", DepthRecording(1, 0, 2)}});
    auto* stream = new FwdFX::FwdKinectStreamResource(nullptr);
    ASSERT_TRUE(stream->Load("media\\take.kinect", false));
    EXPECT_EQ(stream->GetInfo(), "2 Frames");
    EXPECT_EQ(stream->GetStream()->GetFileStream()->GetStreamType(), Core::STREAM_TYPE_MEMORY);
    stream->Release();
}

// A pressure-floor file: width, height, frames, each with a time stamp and its cells set
// to the frame number.
std::string FloorRecording(int32_t width, int32_t height, uint32_t frames, size_t cut = 0)
{
    Bytes b;
    b.Zeros(8).U32(static_cast<uint32_t>(width)).U32(static_cast<uint32_t>(height)).U32(frames);
    for (uint32_t f = 0; f < frames; ++f) {
        b.F64(1000.0 + f * 3.0);
        for (int32_t i = 0; i < width * height; ++i)
            b.F32(static_cast<float>(f));
    }
    std::string bytes = b.Get();
    bytes.resize(bytes.size() - cut);
    return bytes;
}

TEST_F(RecordedStreamResourcesTest, APressureFloorRecordingPlaysAtSixtyFramesASecond)
{
    Core::PressureFloor floor;
    const std::string path = WriteFile("floor.fr", FloorRecording(96, 48, 120));
    ASSERT_EQ(std::filesystem::file_size(path), 20u + 120u * (8u + 18432u));
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadPressureFloorData::kClassId, path);
    auto* data = Create<FwdFX::FwdPressureFloorDataResource>(importer);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetWidth(), 96);
    EXPECT_EQ(data->GetHeight(), 48);
    ASSERT_EQ(data->GetFrameCount(), 120u);
    for (uint32_t k = 0; k < 120; ++k)
        EXPECT_EQ(data->GetFrameTimes()[k], static_cast<double>(k) / 60.0) << k;
    EXPECT_EQ(data->GetCells()[96 * 48 * 7 + 5], 7.0f);
    EXPECT_EQ(floor.GetRecordingFrames(), data->GetCells().data());
    EXPECT_EQ(floor.GetWidth(), 96);
    EXPECT_EQ(floor.GetHeight(), 48);
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_TRUE(files.empty());
    importer->FindProperty("", "Resource Offline")->SetValueString("0");
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{path});

    // The resource takes its arrays back from the processor before it frees them.
    data->Release();
    EXPECT_EQ(floor.GetRecordingFrames(), nullptr);
    importer->Release();
}

TEST_F(RecordedStreamResourcesTest, APressureFloorFileThatDoesNotDescribeItsFramesHandsNothingOver)
{
    Core::PressureFloor floor;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"zero width", FloorRecording(0, 48, 3)},
        {"negative height", FloorRecording(4, -2, 0)},
        {"frames past the end", FloorRecording(4, 4, 3, 1)},
        {"huge frame count", Bytes().Zeros(8).U32(128).U32(128).U32(0xFFFFFFFFu).Get()},
        {"short header", std::string(12, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* data = new FwdFX::FwdPressureFloorDataResource(nullptr);
        EXPECT_TRUE(data->Load(WriteFile("bad.fr", c.bytes)));
        EXPECT_EQ(data->GetFrameCount(), 0u);
        EXPECT_TRUE(data->GetCells().empty());
        EXPECT_EQ(floor.GetRecordingFrames(), nullptr);
        data->Release();
    }
    // A missing file: an empty resource, no message.
    Orvane::Test::LogCapture log;
    auto* data = new FwdFX::FwdPressureFloorDataResource(nullptr);
    EXPECT_TRUE(data->Load(Missing("missing.fr")));
    EXPECT_TRUE(log.Records().empty());
    data->Release();
}

TEST_F(RecordedStreamResourcesTest, ReloadingAFloorGivesTheProcessorTheNewArrays)
{
    Core::PressureFloor floor;
    auto* data = new FwdFX::FwdPressureFloorDataResource(nullptr);
    ASSERT_TRUE(data->Load(WriteFile("a.fr", FloorRecording(4, 4, 2))));
    EXPECT_EQ(floor.GetRecordingFrames(), data->GetCells().data());
    // A reload that hands nothing over still takes the old arrays back first.
    ASSERT_TRUE(data->Load(WriteFile("b.fr", FloorRecording(0, 4, 2))));
    EXPECT_EQ(floor.GetRecordingFrames(), nullptr);
    data->Release();
}

// A Perception Neuron recording with the frames' time stamps.
std::string MocapRecording(uint32_t magic, const std::vector<double>& times, uint32_t count)
{
    Bytes b;
    b.U32(magic).U32(count).Zeros(8);
    for (double time : times)
        b.Zeros(Core::PNMocapStream::kTimeOffset).F64(time);
    return b.Get();
}

TEST_F(RecordedStreamResourcesTest, APerceptionNeuronRecordingAndTheFilesItRefuses)
{
    const std::string path = WriteFile("take.pnmocap", MocapRecording(0x10001001u, {0.5, 1.0, 2.3}, 3));
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadPNMocapStream::kClassId, path);
    auto* mocap = Create<FwdFX::FwdPNMocapStreamResource>(importer);
    ASSERT_NE(mocap, nullptr);
    ASSERT_TRUE(mocap->IsLoaded());
    EXPECT_EQ(mocap->GetInfo(), "3 Frames, 2.3 Seconds");
    EXPECT_EQ(mocap->GetNodeClassId(), "2D940946-51E3-4E8F-83D2-6BEBC756A917");
    EXPECT_EQ(mocap->GetTypeName(), "Perception Neuron Mocap Stream ");
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{path});
    mocap->Release();

    const struct {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"other magic", MocapRecording(0x10001002u, {0.5}, 1)},
        {"fewer frames than counted", MocapRecording(0x10001001u, {0.5}, 2)},
        {"huge count", MocapRecording(0x10001001u, {}, 0xFFFFFFFFu)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const std::string bad = WriteFile("bad.pnmocap", c.bytes);
        importer->FindProperty("", "Filename")->SetValueText(bad.c_str());
        Orvane::Test::LogCapture log;
        auto* unloaded = Create<FwdFX::FwdPNMocapStreamResource>(importer);
        ASSERT_NE(unloaded, nullptr);
        EXPECT_FALSE(unloaded->IsLoaded());
        EXPECT_EQ(unloaded->GetInfo(), "");
        EXPECT_TRUE(log.Contains("unable to mocap stream: " + bad));
        unloaded->Release();
    }
    importer->Release();
}

TEST_F(RecordedStreamResourcesTest, AFaceDatabaseOfflineKeepsItsPathAndInTheProjectItsBytes)
{
    // Offline and missing on the disk: no record.
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdMRDatabase::kClassId, Missing("faces.dat"));
    Orvane::Test::LogCapture log;
    auto* database = Create<FwdFX::FwdMRDatabaseResource>(importer);
    ASSERT_NE(database, nullptr);
    EXPECT_FALSE(database->IsLoaded());
    EXPECT_EQ(database->GetName(), Missing("faces.dat").substr(1) + " <Failed to load>");
    EXPECT_TRUE(log.Contains("unable to load face database file: " + Missing("faces.dat")));
    EXPECT_EQ(database->GetNodeClassId(), "B1B33D27-03CC-442B-8205-ED479B23F5B9");
    EXPECT_EQ(database->GetResourceKind(), 4);
    database->Release();

    // Offline and on the disk: the path alone.
    const std::string onDisk = WriteFile("disk.dat", "disk bytes");
    auto* offline = new FwdFX::FwdMRDatabaseResource(nullptr);
    ASSERT_TRUE(offline->Load(onDisk, true));
    EXPECT_EQ(offline->GetRecord()->m_path, onDisk);
    EXPECT_TRUE(offline->GetRecord()->m_data.empty());
    EXPECT_EQ(offline->GetName(), onDisk.substr(1));
    offline->Release();

    // In the project, from the mounted archive: its bytes.
    MountArchive({{"faces\\trained.dat", "archived database"}});
    importer->FindProperty("", "Filename")->SetValueText("faces\\trained.dat");
    importer->FindProperty("", "Resource Offline")->SetValueString("0");
    auto* archived = Create<FwdFX::FwdMRDatabaseResource>(importer);
    ASSERT_NE(archived, nullptr);
    ASSERT_TRUE(archived->IsLoaded());
    EXPECT_FALSE(archived->GetFileExists());
    EXPECT_EQ(std::string(archived->GetRecord()->m_data.begin(), archived->GetRecord()->m_data.end()),
              "archived database");
    EXPECT_TRUE(archived->GetRecord()->m_path.empty());
    std::vector<std::string> files;
    importer->GetFiles(files);
    importer->GetDocumentFileList(files);
    EXPECT_EQ(files, (std::vector<std::string>{"faces\\trained.dat", "faces\\trained.dat"}));
    archived->Release();
    importer->Release();
}

TEST_F(RecordedStreamResourcesTest, ThePressureFloorDialogOffersTheLastFolderAndKeepsSkeletonsInTheProject)
{
    // A resource being replaced whose file's folder exists.
    const std::string replacedPath = WriteFile("old.kskel", SkeletonRecording(3, 1));
    FXBase::ResourceImporter* replacedImporter =
        MakeImporter(FwdFX::LoadKinectSkeletonStream::kClassId, replacedPath, "0");
    auto* replaced = Create<FwdFX::FwdKinectSkeletonStreamResource>(replacedImporter);
    ASSERT_NE(replaced, nullptr);
    const struct {
        const char* chosen;
        const char* offline;
    } cases[] = {{"\\takes\\floor.fr", "1"}, {"\\takes\\walk.KSKEL", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // (A chosen file's folder becomes the last folder: set again for each case.)
        m_document.SetLastImportDirectory(FwdFX::LoadPressureFloorData::kClassId, "\\recordings\\");
        FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadPressureFloorData::kClassId, "");
        Platform::SetOpenFileDialogAnswer(c.chosen);
        ASSERT_TRUE(importer->ShowImportDialog(nullptr, replaced, nullptr));
        const Platform::OpenFileDialogRequest seen = Platform::GetLastOpenFileDialogRequest();
        EXPECT_EQ(seen.m_title, "Load Pressure Floor Data");
        EXPECT_EQ(seen.m_initialDir, "\\recordings\\");
        ASSERT_EQ(seen.m_filterCount, 4u);
        EXPECT_EQ(seen.m_filter[0], "Pressure Floor Data Files (*.fr)");
        EXPECT_EQ(importer->FindProperty("", "Filename")->GetValueString(), c.chosen);
        EXPECT_EQ(importer->FindProperty("", "Resource Offline")->GetValueString(), c.offline);
        importer->Release();
    }

    // The Kinect importers start in the replaced resource's folder.
    FXBase::ResourceImporter* kinect = MakeImporter(FwdFX::LoadKinectStream::kClassId, "");
    Platform::SetOpenFileDialogAnswer("\\takes\\depth.kinect");
    ASSERT_TRUE(kinect->ShowImportDialog(nullptr, replaced, nullptr));
    EXPECT_EQ(Platform::GetLastOpenFileDialogRequest().m_title, "Load Kinect Stream");
    EXPECT_EQ(Platform::GetLastOpenFileDialogRequest().m_initialDir, m_folder.string() + "/");
    kinect->Release();
    replaced->Release();
    replacedImporter->Release();
}

} // namespace RecordedStreamResourcesTests
