#include "FXBase/Application/Settings.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/StringUtils.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/TreeNode/Iterators/CollectResourceIds.h"

#include <algorithm>
#include <cstring>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\Settings";

bool IsSettingsElement(const char* name, const char* element)
{
    return name && Core::StrICmp(name, element) == 0;
}

int32_t Flag(bool value)
{
    return value ? 1 : 0;
}

// The ProgRes text of the current document: the references used by its first scene
// whose progress flag is set, joined by ","; empty when there is nothing to write.
std::string ProgressResourceList()
{
    Document* document = Document::GetCurrent();
    if (!document)
        return std::string();
    for (uint32_t i = 0; i < document->GetNumScenes(); ++i) {
        Scene* scene = document->GetScene(i);
        if (!scene || !scene->GetProgress())
            continue;
        CollectResourceIds collector;
        scene->Accept(&collector);
        std::string text;
        for (const uint32_t id : collector.m_ids) {
            if (!text.empty())
                text += ",";
            text += std::to_string(id);
        }
        return text;
    }
    return std::string();
}

} // namespace

Settings::Settings()
{
    SetDefaults();
}

void Settings::SetDefaults()
{
    Values fresh;
    // Values a reset leaves as they are.
    fresh.m_artnet.m_transportChannel = m_values.m_artnet.m_transportChannel;
    fresh.m_artnet.m_layerSelectionChannel = m_values.m_artnet.m_layerSelectionChannel;
    fresh.m_vr.m_useEyeLevel = m_values.m_vr.m_useEyeLevel;
    fresh.m_videoIn.m_captureMethod = m_values.m_videoIn.m_captureMethod;
    m_values = std::move(fresh);
}

void Settings::AddAuthor(const std::string& name)
{
    std::vector<std::string>& authors = m_values.m_authors;
    if (std::none_of(authors.begin(), authors.end(),
                     [&name](const std::string& author) { return Core::StrICmp(author, name) == 0; }))
        authors.push_back(name);
}

void Settings::AddShaderCombinations(const std::string& entries, bool skipPresent)
{
    std::string& stored = m_values.m_ShaderCombinations;
    if (stored.empty()) {
        stored = entries;
        return;
    }
    std::vector<std::string> held;
    if (skipPresent)
        held = Core::Tokenize(stored, " ");
    size_t position = 0;
    while (position <= entries.size()) {
        size_t end = entries.find(' ', position);
        if (end == std::string::npos)
            end = entries.size();
        const std::string piece = entries.substr(position, end - position);
        position = end + 1;
        if (piece.find('_') == std::string::npos || Core::StrNICmp(piece, "version", 7) == 0)
            continue;
        if (skipPresent) {
            if (std::find(held.begin(), held.end(), piece) != held.end())
                continue;
            held.push_back(piece);
        }
        stored += " " + piece;
    }
}

std::string Settings::EncodeText(const std::string& text)
{
    return Core::XmlEscape(text);
}

std::string Settings::DecodeText(const char* text)
{
    return text ? Core::XmlUnescape(text) : std::string();
}

void Settings::TranslateResourceIds(const LoadContext& context)
{
    auto translate = [&context](int32_t& id) {
        id = static_cast<int32_t>(context.MapResourceReference(static_cast<uint32_t>(id)));
    };
    translate(m_values.m_LoadingScreenResource);
    translate(m_values.m_LoadingScreenResource2);
    translate(m_values.m_ExeIconResource);
}

// ---- writing ------------------------------------------------------------------------------

