// Documents: the document list and current document, scenes, pausing, recorded edits and
// the settings record.
#include "FXBaseTestUtil.h"
#include "LogCapture.h"
#include "StepTestUtil.h"

#include "FXBase/Application/RenderQueue.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>

namespace Orvane::FXBase {
namespace {

using Testing::AddLayer;
using Testing::AddStepNode;
using Testing::Ref;
using Strings = std::vector<std::string>;

TEST(DocumentList, NewDocumentBecomesCurrentAndDestroyingAnyLeavesNone)
{
    const uint32_t before = Document::GetNumDocuments();
    auto first = std::make_unique<Document>();
    EXPECT_EQ(Document::GetCurrent(), first.get());
    auto second = std::make_unique<Document>();
    EXPECT_EQ(Document::GetCurrent(), second.get());
    EXPECT_EQ(Document::GetNumDocuments(), before + 2);
    EXPECT_EQ(Document::GetDocument(before), first.get());
    EXPECT_EQ(Document::GetDocument(before + 2), nullptr);
    EXPECT_EQ(second->GetTimeBase(), 6000);

    first.reset(); // not the current one
    EXPECT_EQ(Document::GetCurrent(), nullptr);
    EXPECT_EQ(Document::GetNumDocuments(), before + 1);
    EXPECT_EQ(Document::GetDocument(before), second.get());
    second.reset();
    EXPECT_EQ(Document::GetNumDocuments(), before);
}

TEST(DocumentScenes, AddDetachAndRemove)
{
    Document document;
    Ref<Scene> scene(new Scene());
    EXPECT_TRUE(document.AddScene(scene.get()));
    EXPECT_EQ(scene->GetRefCount(), 2u);
    EXPECT_EQ(scene->GetDocument(), &document);
    EXPECT_TRUE(document.DetachScene(scene.get()));
    EXPECT_EQ(scene->GetRefCount(), 2u);
    EXPECT_FALSE(document.DetachScene(scene.get()));
    scene->Release();
    document.AddScene(scene.get());
    EXPECT_TRUE(document.RemoveScene(scene.get()));
    EXPECT_EQ(scene->GetRefCount(), 1u);

    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(document.AddScene(nullptr));
    EXPECT_TRUE(cap.Contains("invalid scene"));
}

TEST(DocumentScenes, InitialiseSharesTheFactoryManagerAndMakesAQueue)
{
    Document document;
    EXPECT_EQ(document.GetRenderQueue(), nullptr);
    document.GetSettings().SetTitle("Changed");
    auto* scene = new Scene();
    document.AddScene(scene);
    scene->Release();
    ASSERT_TRUE(document.Initialise());
    EXPECT_EQ(document.GetNumScenes(), 0u);
    EXPECT_NE(document.GetRenderQueue(), nullptr);
    EXPECT_NE(document.GetResourceManager(), nullptr);
    EXPECT_NE(document.GetFactoryManager(), nullptr);
    EXPECT_EQ(document.GetSettings().GetTitle(), "Untitled Project");

    Document other;
    ASSERT_TRUE(other.Initialise());
    EXPECT_EQ(other.GetFactoryManager(), document.GetFactoryManager());
    other.ReleaseContents();
    EXPECT_EQ(other.GetRenderQueue(), nullptr);
    EXPECT_EQ(other.GetResourceManager(), nullptr);
    EXPECT_EQ(other.GetFactoryManager(), nullptr);
}

TEST(DocumentEvents, PausingTwiceSendsOneStateEvent)
{
    Strings log;
    Document document;
    document.SetPausePlayback(true); // no scene: only the flag
    EXPECT_TRUE(document.IsPaused());
    document.SetPausePlayback(false);

    Ref<Scene> scene(new Scene());
    Layer* layer = AddLayer(scene.get(), "L", {{100, 200}});
    AddStepNode(layer, "n", &log);
    document.AddScene(scene.get());
    document.SetPausePlayback(true);
    document.SetPausePlayback(true);
    EXPECT_EQ(log, Strings{"E1:n@-100"});
    document.SetPausePlayback(false);
    EXPECT_EQ(log.size(), 2u);
    document.RemoveScene(scene.get());
}

TEST(DocumentEvents, ReferencedDocumentsHearOnceEvenInACycle)
{
    Strings log;
    Document main;
    Document other;
    main.AddReferencedDocument(&other);
    other.AddReferencedDocument(&main);
    Ref<Scene> a(new Scene());
    Ref<Scene> b(new Scene());
    AddStepNode(AddLayer(a.get(), "la"), "na", &log);
    AddStepNode(AddLayer(b.get(), "lb"), "nb", &log);
    main.AddScene(a.get());
    other.AddScene(b.get());
    TimeEvent event;
    main.SendEvent(&event);
    EXPECT_EQ(log, (Strings{"E0:na@0", "E0:nb@0"}));
    EXPECT_EQ(main.FindLayerIncludingReferences("lb"), b->GetLayer(0));
    EXPECT_EQ(main.FindLayer("lb"), nullptr);
    main.RemoveScene(a.get());
    other.RemoveScene(b.get());
}

TEST(DocumentEdits, EffectAndPropertyChangesAreRecordedOnce)
{
    Testing::CurrentDocument document;
    Ref<Testing::RecordingNode> node(new Testing::RecordingNode());
    float value = 0.0f;
    PropertyNumber* property = node->AddPropertyFloat("Main", "Amount", "0.5", &value);

    document->RecordPropertyChange(node.get(), property);
    Property* copy = document->GetRecordedPropertyChange(node.get(), property);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParentGroup(), property->GetParentGroup());
    document->RecordPropertyChange(node.get(), property);
    EXPECT_EQ(document->GetRecordedPropertyChange(node.get(), property), copy);
    document->RecordPropertyChange(nullptr, property);
    document->RecordPropertyChange(node.get(), nullptr);

