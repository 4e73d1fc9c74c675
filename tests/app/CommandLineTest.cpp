// Splitting the command-line text and reading the "+" options into the launch settings.
#include "Core/System/ArchivePassword.h"
#include "app/Client.h"
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace Orvane::FXApplication {
namespace {

using Strings = std::vector<std::string>;

TEST(SplitCommandLine, QuotesSpacesAndEnds)
{
    const struct {
        const char* text;
        Strings expected;
    } cases[] = {
        {R"("C:\Program Files\p.exe" +document "C:\My Show\a.zip")",
         {R"(C:\Program Files\p.exe)", "+document", R"(C:\My Show\a.zip)"}},
        // A quote inside an unquoted token stays.
        {R"(p.exe +gpu my"card x)", {"p.exe", "+gpu", R"(my"card)", "x"}},
        // Inside a quoted token a quote followed by a letter does not end it.
        {R"(p "say "hi there" next)", {"p", R"(say "hi there)", "next"}},
        // An empty quoted argument; runs of white space (tabs too) separate.
        {"p  +password \"\"\t+scene 2", {"p", "+password", "", "+scene", "2"}},
        // A closing quote as the text's last character ends the splitting there.
        {R"(p "last")", {"p", "last"}},
        // A quoted token that meets the end of the text.
        {R"(p "open ended)", {"p", "open ended"}},
        {"  p  ", {"p"}},
        {"", {}},
        {"\"\"", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitCommandLine(c.text), c.expected);
    }
}

// ---- options ------------------------------------------------------------------------------

struct OptionCase {
    const char* name;
    Strings options; // after the program path
    bool result;
    std::function<void(const LaunchSettings&, const Ryllic::Client&)> check;
};

Strings Numbers(int from, int to)
{
    Strings out;
    for (int i = from; i <= to; ++i)
        out.push_back(std::to_string(i));
    return out;
}

