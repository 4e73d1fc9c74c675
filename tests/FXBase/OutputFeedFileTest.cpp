// The output configuration in the project file: the document's writer and the streaming
// rules for OutputDisplay, OutputFeed, SrcRect and DestRect.
#include "LogCapture.h"
#include "StreamFeeder.h"

#include "Core/System/MemStream.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/OutputFeedManager.h"
#include "FXBase/Application/SaveContext.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

using Testing::Contents;
using Testing::Crlf;
using Testing::StreamFeeder;

std::string SaveFeeds(const Document& document)
{
    Core::MemStream stream;
    SaveContext context(&stream);
    document.SaveOutputFeeds(&context);
    return Contents(stream);
}

struct FeedReader : StreamFeeder {
    explicit FeedReader(Document& document) { m_feeds.SetManager(document.GetOutputFeedManager()); }
};

TEST(OutputFeedFile, GoldenText)
{
    Document document;
    OutputFeedManager* manager = document.GetOutputFeedManager();
    ASSERT_NE(manager, nullptr);
    auto* display = new Core::OutputDisplay();
    display->m_id = 7;
    display->m_name = "Left";
    display->m_right = 1920;
    display->m_bottom = 1080;
    manager->AddDisplay(display);
    manager->AddDisplay(new Core::OutputDisplay());
    auto* feed = new Core::OutputFeed();
    feed->m_targetDisplay = -1;
    feed->m_sourceRect = {0.0f, 0.0f, 960.0f, 1080.0f};
    feed->m_destRect = {0.5f, 1.0f, 100.25f, 200.0f};
    manager->AddFeedRegion(feed);

    EXPECT_EQ(SaveFeeds(document),
              Crlf("\t<OutputFeedManager>\n"
                   "\t<OutputDisplay id=\"7\" name=\"Left\" width=\"1920\" height=\"1080\"/>\n"
                   "\t<OutputDisplay id=\"0\" name=\"<Unnamed>\" width=\"640\" height=\"480\"/>\n"
                   "\t<OutputFeed id=\"-1\">\n"
                   "\t<SrcRect l=\"0.000000\" t=\"0.000000\" r=\"960.000000\" b=\"1080.000000\"/>\n"
                   "\t<DestRect l=\"0.500000\" t=\"1.000000\" r=\"100.250000\" b=\"200.000000\"/>\n"
                   "\t</OutputFeed>\n"
                   "\t</OutputFeedManager>\n"));

    // Nothing without a stream or a context.
    SaveContext noStream;
    document.SaveOutputFeeds(&noStream);
    document.SaveOutputFeeds(nullptr);
}

TEST(OutputFeedFile, ReadingBackGivesTheSameRecords)
{
    Document written;
    auto* display = new Core::OutputDisplay();
    display->m_name = std::string("say \"") + std::string(40000, 'x') + "\"";
    display->m_id = 3;
    display->m_right = 1280;
    written.GetOutputFeedManager()->AddDisplay(display);
    auto* feed = new Core::OutputFeed();
    feed->m_targetDisplay = 1;
    feed->m_sourceRect = {1.0f, 2.0f, 3.0f, 4.0f};
    feed->m_destRect = {5.0f, 6.0f, 7.0f, 8.0f};
    written.GetOutputFeedManager()->AddFeedRegion(feed);
    const std::string text = SaveFeeds(written);

    Document read;
    FeedReader reader(read);
    Orvane::Test::LogCapture cap;
    ASSERT_TRUE(reader.Parse(text));
    EXPECT_TRUE(cap.Records().empty());
    EXPECT_EQ(SaveFeeds(read), text);
    const OutputFeedManager* manager = read.GetOutputFeedManager();
    ASSERT_EQ(manager->GetDisplays().GetCount(), 1u);
    EXPECT_EQ((*manager->GetDisplays().At(0))->m_name, display->m_name);
    ASSERT_EQ(manager->GetFeedRegions().GetCount(), 1u);
    EXPECT_EQ((*manager->GetFeedRegions().At(0))->m_destRect.bottom, 8.0f);
}

