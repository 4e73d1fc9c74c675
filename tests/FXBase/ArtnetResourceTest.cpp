#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ArtnetRecordingResource.h"
#include "FXBase/Resource/LoadArtnetRecording.h"
#include "FXBaseTestUtil.h"
#include "ImporterTestDocument.h"
#include "LogCapture.h"
#include "platform/window/OpenFileDialog.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Orvane::FXBase {
namespace {

using Testing::ImporterTestDocument;

// The recording reader lives above this library; the tests hand the resource a stand-in
// whose "file" is a frame count in text, and count the recordings alive.
struct FakeRecording {
    uint32_t frames = 0;
};
int g_alive = 0;

Core::ArtnetRecording* CreateFake()
{
    ++g_alive;
    return reinterpret_cast<Core::ArtnetRecording*>(new FakeRecording());
}
bool LoadFake(Core::ArtnetRecording* recording, const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        return false;
    file >> reinterpret_cast<FakeRecording*>(recording)->frames;
    return true;
}
uint32_t CountFake(const Core::ArtnetRecording* recording)
{
    return reinterpret_cast<const FakeRecording*>(recording)->frames;
}
void DestroyFake(Core::ArtnetRecording* recording)
{
    --g_alive;
    delete reinterpret_cast<FakeRecording*>(recording);
}

class ArtnetResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = ArtnetRecordingResource::GetRecordingFunctions();
        ArtnetRecordingResource::SetRecordingFunctions({&CreateFake, &LoadFake, &CountFake, &DestroyFake});
    }
    void TearDown() override
    {
        ArtnetRecordingResource::SetRecordingFunctions(m_previous);
        EXPECT_EQ(g_alive, 0);
    }

    static ArtnetRecordingResource* Import(const std::string& path)
    {
        auto* importer = new LoadArtnetRecording();
        importer->FindProperty("", "Filename")->SetValueText(path.c_str());
        Resource* resource = nullptr;
        EXPECT_TRUE(importer->CreateResource(&resource));
        EXPECT_EQ(importer->GetLastResource(), resource);
        importer->Release();
        return static_cast<ArtnetRecordingResource*>(resource);
    }

    ArtnetRecordingResource::RecordingFunctions m_previous;
};

TEST_F(ArtnetResourceTest, NameCarriesTheFrameCount)
{
    ImporterTestDocument document;
    const std::string path = document.PathOf("show.artnet");
    std::ofstream(path) << 250;

    ArtnetRecordingResource* recording = Import(path);
    ASSERT_NE(GetResourceData(recording), nullptr);
    EXPECT_EQ(recording->GetName(), path.substr(1) + " : 250 frames");
    EXPECT_EQ(std::string(recording->GetTypeId()), "A3F73168-E065-4D06-8B50-8EE490ABF786");
    EXPECT_EQ(recording->GetTypeName(), "ArtnetRecording");
    EXPECT_EQ(recording->GetNodeClassId(), "F0B328B5-97C7-443C-8815-1B6FBDD5C35A");
    EXPECT_EQ(recording->GetResourceKind(), kResourceKindData);
    EXPECT_TRUE(recording->IsLoaded());
    recording->Release();
}

TEST_F(ArtnetResourceTest, AnUnreadableFileGivesARecordinglessResource)
{
    ImporterTestDocument document;
    const std::string path = document.PathOf("gone.artnet");
    Orvane::Test::LogCapture capture;
    ArtnetRecordingResource* recording = Import(path);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(GetResourceData(recording), nullptr);
    EXPECT_EQ(recording->GetName(), "");
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].level, 1);
    EXPECT_NE(capture.Records()[0].text.find(path), std::string::npos);
    recording->Release();
}

TEST_F(ArtnetResourceTest, WithoutAReaderNothingLoads)
{
    ImporterTestDocument document;
    const std::string path = document.PathOf("show.artnet");
    std::ofstream(path) << 3;
    ArtnetRecordingResource::SetRecordingFunctions({});
    Orvane::Test::LogCapture capture;
    ArtnetRecordingResource* recording = Import(path);
    EXPECT_EQ(GetResourceData(recording), nullptr);
    EXPECT_TRUE(capture.Contains(path));
    recording->Release();
}

TEST_F(ArtnetResourceTest, AppliesItsIdToPlaybackNodesOnly)
{
    ImporterTestDocument document;
    const std::string path = document.PathOf("show.artnet");
    std::ofstream(path) << 1;
    ArtnetRecordingResource* recording = Import(path);
    recording->SetId(6);

    auto makeNode = [](const char* classId) {
        auto* node = new Testing::RecordingNode();
        node->SetClassInfo({classId, "Node", "Test", "Test"});
        node->AddPropertyInt("Attributes", "Artnet Recording File", "0", nullptr);
        return node;
    };
    auto* playback = makeNode(ArtnetRecordingResource::kPlaybackNodeClassId);
    auto* other = makeNode("11111111-2222-3333-4444-555555555555");
    auto* lowerCase = makeNode("f0b328b5-97c7-443c-8815-1b6fbdd5c35a");
    recording->ApplyToNode(playback);
    recording->ApplyToNode(other);
    recording->ApplyToNode(lowerCase);
    recording->ApplyToNode(nullptr);
    EXPECT_EQ(playback->FindProperty("Attributes", "Artnet Recording File")->GetValueString(), "6");
    ASSERT_EQ(playback->m_changed.size(), 1u);
    EXPECT_EQ(other->FindProperty("Attributes", "Artnet Recording File")->GetValueString(), "0");
    EXPECT_TRUE(other->m_changed.empty());
    EXPECT_TRUE(lowerCase->m_changed.empty());
    playback->Release();
    other->Release();
    lowerCase->Release();
    recording->Release();
}

TEST_F(ArtnetResourceTest, DialogAndExtensions)
{
    ImporterTestDocument document;
    auto* importer = new LoadArtnetRecording();
    EXPECT_TRUE(importer->AcceptsExtension(".ARTNET"));
    EXPECT_FALSE(importer->AcceptsExtension(".csv"));
    Platform::SetOpenFileDialogAnswer("E:\\rec\\desk.artnet");
    EXPECT_TRUE(importer->ShowImportDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(Platform::GetLastOpenFileDialogRequest().m_title, "Load Artnet Recording");
    EXPECT_EQ(Platform::GetLastOpenFileDialogRequest().m_filter[1], "*.artnet");
    EXPECT_EQ(importer->FindProperty("", "Filename")->GetValueString(), "E:\\rec\\desk.artnet");
    // The image importer alone keeps the last import folder.
    EXPECT_EQ(document->GetLastImportDirectory(LoadArtnetRecording::kClassId), "");
    EXPECT_FALSE(importer->ShowImportDialog(nullptr, nullptr, nullptr));
    importer->Release();
}

} // namespace
} // namespace Orvane::FXBase