    document->SetLastImportDirectory("importer", "C:\\media");
    EXPECT_EQ(document->GetLastImportDirectory("importer"), "C:\\media");
    EXPECT_EQ(document->GetLastImportDirectory("other"), "");
    EXPECT_FALSE(document->IsNodeSelected(node.get()));
    document->GetSelection().emplace_back(node.get(), nullptr);
    EXPECT_TRUE(document->IsNodeSelected(node.get()));
    document->GetSelection().clear();
}

// ---- settings ------------------------------------------------------------------------------------

TEST(Settings, DefaultsAndWhatAResetKeeps)
{
    Settings settings;
    EXPECT_EQ(settings.GetTitle(), "Untitled Project");
    EXPECT_EQ(settings.GetEndBehavior(), 1);
    EXPECT_EQ(settings.GetPingPongSecond(), 500);
    EXPECT_EQ(settings.GetWidescreenMode(), 12);
    EXPECT_EQ(settings.GetNetworkPort(), 3776);
    EXPECT_EQ(settings.GetWebGuiPort(), 8910);
    EXPECT_EQ(settings.GetNdiSenderName(), "Vantrel NDI Sender");
    EXPECT_EQ(settings.GetPluginName().size(), 32u);
    EXPECT_EQ(settings.GetOutputWidth(), 1920);
    EXPECT_EQ(settings.GetOutputHeight(), 1080);
    EXPECT_EQ(settings.GetVramBudget(), -1);
    EXPECT_EQ(settings.GetOscListenerPort(), 9001);
    EXPECT_TRUE(settings.GetSelectLayersSeparately());
    EXPECT_TRUE(settings.GetExposeRotationsAsDegrees());
    EXPECT_FALSE(settings.GetExposeColoursAsColours());
    EXPECT_EQ(settings.GetTrackerSettings().m_ncam.m_port, 38860);
    EXPECT_EQ(settings.GetTrackerSettings().m_urgLidar[3].m_port, 10940);
    EXPECT_EQ(settings.GetAudioSettings().m_midiMap[7], 7);
    EXPECT_EQ(settings.GetGridGuideSettings().m_timelineFps, 25);

    settings.SetTitle("Show");
    settings.SetOutputWidth(640);
    settings.AddAuthor("Ann");
    settings.GetKinectSettings().m_maxNumKinects = 2;
    settings.GetSpoutSettings().m_sendEnabled = true;
    settings.GetArtnetSettings().m_transportChannel = 9;
    settings.GetArtnetSettings().m_ipAddr = "10.0.0.1";
    settings.GetVrSettings().m_useEyeLevel = false;
    settings.GetVrSettings().m_oculusEnabled = false;
    settings.GetVideoInSettings().m_captureMethod = 3;
    settings.GetVideoInSettings().m_devices[1].m_width = 720;
    settings.GetProgRes().push_back(4);

    Settings copy;
    copy = settings;
    EXPECT_EQ(copy.GetTitle(), "Show");
    EXPECT_EQ(copy.GetKinectSettings().m_maxNumKinects, 2);
    EXPECT_EQ(copy.GetAuthors(), Strings{"Ann"});

    settings.SetDefaults();
    EXPECT_EQ(settings.GetTitle(), "Untitled Project");
    EXPECT_EQ(settings.GetOutputWidth(), 1920);
    EXPECT_TRUE(settings.GetAuthors().empty());
    EXPECT_EQ(settings.GetArtnetSettings().m_ipAddr, "");
    EXPECT_TRUE(settings.GetVrSettings().m_oculusEnabled);
    EXPECT_EQ(settings.GetVideoInSettings().m_devices[1].m_width, 0);
    // Kept through a reset.
    EXPECT_EQ(settings.GetKinectSettings().m_maxNumKinects, 2);
    EXPECT_TRUE(settings.GetSpoutSettings().m_sendEnabled);
    EXPECT_EQ(settings.GetArtnetSettings().m_transportChannel, 9);
    EXPECT_FALSE(settings.GetVrSettings().m_useEyeLevel);
    EXPECT_EQ(settings.GetVideoInSettings().m_captureMethod, 3);
    EXPECT_EQ(settings.GetProgRes(), std::vector<int32_t>{4});
}

TEST(Settings, AuthorsAndShaderCombinations)
{
    Settings settings;
    settings.AddAuthor("Ann");
    settings.AddAuthor("ANN");
    settings.AddAuthor("Bob");
    EXPECT_EQ(settings.GetAuthors(), (Strings{"Ann", "Bob"}));

    settings.AddShaderCombinations("version_2 A_B plain");
    EXPECT_EQ(settings.GetShaderCombinations(), "version_2 A_B plain");
    settings.AddShaderCombinations("Version_3 C_D nothing A_B");
    EXPECT_EQ(settings.GetShaderCombinations(), "version_2 A_B plain C_D A_B");
}

} // namespace
} // namespace Orvane::FXBase