bool Settings::Save(SaveContext* context) const
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid saveCtx";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_FAIL(kModule) << "invalid scriptStream";
        return false;
    }
    const Values& v = m_values;
    auto text = [](const std::string& value) { return EncodeText(value); };
    auto valueLine = [stream](const char* element, int32_t value) {
        stream->Printf("\t\t<%s value=\"%d\"/>\n", element, value);
    };
    auto enabledLine = [stream](const char* element, int32_t value) {
        stream->Printf("\t\t<%s enabled=\"%d\"/>\n", element, value);
    };

    stream->Printf("\t<Settings>\n");
    stream->Printf("\t\t<Title value=\"%s\"/>\n", text(v.m_Title).c_str());
    valueLine("EndBehavior", v.m_EndBehavior);
    valueLine("ShowSetup", Flag(v.m_ShowSetup));
    valueLine("FadeLoader", Flag(v.m_FadeLoader));
    stream->Printf("\t\t<PingPong value=\"%d,%d\"/>\n", v.m_PingPongFirst, v.m_PingPongSecond);
    valueLine("LoopMusic", Flag(v.m_LoopMusic));
    valueLine("WidescreenMode", v.m_WidescreenMode);
    valueLine("AllowAA", Flag(v.m_AllowAA));
    valueLine("AllowPerformanceSettings", Flag(v.m_AllowPerformanceSettings));
    valueLine("AllowMultimonitor", Flag(v.m_AllowMultimonitor));
    valueLine("WebcamEnabled", Flag(v.m_WebcamEnabled));
    valueLine("Analglyph3dEnabled", Flag(v.m_Analglyph3dEnabled));
    valueLine("LoadingScreenResource", v.m_LoadingScreenResource);
    valueLine("LoadingScreenResource2", v.m_LoadingScreenResource2);
    valueLine("RenderDeviceId", v.m_RenderDeviceId);
    stream->Printf("\t\t<OscSettings enabled=\"%d\" address=\"%s\" port=\"%d\" listenerport=\"%d\" "
                   "transportEnabled=\"%d\" />\n",
                   Flag(v.m_OscEnabled), text(v.m_OscAddress).c_str(), v.m_OscPort, v.m_OscListenerPort,
                   Flag(v.m_OscTransportEnabled));
    stream->Printf("\t\t<NetworkEnabled value=\"%d\" port=\"%d\"/>\n", Flag(v.m_NetworkEnabled), v.m_NetworkPort);
    stream->Printf("\t\t<PluginName value=\"%s\"/>\n", text(v.m_PluginName).c_str());
    stream->Printf("\t\t<SelectedLayer value=\"%s\"/>\n", text(v.m_SelectedLayer).c_str());
    valueLine("OutputWidth", v.m_OutputWidth);
    valueLine("OutputHeight", v.m_OutputHeight);
    valueLine("OutputResizeMode", v.m_OutputResizeMode);
    valueLine("SelectLayersSeparately", Flag(v.m_SelectLayersSeparately));
    valueLine("VideoCaptureInPlugin", Flag(v.m_VideoCaptureInPlugin));
    stream->Printf("\t\t<FrameRateLimits minRate=\"%d\" maxRate=\"%d\"/>\n", v.m_MinFrameRate, v.m_MaxFrameRate);
    valueLine("Export64Bit", Flag(v.m_Export64Bit));
    valueLine("VramBudget", v.m_VramBudget);
    valueLine("SaveThumbnail", Flag(v.m_SaveThumbnail));
    enabledLine("ExposeRotationsAsDegrees", Flag(v.m_ExposeRotationsAsDegrees));
    enabledLine("KeyboardTransport", Flag(v.m_KeyboardTransport));
    stream->Printf("\t\t<WebGui enabled=\"%d\" port=\"%d\"/>\n", Flag(v.m_WebGuiEnabled), v.m_WebGuiPort);
    stream->Printf("\t\t<NdiSettings senderEnabled=\"%d\" senderName=\"%s\" />\n", Flag(v.m_NdiSenderEnabled),
                   text(v.m_NdiSenderName).c_str());
    stream->Printf("\t\t<ShaderCombinations entries=\"%s\"/>\n", text(v.m_ShaderCombinations).c_str());
    valueLine("EnableLogging", Flag(v.m_EnableLogging));
    valueLine("ExeIconResource", v.m_ExeIconResource);
    valueLine("PasswordProtectProject", Flag(v.m_PasswordProtectProject));
    valueLine("PresetResolution", v.m_PresetResolution);
    enabledLine("ProjectCompression", Flag(v.m_ProjectCompression));
    valueLine("DisplayNodeLinksAs", v.m_DisplayNodeLinksAs);
    enabledLine("BackwardsCompatibleProject", Flag(v.m_BackwardsCompatibleProject));
    const std::string progRes = ProgressResourceList();
    if (!progRes.empty())
        stream->Printf("\t\t<ProgRes value=\"%s\"/>\n", progRes.c_str());

    valueLine("KinectEnabled", Flag(m_kinect.m_enabled));
    valueLine("MaxNumKinects", m_kinect.m_maxNumKinects);
    valueLine("KinectSkeletonEnabled", Flag(m_kinect.m_skeletonEnabled));
    valueLine("KinectNearModeEnabled", Flag(m_kinect.m_nearModeEnabled));
    valueLine("KinectColourEnabled", Flag(m_kinect.m_colourEnabled));
    valueLine("KinectDepthResolution", m_kinect.m_depthResolution);
    valueLine("Kinect2Enabled", Flag(m_kinect2.m_enabled));
    valueLine("Kinect2SkeletonEnabled", Flag(m_kinect2.m_skeletonEnabled));
    valueLine("Kinect2ColourEnabled", Flag(m_kinect2.m_colourEnabled));
    valueLine("Kinect4Enabled", Flag(m_kinect4.m_enabled));
    valueLine("Kinect4SkeletonEnabled", Flag(m_kinect4.m_skeletonEnabled));
    valueLine("Kinect4BodyIndexEnabled", Flag(m_kinect4.m_bodyIndexEnabled));
    valueLine("Kinect4ColourEnabled", Flag(m_kinect4.m_colourEnabled));
    valueLine("Kinect4SyncDevicesEnabled", Flag(m_kinect4.m_syncDevicesEnabled));
    valueLine("SpoutSendEnabled", Flag(m_spout.m_sendEnabled));
    valueLine("SpoutReceiveEnabled", Flag(m_spout.m_receiveEnabled));

    const ArtnetSettings& artnet = v.m_artnet;
    stream->Printf("\t\t<ArtnetEnabled value=\"%d\" ipAddr=\"%s\" globalOffset=\"%d\" />\n", Flag(artnet.m_enabled),
                   text(artnet.m_ipAddr).c_str(), artnet.m_globalOffset);
    stream->Printf("\t\t<ArtnetTransport enabled=\"%d\" channel=\"%d\" />\n", artnet.m_transportEnabled,
                   artnet.m_transportChannel);
    stream->Printf("\t\t<ArtnetLayerSelection enabled=\"%d\" channel=\"%d\" />\n", artnet.m_layerSelectionEnabled,
                   artnet.m_layerSelectionChannel);
    for (size_t i = 0; i < v.m_videoIn.m_devices.size(); ++i) {
        const VideoInDevice& device = v.m_videoIn.m_devices[i];
        stream->Printf("\t\t<VideoInDevice index=\"%d\" captureMethod=\"%d\" name=\"%s\" width=\"%d\" height=\"%d\" "
                       "fps=\"%d\" />\n",
                       static_cast<int32_t>(i), v.m_videoIn.m_captureMethod, text(device.m_name).c_str(),
                       device.m_width, device.m_height, device.m_fps);
    }
    valueLine("RealsenseEnabled", Flag(m_realsense.m_enabled));
    valueLine("MaxNumRealsenseSensors", m_realsense.m_maxNumSensors);
    valueLine("RealsenseColourEnabled", Flag(m_realsense.m_colourEnabled));
    valueLine("RealsenseAlignColourDepthEnabled", Flag(m_realsense.m_alignColourDepthEnabled));
    stream->Printf("\t\t<OculusSettings oculusEnabled=\"%d\" touchRequired=\"%d\" useEyeLevel=\"%d\" "
                   "storeAppId=\"%s\" />\n",
                   Flag(v.m_vr.m_oculusEnabled), Flag(v.m_vr.m_touchRequired), Flag(v.m_vr.m_useEyeLevel),
                   text(v.m_vr.m_storeAppId).c_str());
    stream->Printf("\t\t<OpenVRSettings openVREnabled=\"%d\"/>\n", Flag(v.m_vr.m_openVREnabled));
    if (!m_exportProfile.Save(context))
        return false;

    const GridGuideSettings& grid = v.m_gridGuide;
    stream->Printf("\t\t<GridGuideSettings secondsGridLines=\"%d\" secondsGridSubdivs=\"%d\" defaultBpm=\"%d\" "
                   "bpmSubdivs=\"%d\" valueGridlines=\"%d\" valueGridSubdivs=\"%d\" timelineFps=\"%d\" />\n",
                   grid.m_secondsGridLines, grid.m_secondsGridSubdivs, grid.m_defaultBpm, grid.m_bpmSubdivs,
                   grid.m_valueGridlines, grid.m_valueGridSubdivs, grid.m_timelineFps);

    const TrackerSettings& trackers = v.m_tracker;
    auto serverLine = [stream, &text](const char* element, const TrackerServer& server) {
        stream->Printf("\t\t<%s enabled=\"%d\" serverAddr=\"%s\" port=\"%d\" />\n", element, Flag(server.m_enabled),
                       text(server.m_serverAddr).c_str(), server.m_port);
    };
    serverLine("NCAMSettings", trackers.m_ncam);
    serverLine("StypeSettings", trackers.m_stype);
    stream->Printf("\t\t<MotiveSettings enabled=\"%d\" serverAddr=\"%s\" localAddr=\"%s\" port=\"%d\" />\n",
                   Flag(trackers.m_motive.m_enabled), text(trackers.m_motive.m_serverAddr).c_str(),
                   text(trackers.m_motiveLocalAddr).c_str(), trackers.m_motive.m_port);
    stream->Printf("\t\t<TUIOSettings enabled=\"%d\" tcpEnabled=\"%d\" serverAddr=\"%s\" port=\"%d\" />\n",
                   Flag(trackers.m_tuio.m_enabled), Flag(trackers.m_tuioTcpEnabled),
                   text(trackers.m_tuio.m_serverAddr).c_str(), trackers.m_tuio.m_port);
    serverLine("BlacktraxSettings", trackers.m_blacktrax);
    for (size_t i = 0; i < trackers.m_urgLidar.size(); ++i) {
        stream->Printf("\t\t<UrgLidarSettings sensor=\"%d\" serverAddr=\"%s\" port=\"%d\" />\n",
                       static_cast<int32_t>(i), text(trackers.m_urgLidar[i].m_serverAddr).c_str(),
                       trackers.m_urgLidar[i].m_port);
    }

    const AudioSettings& audio = v.m_audio;
    stream->Printf("\t\t<AudioSettings playbackDevice=\"%s\" captureDevice=\"%s\" asioDevice=\"%s\" "
                   "exportedPlaybackDevice=\"%s\" exportedCaptureDevice=\"%s\" exportedAsioDevice=\"%s\" "
                   "exportedUseAsio=\"%d\"  >\n",
                   text(audio.m_playbackDevice).c_str(), text(audio.m_captureDevice).c_str(),
                   text(audio.m_asioDevice).c_str(), text(audio.m_exportedPlaybackDevice).c_str(),
                   text(audio.m_exportedCaptureDevice).c_str(), text(audio.m_exportedAsioDevice).c_str(),
                   Flag(audio.m_exportedUseAsio));
    for (size_t i = 0; i < audio.m_midiMap.size(); ++i)
        stream->Printf("\t\t\t<MIDIMapDevice index=\"%d\" device=\"%d\" />\n", static_cast<int32_t>(i),
                       audio.m_midiMap[i]);
    stream->Printf("\t\t</AudioSettings>\n");

    if (!v.m_authors.empty()) {
        stream->Printf("\t\t<AuthorData>\n");
        for (const std::string& author : v.m_authors)
            stream->Printf("\t\t\t<Author name=\"%s\" />\n", text(author).c_str());
        stream->Printf("\t\t</AuthorData>\n");
    }
    stream->Printf("\t</Settings>\n");
    return true;
}