Strings Concat(Strings a, const Strings& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ParseCommandLine, OptionTable)
{
    const OptionCase cases[] = {
        {"no options", {}, true,
         [](const LaunchSettings& s, const Ryllic::Client& client) {
             EXPECT_EQ(s.m_width, 640);
             EXPECT_EQ(s.m_height, 480);
             EXPECT_TRUE(s.m_windowed);
             EXPECT_TRUE(s.m_vsync);
             EXPECT_TRUE(s.m_showSetup);
             EXPECT_EQ(s.m_monitorIndex, -1);
             EXPECT_EQ(s.m_sceneIndex, 0);
             EXPECT_EQ(s.m_artnetOffsetCount, 0);
             EXPECT_EQ(s.m_directShowDevice, -1);
             EXPECT_EQ(s.m_ncamPort, 38860);
             EXPECT_EQ(s.m_fixedViewportWidth, 256);
             EXPECT_EQ(s.m_fixedViewportHeight, 1024);
             EXPECT_EQ(s.m_title, "Orvane-Ryllic");
             EXPECT_TRUE(s.m_projectPath.empty());
             EXPECT_TRUE(client.GetLogFilePath().empty());
         }},
        {"any letter case", {"+VSYNC", "0", "+WiNdOwEd", "0", "+deletesource", "1"}, true,
         [](const LaunchSettings& s, const Ryllic::Client&) {
             EXPECT_FALSE(s.m_vsync);
             EXPECT_FALSE(s.m_windowed);
             EXPECT_TRUE(s.m_deleteSource);
         }},
        {"stray word and misspelling skipped", {"stray", "+vsnyc", "1", "+vsync", "0"}, true,
         [](const LaunchSettings& s, const Ryllic::Client&) { EXPECT_FALSE(s.m_vsync); }},
        {"nosetup 0", {"+nosetup", "0"}, true,
         [](const LaunchSettings& s, const Ryllic::Client&) { EXPECT_TRUE(s.m_showSetup); }},
        {"nosetup 2", {"+nosetup", "2"}, true,
         [](const LaunchSettings& s, const Ryllic::Client&) { EXPECT_TRUE(s.m_showSetup); }},
        {"nosetup 1", {"+nosetup", "1"}, true,
         [](const LaunchSettings& s, const Ryllic::Client&) { EXPECT_FALSE(s.m_showSetup); }},
        {"width as last token", {"+height", "720", "+width"}, false,
         [](const LaunchSettings& s, const Ryllic::Client&) {
             EXPECT_EQ(s.m_width, 640);
             EXPECT_EQ(s.m_height, 720);
         }},
        {"offset list then an option", {"+artnetoffsetlist", "1", "2", "3", "+looping", "1"}, true,
         [](const LaunchSettings& s, const Ryllic::Client&) {
             ASSERT_EQ(s.m_artnetOffsetCount, 3);
             EXPECT_EQ(s.m_artnetOffsetList[0], 1);
             EXPECT_EQ(s.m_artnetOffsetList[2], 3);
             EXPECT_TRUE(s.m_looping);
         }},
        {"40 offsets store 32", Concat(Concat({"+artnetoffsetlist"}, Numbers(1, 40)), {"+scene", "4"}), true,
         [](const LaunchSettings& s, const Ryllic::Client&) {
             ASSERT_EQ(s.m_artnetOffsetCount, 32);
             EXPECT_EQ(s.m_artnetOffsetList[31], 32);
             EXPECT_EQ(s.m_sceneIndex, 4);
         }},
        {"offset list without values", {"+artnetoffsetlist", "+scene", "3"}, true,
         [](const LaunchSettings& s, const Ryllic::Client&) {
             EXPECT_EQ(s.m_artnetOffsetCount, 0);
             EXPECT_EQ(s.m_sceneIndex, 3);
         }},
        {"nopassword then scene", {"+nopassword", "+scene", "2"}, true,
         [](const LaunchSettings& s, const Ryllic::Client& client) {
             EXPECT_TRUE(client.GetArchivePassword().empty());
             EXPECT_EQ(s.m_sceneIndex, 2);
         }},
        {"empty password", {"+password", ""}, true,
         [](const LaunchSettings&, const Ryllic::Client& client) { EXPECT_TRUE(client.GetArchivePassword().empty()); }},
        {"given password", {"+password", "test-secret"}, true,
         [](const LaunchSettings&, const Ryllic::Client& client) {
             EXPECT_TRUE(client.GetArchivePassword() == "test-secret");
         }},
        {"automated testing alone", {"+automatedtesting", "5"}, false,
         [](const LaunchSettings& s, const Ryllic::Client&) {
             EXPECT_TRUE(s.m_automatedTesting);
             EXPECT_EQ(s.m_automatedTestingNumber, 5);
             EXPECT_TRUE(s.m_automatedTestingText.empty());
         }},
        {"automated testing in full", {"+automatedtesting", "12", "shot", "+scene", "1"}, true,
         [](const LaunchSettings& s, const Ryllic::Client&) {
             EXPECT_EQ(s.m_automatedTestingNumber, 12);
             EXPECT_EQ(s.m_automatedTestingText, "shot");
             EXPECT_EQ(s.m_sceneIndex, 1);
         }},
        {"empty live stream", {"+livestream", ""}, true,
         [](const LaunchSettings& s, const Ryllic::Client&) {
             EXPECT_FALSE(s.m_liveStreamEnabled);
             EXPECT_TRUE(s.m_liveStream.empty());
         }},
        {"live stream", {"+livestream", "rtmp://host/live", "+livestream", ""}, true,
         [](const LaunchSettings& s, const Ryllic::Client&) {
             EXPECT_TRUE(s.m_liveStreamEnabled);
             EXPECT_TRUE(s.m_liveStream.empty());
         }},
        {"integers: saturation, junk, sign",
         {"+width", "99999999999", "+height", "abc", "+monitor", " -5x", "+fixedviewportwidth", "-99999999999"}, true,
         [](const LaunchSettings& s, const Ryllic::Client&) {
             EXPECT_EQ(s.m_width, INT_MAX);
             EXPECT_EQ(s.m_height, 0);
             EXPECT_EQ(s.m_monitorIndex, -5);
             EXPECT_EQ(s.m_fixedViewportWidth, INT_MIN);
         }},
        {"texts and the remaining values",
         {"+document", "/shows/a.zip", "+gpu", "Card (1)", "+logfile", "run.log", "+ncamserver", "10.0.0.2",
          "+ncamport", "4000", "+directshowdevice", "7", "+keyandfill", "1", "+disablendi", "1",
          "+showmousecursor", "1", "+exposecoloursascolours", "1", "+proxyreceiverport", "99", "+artnetoffset", "3",
          "+artnetchangeoffset", "4", "+fixedviewport", "1", "+fixedviewportheight", "64", "+debug", "1"},
         true,
         [](const LaunchSettings& s, const Ryllic::Client& client) {
             EXPECT_EQ(s.m_projectPath, "/shows/a.zip");
             EXPECT_EQ(s.m_adapterName, "Card (1)");
             EXPECT_EQ(client.GetLogFilePath(), "run.log");
             EXPECT_EQ(s.m_ncamServer, "10.0.0.2");
             EXPECT_EQ(s.m_ncamPort, 4000);
             EXPECT_EQ(s.m_directShowDevice, 1);
             EXPECT_TRUE(s.m_keyAndFill);
             EXPECT_TRUE(s.m_disableNdi);
             EXPECT_TRUE(s.m_showMouseCursor);
             EXPECT_TRUE(s.m_exposeColoursAsColours);
             EXPECT_EQ(s.m_proxyReceiverPort, 99);
             EXPECT_EQ(s.m_artnetOffset, 3);
             EXPECT_EQ(s.m_artnetChangeOffset, 4);
             EXPECT_TRUE(s.m_fixedViewport);
             EXPECT_EQ(s.m_fixedViewportHeight, 64);
             EXPECT_TRUE(s.m_debug);
         }},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ryllic::Client client;
        const Strings args = Concat({"player"}, c.options);
        EXPECT_EQ(client.ParseCommandLine(args), c.result);
        c.check(client.GetLaunchSettings(), client);
    }
}

TEST(ParseCommandLine, ThePasswordIsTheBuildDefaultUntilAnOptionReplacesIt)
{
    Ryllic::Client client;
    ASSERT_TRUE(client.Init({"player", "+scene", "1"}));
    // Compared without printing: the default is a secret.
    EXPECT_TRUE(client.GetArchivePassword() == Core::GetDefaultArchivePassword());
}

} // namespace
} // namespace Orvane::FXApplication
