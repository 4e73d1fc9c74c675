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

using Apply = void (*)(Application& application, const std::string& value);

// One value token into a field of the launch settings.
template <int32_t LaunchSettings::*Field>
void Int(Application& application, const std::string& value)
{
    application.GetLaunchSettings().*Field = ReadInt(value);
}

template <bool LaunchSettings::*Field>
void Flag(Application& application, const std::string& value)
{
    application.GetLaunchSettings().*Field = ReadFlag(value);
}

template <std::string LaunchSettings::*Field>
void Text(Application& application, const std::string& value)
{
    application.GetLaunchSettings().*Field = value;
}

void NoSetup(Application& application, const std::string& value)
{
    // Only 1 suppresses the dialog; other values leave the choice as it was.
    if (ReadInt(value) == 1)
        application.GetLaunchSettings().m_showSetup = false;
}

void DirectShowDevice(Application& application, const std::string& value)
{
    application.GetLaunchSettings().m_directShowDevice = ReadFlag(value) ? 1 : 0;
}

void ArtnetOffset(Application& application, const std::string& value)
{
    // The list holds 32 values; further ones are read and dropped.
    LaunchSettings& s = application.GetLaunchSettings();
    if (s.m_artnetOffsetCount >= 0 && static_cast<uint32_t>(s.m_artnetOffsetCount) < LaunchSettings::kMaxArtnetOffsets)
        s.m_artnetOffsetList[static_cast<size_t>(s.m_artnetOffsetCount++)] = ReadInt(value);
}

void LiveStream(Application& application, const std::string& value)
{
    // An empty target leaves the flag as it was.
    LaunchSettings& s = application.GetLaunchSettings();
    s.m_liveStream = value;
    if (!value.empty())
        s.m_liveStreamEnabled = true;
}

} // namespace

bool Application::ParseCommandLine(const std::vector<std::string>& args)
{
    using L = LaunchSettings;
    struct Option {
        const char* name;
        OptionValue value;
        Apply apply;
    };
    // In matching order; the first name equal to the token (any letter case) wins.
    static const Option kOptions[] = {
        {"+document", OptionValue::One, Text<&L::m_projectPath>},
        {"+windowed", OptionValue::One, Flag<&L::m_windowed>},
        {"+vsync", OptionValue::One, Flag<&L::m_vsync>},
        {"+looping", OptionValue::One, Flag<&L::m_looping>},
        {"+deleteSource", OptionValue::One, Flag<&L::m_deleteSource>},
        {"+debug", OptionValue::One, Flag<&L::m_debug>},
        {"+nosetup", OptionValue::One, NoSetup},
        {"+scene", OptionValue::One, Int<&L::m_sceneIndex>},
        {"+monitor", OptionValue::One, Int<&L::m_monitorIndex>},
        {"+gpu", OptionValue::One, Text<&L::m_adapterName>},
        {"+width", OptionValue::One, Int<&L::m_width>},
        {"+height", OptionValue::One, Int<&L::m_height>},
        {"+fixedviewport", OptionValue::One, Flag<&L::m_fixedViewport>},
        {"+fixedviewportwidth", OptionValue::One, Int<&L::m_fixedViewportWidth>},
        {"+fixedviewportheight", OptionValue::One, Int<&L::m_fixedViewportHeight>},
        {"+password", OptionValue::One, [](Application& a, const std::string& v) { a.m_password = v; }},
        {"+nopassword", OptionValue::None, [](Application& a, const std::string&) { a.m_password.clear(); }},
        {"+artnetoffset", OptionValue::One, Int<&L::m_artnetOffset>},
        {"+logfile", OptionValue::One, [](Application& a, const std::string& v) { a.m_logFile = v; }},
        {"+artnetchangeoffset", OptionValue::One, Int<&L::m_artnetChangeOffset>},
        {"+artnetoffsetlist", OptionValue::List, ArtnetOffset},
        {"+automatedtesting", OptionValue::AutomatedTesting, nullptr},
        {"+ncamserver", OptionValue::One, Text<&L::m_ncamServer>},
        {"+ncamport", OptionValue::One, Int<&L::m_ncamPort>},
        {"+exposecoloursascolours", OptionValue::One, Flag<&L::m_exposeColoursAsColours>},
        {"+directshowdevice", OptionValue::One, DirectShowDevice},
        {"+proxyreceiverport", OptionValue::One, Int<&L::m_proxyReceiverPort>},
        {"+keyandfill", OptionValue::One, Flag<&L::m_keyAndFill>},
        {"+disablendi", OptionValue::One, Flag<&L::m_disableNdi>},
        {"+livestream", OptionValue::One, LiveStream},
        {"+showmousecursor", OptionValue::One, Flag<&L::m_showMouseCursor>},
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