// ---- reading by the streaming project reader ------------------------------------------------

namespace {

enum class ValueKind { Int, Flag, Text };

// One attribute of a settings element and the value it sets.
struct AttributeRule {
    const char* attribute;
    ValueKind kind;
    void* field;
};

void ApplyValue(const AttributeRule& rule, const char* value)
{
    switch (rule.kind) {
    case ValueKind::Int:
        *static_cast<int32_t*>(rule.field) = ParseIntAttribute(value);
        break;
    case ValueKind::Flag:
        *static_cast<bool*>(rule.field) = ParseIntAttribute(value) != 0;
        break;
    case ValueKind::Text:
        *static_cast<std::string*>(rule.field) = Settings::DecodeText(value);
        break;
    }
}

// Every attribute in order against the rules; names compared without regard to case,
// attributes without a rule ignored.
template <size_t N>
void ApplyAttributes(const AttributeRule (&rules)[N], int argc, const char* const* argv)
{
    for (int i = 0; i + 1 < argc; i += 2) {
        for (const AttributeRule& rule : rules) {
            if (IsSettingsElement(argv[i], rule.attribute)) {
                ApplyValue(rule, argv[i + 1] ? argv[i + 1] : "");
                break;
            }
        }
    }
}

} // namespace

bool Settings::ReadElement(const char* name, int argc, const char* const* argv, bool insideSettings, bool allValues)
{
    if (!name)
        return false;
    if (argc < 0 || !argv)
        argc = 0;

    // Author names are taken in every pass, inside or outside Settings.
    if (IsSettingsElement(name, "Author")) {
        for (int i = 0; i + 1 < argc; i += 2) {
            if (IsSettingsElement(argv[i], "name"))
                AddAuthor(DecodeText(argv[i + 1]));
        }
        return true;
    }
    if (!insideSettings)
        return false;

    // Elements of one value: applied only when the first attribute carries its name.
    auto firstIs = [argc, argv](const char* attribute) { return argc >= 2 && IsSettingsElement(argv[0], attribute); };
    const char* first = argc >= 2 && argv[1] ? argv[1] : "";

    if (IsSettingsElement(name, "ShaderCombinations")) {
        // A pass that leaves the settings aside merges into a copy of the record the
        // first pass read: the project's own pieces are there already, and appending
        // them again would grow the text on every load.
        if (firstIs("entries"))
            AddShaderCombinations(DecodeText(first), !allValues);
        return true;
    }

    Values& v = m_values;
    const AttributeRule singles[] = {
        {"Title", ValueKind::Text, &v.m_Title},
        {"EndBehavior", ValueKind::Int, &v.m_EndBehavior},
        {"ShowSetup", ValueKind::Flag, &v.m_ShowSetup},
        {"FadeLoader", ValueKind::Flag, &v.m_FadeLoader},
        {"LoopMusic", ValueKind::Flag, &v.m_LoopMusic},
        {"SaveThumbnail", ValueKind::Flag, &v.m_SaveThumbnail},
        {"EnableLogging", ValueKind::Flag, &v.m_EnableLogging},
        {"DisplayNodeLinksAs", ValueKind::Int, &v.m_DisplayNodeLinksAs},
        {"AllowAA", ValueKind::Flag, &v.m_AllowAA},
        {"AllowPerformanceSettings", ValueKind::Flag, &v.m_AllowPerformanceSettings},
        {"AllowMultimonitor", ValueKind::Flag, &v.m_AllowMultimonitor},
        {"WidescreenMode", ValueKind::Int, &v.m_WidescreenMode},
        {"PresetResolution", ValueKind::Int, &v.m_PresetResolution},
        {"LoadingScreenResource", ValueKind::Int, &v.m_LoadingScreenResource},
        {"LoadingScreenResource2", ValueKind::Int, &v.m_LoadingScreenResource2},
        {"ExeIconResource", ValueKind::Int, &v.m_ExeIconResource},
        {"RenderDeviceId", ValueKind::Int, &v.m_RenderDeviceId},
        {"WebcamEnabled", ValueKind::Flag, &v.m_WebcamEnabled},
        {"Analglyph3dEnabled", ValueKind::Flag, &v.m_Analglyph3dEnabled},
        {"PasswordProtectProject", ValueKind::Flag, &v.m_PasswordProtectProject},
        {"SelectLayersSeparately", ValueKind::Flag, &v.m_SelectLayersSeparately},
        {"VideoCaptureInPlugin", ValueKind::Flag, &v.m_VideoCaptureInPlugin},
        {"PluginName", ValueKind::Text, &v.m_PluginName},
        {"SelectedLayer", ValueKind::Text, &v.m_SelectedLayer},
        {"OutputWidth", ValueKind::Int, &v.m_OutputWidth},
        {"OutputHeight", ValueKind::Int, &v.m_OutputHeight},
        {"OutputResizeMode", ValueKind::Int, &v.m_OutputResizeMode},
        {"VramBudget", ValueKind::Int, &v.m_VramBudget},
        {"KinectEnabled", ValueKind::Flag, &m_kinect.m_enabled},
        {"MaxNumKinects", ValueKind::Int, &m_kinect.m_maxNumKinects},
        {"KinectSkeletonEnabled", ValueKind::Flag, &m_kinect.m_skeletonEnabled},
        {"KinectNearModeEnabled", ValueKind::Flag, &m_kinect.m_nearModeEnabled},
        {"KinectColourEnabled", ValueKind::Flag, &m_kinect.m_colourEnabled},
        {"KinectDepthResolution", ValueKind::Int, &m_kinect.m_depthResolution},
        {"Kinect2Enabled", ValueKind::Flag, &m_kinect2.m_enabled},
        {"Kinect2SkeletonEnabled", ValueKind::Flag, &m_kinect2.m_skeletonEnabled},
        {"Kinect2ColourEnabled", ValueKind::Flag, &m_kinect2.m_colourEnabled},
        {"Kinect4Enabled", ValueKind::Flag, &m_kinect4.m_enabled},
        {"Kinect4SkeletonEnabled", ValueKind::Flag, &m_kinect4.m_skeletonEnabled},
        {"Kinect4BodyIndexEnabled", ValueKind::Flag, &m_kinect4.m_bodyIndexEnabled},
        {"Kinect4ColourEnabled", ValueKind::Flag, &m_kinect4.m_colourEnabled},
        {"SpoutSendEnabled", ValueKind::Flag, &m_spout.m_sendEnabled},
        {"SpoutReceiveEnabled", ValueKind::Flag, &m_spout.m_receiveEnabled},
        {"RealsenseEnabled", ValueKind::Flag, &m_realsense.m_enabled},
        {"MaxNumRealsenseSensors", ValueKind::Int, &m_realsense.m_maxNumSensors},
        {"RealsenseColourEnabled", ValueKind::Flag, &m_realsense.m_colourEnabled},
        {"RealsenseAlignColourDepthEnabled", ValueKind::Flag, &m_realsense.m_alignColourDepthEnabled},
    };
    const AttributeRule enabledSingles[] = {
        {"ExposeRotationsAsDegrees", ValueKind::Flag, &v.m_ExposeRotationsAsDegrees},
        {"KeyboardTransport", ValueKind::Flag, &v.m_KeyboardTransport},
        {"ProjectCompression", ValueKind::Flag, &v.m_ProjectCompression},
        {"BackwardsCompatibleProject", ValueKind::Flag, &v.m_BackwardsCompatibleProject},
    };
    // In the table the attribute slot holds the element name.
    for (const AttributeRule& rule : singles) {
        if (IsSettingsElement(name, rule.attribute)) {
            if (allValues && firstIs("value"))
                ApplyValue(rule, first);
            return true;
        }
    }
    for (const AttributeRule& rule : enabledSingles) {
        if (IsSettingsElement(name, rule.attribute)) {
            if (allValues && firstIs("enabled"))
                ApplyValue(rule, first);
            return true;
        }
    }

    // Written, never read: a load leaves these as they were.
    if (IsSettingsElement(name, "ProgRes") || IsSettingsElement(name, "Export64Bit"))
        return true;

    if (IsSettingsElement(name, "Kinect4SyncDevicesEnabled")) {
        // Whatever the file says, synchronised devices stay off after a load.
        if (allValues && firstIs("value"))
            m_kinect4.m_syncDevicesEnabled = false;
        return true;
    }
    if (IsSettingsElement(name, "PingPong")) {
        if (allValues && firstIs("value")) {
            const std::string value = first;
            const size_t comma = value.find(',');
            v.m_PingPongFirst = ParseIntAttribute(value.substr(0, comma).c_str());
            if (comma != std::string::npos)
                v.m_PingPongSecond = ParseIntAttribute(value.c_str() + comma + 1);
        }
        return true;
    }

    TrackerSettings& trackers = v.m_tracker;
    if (IsSettingsElement(name, "OscSettings")) {
        const AttributeRule rules[] = {{"enabled", ValueKind::Flag, &v.m_OscEnabled},
                                       {"address", ValueKind::Text, &v.m_OscAddress},
                                       {"port", ValueKind::Int, &v.m_OscPort},
                                       {"listenerport", ValueKind::Int, &v.m_OscListenerPort},
                                       {"transportEnabled", ValueKind::Flag, &v.m_OscTransportEnabled}};
        if (allValues)
            ApplyAttributes(rules, argc, argv);
        return true;
    }
    if (IsSettingsElement(name, "TUIOSettings")) {
        const AttributeRule rules[] = {{"enabled", ValueKind::Flag, &trackers.m_tuio.m_enabled},
                                       {"tcpEnabled", ValueKind::Flag, &trackers.m_tuioTcpEnabled},
                                       {"serverAddr", ValueKind::Text, &trackers.m_tuio.m_serverAddr},
                                       {"port", ValueKind::Int, &trackers.m_tuio.m_port}};
        if (allValues)
            ApplyAttributes(rules, argc, argv);
        return true;
    }
    if (IsSettingsElement(name, "NetworkEnabled")) {
        const AttributeRule rules[] = {{"value", ValueKind::Flag, &v.m_NetworkEnabled},
                                       {"port", ValueKind::Int, &v.m_NetworkPort}};
        if (allValues)
            ApplyAttributes(rules, argc, argv);
        return true;
    }
    ArtnetSettings& artnet = v.m_artnet;
    if (IsSettingsElement(name, "ArtnetEnabled")) {
        const AttributeRule rules[] = {{"value", ValueKind::Flag, &artnet.m_enabled},
                                       {"ipAddr", ValueKind::Text, &artnet.m_ipAddr},
                                       {"globalOffset", ValueKind::Int, &artnet.m_globalOffset}};
        if (allValues)
            ApplyAttributes(rules, argc, argv);
        return true;
    }
    if (IsSettingsElement(name, "ArtnetTransport")) {
        const AttributeRule rules[] = {{"enabled", ValueKind::Int, &artnet.m_transportEnabled},
                                       {"channel", ValueKind::Int, &artnet.m_transportChannel}};
        if (allValues)
            ApplyAttributes(rules, argc, argv);
        return true;
    }
    if (IsSettingsElement(name, "ArtnetLayerSelection")) {
        const AttributeRule rules[] = {{"enabled", ValueKind::Int, &artnet.m_layerSelectionEnabled},
                                       {"channel", ValueKind::Int, &artnet.m_layerSelectionChannel}};
        if (allValues)
            ApplyAttributes(rules, argc, argv);
        return true;
    }
    if (IsSettingsElement(name, "FrameRateLimits")) {
        const AttributeRule rules[] = {{"minRate", ValueKind::Int, &v.m_MinFrameRate},
                                       {"maxRate", ValueKind::Int, &v.m_MaxFrameRate}};
        if (allValues)
            ApplyAttributes(rules, argc, argv);
        return true;
    }
    if (IsSettingsElement(name, "WebGui")) {
        const AttributeRule rules[] = {{"enabled", ValueKind::Flag, &v.m_WebGuiEnabled},
                                       {"port", ValueKind::Int, &v.m_WebGuiPort}};
        if (allValues)
            ApplyAttributes(rules, argc, argv);
        return true;
    }
    if (IsSettingsElement(name, "OculusSettings")) {
        const AttributeRule rules[] = {{"oculusEnabled", ValueKind::Flag, &v.m_vr.m_oculusEnabled},
                                       {"touchRequired", ValueKind::Flag, &v.m_vr.m_touchRequired},
                                       {"useEyeLevel", ValueKind::Flag, &v.m_vr.m_useEyeLevel},
                                       {"storeAppId", ValueKind::Text, &v.m_vr.m_storeAppId}};
        if (allValues)
            ApplyAttributes(rules, argc, argv);
        return true;
    }
    if (IsSettingsElement(name, "OpenVRSettings")) {
        const AttributeRule rules[] = {{"openVREnabled", ValueKind::Flag, &v.m_vr.m_openVREnabled}};
        if (allValues)
            ApplyAttributes(rules, argc, argv);
        return true;
    }
    if (IsSettingsElement(name, "NdiSettings")) {
        const AttributeRule rules[] = {{"senderEnabled", ValueKind::Flag, &v.m_NdiSenderEnabled},
                                       {"senderName", ValueKind::Text, &v.m_NdiSenderName}};
        if (allValues)
            ApplyAttributes(rules, argc, argv);
        return true;
    }
    AudioSettings& audio = v.m_audio;
    if (IsSettingsElement(name, "AudioSettings")) {
        const AttributeRule rules[] = {{"playbackDevice", ValueKind::Text, &audio.m_playbackDevice},
                                       {"captureDevice", ValueKind::Text, &audio.m_captureDevice},
                                       {"asioDevice", ValueKind::Text, &audio.m_asioDevice},
                                       {"exportedPlaybackDevice", ValueKind::Text, &audio.m_exportedPlaybackDevice},
                                       {"exportedCaptureDevice", ValueKind::Text, &audio.m_exportedCaptureDevice},
                                       {"exportedAsioDevice", ValueKind::Text, &audio.m_exportedAsioDevice},
                                       {"exportedUseAsio", ValueKind::Flag, &audio.m_exportedUseAsio}};
        if (allValues)
            ApplyAttributes(rules, argc, argv);
        return true;
    }
    auto server = [&](const char* element, TrackerServer& record, std::string* localAddr) {
        if (!IsSettingsElement(name, element))
            return false;
        if (allValues) {
            const AttributeRule rules[] = {{"enabled", ValueKind::Flag, &record.m_enabled},
                                           {"serverAddr", ValueKind::Text, &record.m_serverAddr},
                                           {"port", ValueKind::Int, &record.m_port},
                                           {localAddr ? "localAddr" : "", ValueKind::Text, localAddr}};
            // Without a local address the last rule matches no attribute name.
            for (int i = 0; i + 1 < argc; i += 2) {
                for (const AttributeRule& rule : rules) {
                    if (rule.field && IsSettingsElement(argv[i], rule.attribute)) {
                        ApplyValue(rule, argv[i + 1] ? argv[i + 1] : "");
                        break;
                    }
                }
            }
        }
        return true;
    };
    if (server("NCAMSettings", trackers.m_ncam, nullptr) || server("StypeSettings", trackers.m_stype, nullptr) ||
        server("BlacktraxSettings", trackers.m_blacktrax, nullptr) ||
        server("MotiveSettings", trackers.m_motive, &trackers.m_motiveLocalAddr))
        return true;
    if (IsSettingsElement(name, "GridGuideSettings")) {
        GridGuideSettings& grid = v.m_gridGuide;
        const AttributeRule rules[] = {{"secondsGridLines", ValueKind::Int, &grid.m_secondsGridLines},
                                       {"secondsGridSubdivs", ValueKind::Int, &grid.m_secondsGridSubdivs},
                                       {"defaultBpm", ValueKind::Int, &grid.m_defaultBpm},
                                       {"bpmSubdivs", ValueKind::Int, &grid.m_bpmSubdivs},
                                       {"valueGridlines", ValueKind::Int, &grid.m_valueGridlines},
                                       {"valueGridSubdivs", ValueKind::Int, &grid.m_valueGridSubdivs},
                                       {"timelineFps", ValueKind::Int, &grid.m_timelineFps}};
        if (allValues)
            ApplyAttributes(rules, argc, argv);
        return true;
    }

    // Indexed elements: the index attribute chooses the entry for the attributes after
    // it (entry 0 before it); values for an entry out of range are ignored.
    if (IsSettingsElement(name, "VideoInDevice")) {
        if (!allValues)
            return true;
        int32_t index = 0;
        auto& devices = v.m_videoIn.m_devices;
        for (int i = 0; i + 1 < argc; i += 2) {
            const char* value = argv[i + 1] ? argv[i + 1] : "";
            if (IsSettingsElement(argv[i], "index")) {
                index = ParseIntAttribute(value);
                continue;
            }
            if (IsSettingsElement(argv[i], "captureMethod")) {
                v.m_videoIn.m_captureMethod = ParseIntAttribute(value);
                continue;
            }
            if (index < 0 || index >= static_cast<int32_t>(devices.size()))
                continue;
            VideoInDevice& device = devices[static_cast<size_t>(index)];
            const AttributeRule rules[] = {{"name", ValueKind::Text, &device.m_name},
                                           {"width", ValueKind::Int, &device.m_width},
                                           {"height", ValueKind::Int, &device.m_height},
                                           {"fps", ValueKind::Int, &device.m_fps}};
            for (const AttributeRule& rule : rules) {
                if (IsSettingsElement(argv[i], rule.attribute)) {
                    ApplyValue(rule, value);
                    break;
                }
            }
        }
        return true;
    }
    if (IsSettingsElement(name, "UrgLidarSettings")) {
        if (!allValues)
            return true;
        int32_t sensor = 0;
        auto& sensors = trackers.m_urgLidar;
        for (int i = 0; i + 1 < argc; i += 2) {
            const char* value = argv[i + 1] ? argv[i + 1] : "";
            if (IsSettingsElement(argv[i], "sensor")) {
                sensor = ParseIntAttribute(value);
                continue;
            }
            if (sensor < 0 || sensor >= static_cast<int32_t>(sensors.size()))
                continue;
            if (IsSettingsElement(argv[i], "serverAddr"))
                sensors[static_cast<size_t>(sensor)].m_serverAddr = DecodeText(value);
            else if (IsSettingsElement(argv[i], "port"))
                sensors[static_cast<size_t>(sensor)].m_port = ParseIntAttribute(value);
        }
        return true;
    }
    if (IsSettingsElement(name, "MIDIMapDevice")) {
        if (!allValues)
            return true;
        int32_t index = 0;
        auto& map = audio.m_midiMap;
        for (int i = 0; i + 1 < argc; i += 2) {
            const char* value = argv[i + 1] ? argv[i + 1] : "";
            if (IsSettingsElement(argv[i], "index"))
                index = ParseIntAttribute(value);
            else if (IsSettingsElement(argv[i], "device") && index >= 0 && index < static_cast<int32_t>(map.size()))
                map[static_cast<size_t>(index)] = ParseIntAttribute(value);
        }
        return true;
    }
    return false;
}