TEST(OutputFeedFile, ReadingRules)
{
    Document document;
    FeedReader reader(document);
    Orvane::Test::LogCapture cap;
    ASSERT_TRUE(reader.Parse("<OutputFeedManager>"
                             "<OutputDisplay/>"
                             "<OUTPUTDISPLAY ID=\"4\" NAME=\"Caps\" WIDTH=\" 800\" Height=\"-600x\"/>"
                             "<SrcRect l=\"9\"/>"
                             "<OutputFeed id=\"2\"/>"
                             "<OutputFeed id=\"1\"><SrcRect l=\"1.5\" b=\"zz\" other=\"3\"/></OutputFeed>"
                             "</OutputFeedManager>"));
    EXPECT_TRUE(cap.Records().empty());
    const OutputFeedManager* manager = document.GetOutputFeedManager();
    ASSERT_EQ(manager->GetDisplays().GetCount(), 2u);
    const Core::OutputDisplay& bare = **manager->GetDisplays().At(0);
    EXPECT_EQ(bare.m_id, 0);
    EXPECT_EQ(bare.m_name, "<Unnamed>");
    EXPECT_EQ(bare.m_right, 640);
    EXPECT_EQ(bare.m_bottom, 480);
    const Core::OutputDisplay& caps = **manager->GetDisplays().At(1);
    EXPECT_EQ(caps.m_id, 4);
    EXPECT_EQ(caps.m_name, "Caps");
    EXPECT_EQ(caps.m_right, 800);
    EXPECT_EQ(caps.m_bottom, -600);

    ASSERT_EQ(manager->GetFeedRegions().GetCount(), 2u);
    const Core::OutputFeed& empty = **manager->GetFeedRegions().At(0);
    EXPECT_EQ(empty.m_targetDisplay, 2);
    EXPECT_EQ(empty.m_sourceRect.left, 0.0f); // the stray SrcRect before it changed nothing
    EXPECT_EQ(empty.m_destRect.right, 640.0f);
    const Core::OutputFeed& filled = **manager->GetFeedRegions().At(1);
    EXPECT_EQ(filled.m_sourceRect.left, 1.5f);
    EXPECT_EQ(filled.m_sourceRect.bottom, 0.0f); // not a number
    EXPECT_EQ(filled.m_sourceRect.right, 640.0f);
}

TEST(OutputFeedFile, FeedEndWithoutAFeed)
{
    Document document;
    OutputFeedStreamReader reader;
    reader.SetManager(document.GetOutputFeedManager());
    Orvane::Test::LogCapture cap;
    EXPECT_TRUE(reader.ElementEnd("OutputFeed"));
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].expression, "m_currentFeedRegion");
    EXPECT_EQ(document.GetOutputFeedManager()->GetFeedRegions().GetCount(), 0u);
}

TEST(OutputFeedFile, SettingsPassAndNoManagerReadNothing)
{
    const char* const attributes[] = {"id", "1"};
    OutputFeedStreamReader settings;
    settings.SetSettingsOnly(true);
    EXPECT_FALSE(settings.ElementStart("OutputDisplay", 2, attributes));
    EXPECT_FALSE(settings.ElementStart("OutputFeed", 2, attributes));
    EXPECT_EQ(settings.GetCurrentFeedRegion(), nullptr);

    // Without a manager the records are discarded (the sanitizer build sees any leak),
    // including a feed whose element never ends.
    OutputFeedStreamReader orphan;
    EXPECT_TRUE(orphan.ElementStart("OutputDisplay", 2, attributes));
    EXPECT_TRUE(orphan.ElementStart("OutputFeed", 2, attributes));
    EXPECT_TRUE(orphan.ElementEnd("OutputFeed"));
    EXPECT_TRUE(orphan.ElementStart("OutputFeed", 2, attributes));
    EXPECT_TRUE(orphan.ElementStart("OutputFeed", 2, attributes)); // drops the open one
}

} // namespace
} // namespace Orvane::FXBase
