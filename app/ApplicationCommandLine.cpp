// The "+" options of the command line.
#include "app/Application.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Application/AttributeText.h"


namespace Orvane::FXApplication {

namespace {

// The C library's atoi, saturated at the 32-bit limits: leading white space, a sign and
// digits; any other text reads as 0.
int32_t ReadInt(const std::string& text)
{
    return FXBase::ParseIntAttribute(text.c_str());
}

bool ReadFlag(const std::string& text)
{
    return ReadInt(text) != 0;
}

// How many tokens after the option it reads.
enum class OptionValue {
    One,              // one token: an integer, a flag or a text
    None,             // no token
    List,             // integers up to the next "+" token
    AutomatedTesting, // a frame number, then a file prefix
};

} // namespace

bool Application::ParseCommandLine(const std::vector<std::string>& args)
{
    using Apply = void (*)(Application& app, const std::string& value);
    struct Option {
        const char* name;
        OptionValue value;
        Apply apply;
    };
    // In matching order; the first name equal to the token (any letter case) wins.
    static const Option kOptions[] = {
        {"+document", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_projectPath = v; }},
        {"+windowed", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_windowed = ReadFlag(v); }},
        {"+vsync", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_vsync = ReadFlag(v); }},
        {"+looping", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_looping = ReadFlag(v); }},
        {"+deleteSource", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_deleteSource = ReadFlag(v); }},
        {"+debug", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_debug = ReadFlag(v); }},
        {"+nosetup", OptionValue::One,
         [](Application& a, const std::string& v) {
             // Only 1 suppresses the dialog; other values leave the choice as it was.
             if (ReadInt(v) == 1)
                 a.m_launchSettings.m_showSetup = false;
         }},
        {"+scene", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_sceneIndex = ReadInt(v); }},
        {"+monitor", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_monitorIndex = ReadInt(v); }},
        {"+gpu", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_adapterName = v; }},
        {"+width", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_width = ReadInt(v); }},
        {"+height", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_height = ReadInt(v); }},
        {"+fixedviewport", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_fixedViewport = ReadFlag(v); }},
        {"+fixedviewportwidth", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_fixedViewportWidth = ReadInt(v); }},
        {"+fixedviewportheight", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_fixedViewportHeight = ReadInt(v); }},
        {"+password", OptionValue::One, [](Application& a, const std::string& v) { a.m_password = v; }},
        {"+nopassword", OptionValue::None, [](Application& a, const std::string&) { a.m_password.clear(); }},
        {"+artnetoffset", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_artnetOffset = ReadInt(v); }},
        {"+logfile", OptionValue::One, [](Application& a, const std::string& v) { a.m_logFile = v; }},
        {"+artnetchangeoffset", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_artnetChangeOffset = ReadInt(v); }},
        {"+artnetoffsetlist", OptionValue::List,
         [](Application& a, const std::string& v) {
             // The list holds 32 values; further ones are read and dropped.
             LaunchSettings& s = a.m_launchSettings;
             if (s.m_artnetOffsetCount >= 0 && static_cast<uint32_t>(s.m_artnetOffsetCount) < LaunchSettings::kMaxArtnetOffsets)
                 s.m_artnetOffsetList[static_cast<size_t>(s.m_artnetOffsetCount++)] = ReadInt(v);
         }},
        {"+automatedtesting", OptionValue::AutomatedTesting, nullptr},
        {"+ncamserver", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_ncamServer = v; }},
        {"+ncamport", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_ncamPort = ReadInt(v); }},
        {"+exposecoloursascolours", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_exposeColoursAsColours = ReadFlag(v); }},
        {"+directshowdevice", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_directShowDevice = ReadFlag(v) ? 1 : 0; }},
        {"+proxyreceiverport", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_proxyReceiverPort = ReadInt(v); }},
        {"+keyandfill", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_keyAndFill = ReadFlag(v); }},
        {"+disablendi", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_disableNdi = ReadFlag(v); }},
        {"+livestream", OptionValue::One,
         [](Application& a, const std::string& v) {
             // An empty target leaves the flag as it was.
             a.m_launchSettings.m_liveStream = v;
             if (!v.empty())
                 a.m_launchSettings.m_liveStreamEnabled = true;
         }},
        {"+showmousecursor", OptionValue::One, [](Application& a, const std::string& v) { a.m_launchSettings.m_showMouseCursor = ReadFlag(v); }},
    };

    const size_t count = args.size();
    size_t at = 1;
    while (at < count) {
        const Option* option = nullptr;
        for (const Option& candidate : kOptions) {
            if (Core::StrICmp(args[at], candidate.name) == 0) {
                option = &candidate;
                break;
            }
        }
        if (!option) {
            // A stray value, a misspelled option or a word without "+".
            ++at;
            continue;
        }
        switch (option->value) {
        case OptionValue::One:
            if (at + 1 >= count)
                return false;
            option->apply(*this, args[at + 1]);
            at += 2;
            break;
        case OptionValue::None:
            option->apply(*this, std::string());
            ++at;
            break;
        case OptionValue::List:
            ++at;
            while (at < count && (args[at].empty() || args[at][0] != '+'))
                option->apply(*this, args[at++]);
            break;
        case OptionValue::AutomatedTesting:
            m_launchSettings.m_automatedTesting = true;
            if (at + 1 >= count)
                return false;
            m_launchSettings.m_automatedTestingNumber = ReadInt(args[at + 1]);
            if (at + 2 >= count)
                return false;
            m_launchSettings.m_automatedTestingText = args[at + 2];
            at += 3;
            break;
        }
    }
    return true;
}

} // namespace Orvane::FXApplication