// ---- reading from a parsed tree ---------------------------------------------------------------

bool Settings::Load(LoadContext* context)
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid loadContext";
        return false;
    }
    Core::XmlNode* settings = context->GetXmlNode();
    if (!settings) {
        ORV_FAIL(kModule) << "invalid xmlNode";
        return false;
    }
    bool loaded = true;
    for (uint32_t i = 0; i < settings->GetNumChildren() && loaded; ++i) {
        Core::XmlNode* child = settings->GetChild(i);
        if (!child) {
            ORV_FAIL(kModule) << "invalid childNode";
            loaded = false;
            break;
        }
        context->SetXmlNode(child);
        const std::string& name = child->GetName();
        // The tree's XML library has already decoded the entities of its attribute values.
        Core::XmlAttribute* attribute = child->GetAttributeValue("value");
        const char* value = attribute ? attribute->m_value.c_str() : nullptr;
        auto missing = [&loaded](const char* message) {
            ORV_FAIL(kModule) << message;
            loaded = false;
        };
        if (name == "Title") {
            if (value)
                m_values.m_Title = value;
            else
                missing("invalid title node");
        } else if (name == "EndBehavior" || name == "WidescreenMode" || name == "PresetResolution") {
            int32_t& field = name == "EndBehavior"      ? m_values.m_EndBehavior
                             : name == "WidescreenMode" ? m_values.m_WidescreenMode
                                                        : m_values.m_PresetResolution;
            if (value)
                field = ParseIntAttribute(value);
            else
                missing("invalid attribute");
        } else if (name == "ShowSetup" || name == "FadeLoader" || name == "LoopMusic") {
            bool& field = name == "ShowSetup"    ? m_values.m_ShowSetup
                          : name == "FadeLoader" ? m_values.m_FadeLoader
                                                 : m_values.m_LoopMusic;
            if (value)
                field = ParseIntAttribute(value) != 0;
            else
                missing("invalid attribute");
        } else if (name == "ProgRes") {
            if (value) {
                m_progRes.clear();
                for (const std::string& piece : Core::Tokenize(value, ","))
                    m_progRes.push_back(ParseIntAttribute(piece.c_str()));
            } else {
                missing("invalid attribute");
            }
        } else if (name == "PingPong") {
            if (value) {
                const std::string text = value;
                const size_t comma = text.find(',');
                m_values.m_PingPongFirst = ParseIntAttribute(text.substr(0, comma).c_str());
                if (comma != std::string::npos)
                    m_values.m_PingPongSecond = ParseIntAttribute(text.c_str() + comma + 1);
            } else {
                missing("invalid attribute");
            }
        }
    }
    context->SetXmlNode(settings);
    return loaded;
}

} // namespace Orvane::FXBase
