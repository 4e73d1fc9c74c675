#include "FXBase/Application/ExportVideoProfile.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/StringUtils.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/Time.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\ExportVideoProfile";

bool IsProfileAttribute(const char* name, const char* attribute)
{
    return Core::StrICmp(name, attribute) == 0;
}

double ParseDouble(const char* text)
{
    return text ? std::strtod(text, nullptr) : 0.0;
}

// A stored time in ticks of the file's base as ticks of the document's base: exact
// product, division truncated toward zero. False when the bases are unusable or the
// result leaves 32 bits.
bool ConvertTime(int64_t stored, int32_t fileTimeBase, int32_t documentTimeBase, int32_t& converted)
{
    if (fileTimeBase <= 0 || documentTimeBase <= 0)
        return false;
    // The product is taken without overflow for any stored 64-bit time.
    bool clamped = false;
    const int32_t ticks = ConvertTimeBase(stored, fileTimeBase, documentTimeBase, clamped);
    if (clamped)
        return false;
    converted = ticks;
    return true;
}

} // namespace

void ExportVideoProfile::Reset()
{
    ExportVideoProfile fresh;
    fresh.m_name = std::move(m_name);
    *this = std::move(fresh);
}

const char* ExportVideoProfile::GetExportTypeName(int32_t exportType)
{
    switch (exportType) {
    case 0:
        return "Quicktime GPU (.mov)";
    case 1:
        return "Quicktime for Windows (.mov)";
    case 2:
        return "Windows Media (.avi)";
    case 3:
        return "Image Frame Sequence (.png, .jpg, .tga, .exr)";
    case 4:
        return "Animated Gif (.gif)";
    case 5:
        return "Windows Media 2.0 (.avi)";
    case 6:
        return "MP4 (.mp4)";
    default:
        return "Unknown";
    }
}

bool ExportVideoProfile::Save(SaveContext* context) const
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
    stream->Printf("\t\t<ExportVideoProfile name=\"%s\" width=\"%d\" height=\"%d\" maxFrames=\"%d\" fps=\"%f\" "
                   "exportType=\"%d\" codec=\"%d\" quality=\"%d\" startTime=\"%d\" endTime=\"%d\" "
                   "alphaEnabled=\"%d\" audioEnabled=\"%d\" audioOffset=\"%d\" motionBlurFrames=\"%d\" "
                   "simulationRateScale=\"%d\" aaFrames=\"%d\" motionBlurAmount=\"%f\" allowLooping=\"%d\" ",
                   EscapeQuotes(m_name).c_str(), m_width, m_height, m_maxFrames, m_fps, m_exportType, m_codec,
                   m_quality, m_startTime, m_endTime, m_alphaEnabled ? 1 : 0, m_audioEnabled ? 1 : 0,
                   m_audioOffset, m_motionBlurFrames, m_simulationRateScale, m_aaFrames, m_motionBlurAmount,
                   m_allowLooping ? 1 : 0);
    if (!m_cameraNodeGUID.empty())
        stream->Printf("cameraNodeGUID=\"%s\" ", EscapeQuotes(m_cameraNodeGUID).c_str());
    stream->Printf("prerollEnabled=\"%d\" prerollDuration=\"%d\" raytracePasses=\"%d\" upscaleMode=\"%d\" "
                   "aiUpscale=\"%d\" useViewportRenderer=\"%d\" tileGBuffers=\"%d\" />\n",
                   m_prerollEnabled ? 1 : 0, m_prerollDuration, m_raytracePasses, m_upscaleMode, m_aiUpscale,
                   m_useViewportRenderer, m_tileGBuffers);
    return true;
}

bool ExportVideoProfile::ReadStreamAttribute(const char* name, const char* value, int32_t fileTimeBase,
                                             int32_t documentTimeBase)
{
    if (!name)
        return true;
    if (!value)
        value = "";
    struct IntField {
        const char* name;
        int32_t ExportVideoProfile::*field;
    };
    static constexpr IntField kIntFields[] = {
        {"width", &ExportVideoProfile::m_width},
        {"height", &ExportVideoProfile::m_height},
        {"maxFrames", &ExportVideoProfile::m_maxFrames},
        {"exportType", &ExportVideoProfile::m_exportType},
        {"codec", &ExportVideoProfile::m_codec},
        {"quality", &ExportVideoProfile::m_quality},
        {"audioOffset", &ExportVideoProfile::m_audioOffset},
        {"motionBlurFrames", &ExportVideoProfile::m_motionBlurFrames},
        {"simulationRateScale", &ExportVideoProfile::m_simulationRateScale},
        {"aaFrames", &ExportVideoProfile::m_aaFrames},
        {"raytracePasses", &ExportVideoProfile::m_raytracePasses},
        {"upscaleMode", &ExportVideoProfile::m_upscaleMode},
        {"aiUpscale", &ExportVideoProfile::m_aiUpscale},
        {"useViewportRenderer", &ExportVideoProfile::m_useViewportRenderer},
        {"tileGBuffers", &ExportVideoProfile::m_tileGBuffers},
        {"prerollDuration", &ExportVideoProfile::m_prerollDuration},
    };
    for (const IntField& entry : kIntFields) {
        if (IsProfileAttribute(name, entry.name)) {
            this->*entry.field = ParseIntAttribute(value);
            return true;
        }
    }
    struct FlagField {
        const char* name;
        bool ExportVideoProfile::*field;
    };
    static constexpr FlagField kFlagFields[] = {
        {"alphaEnabled", &ExportVideoProfile::m_alphaEnabled},
        {"audioEnabled", &ExportVideoProfile::m_audioEnabled},
        {"allowLooping", &ExportVideoProfile::m_allowLooping},
        {"prerollEnabled", &ExportVideoProfile::m_prerollEnabled},
    };
    for (const FlagField& entry : kFlagFields) {
        if (IsProfileAttribute(name, entry.name)) {
            this->*entry.field = ParseIntAttribute(value) != 0;
            return true;
        }
    }
    if (IsProfileAttribute(name, "fps"))
        m_fps = ParseDouble(value);
    else if (IsProfileAttribute(name, "motionBlurAmount"))
        m_motionBlurAmount = ParseDouble(value);
    else if (IsProfileAttribute(name, "cameraNodeGUID"))
        m_cameraNodeGUID = UnescapeQuotes(value);
    else if (IsProfileAttribute(name, "startTime"))
        return ConvertTime(ParseInt64Attribute(value), fileTimeBase, documentTimeBase, m_startTime);
    else if (IsProfileAttribute(name, "endTime"))
        return ConvertTime(ParseInt64Attribute(value), fileTimeBase, documentTimeBase, m_endTime);
    return true;
}

bool ExportVideoProfile::LoadFromXml(Core::XmlNode* node)
{
    if (!node)
        return true;
    if (node->GetNumChildren() > 0 && node->GetChild(0))
        node = node->GetChild(0);
    auto text = [node](const char* name) -> const char* {
        Core::XmlAttribute* attribute = node->GetAttributeValue(name);
        return attribute ? attribute->m_value.c_str() : nullptr;
    };
    auto readInt = [&text](const char* name, int32_t& field) {
        if (const char* value = text(name))
            field = ParseIntAttribute(value);
    };
    auto readFlag = [&text](const char* name, bool& field) {
        if (const char* value = text(name))
            field = ParseIntAttribute(value) != 0;
    };
    auto readDouble = [&text](const char* name, double& field) {
        if (const char* value = text(name))
            field = ParseDouble(value);
    };
    if (const char* value = text("name"))
        m_name = UnescapeQuotes(value);
    readInt("width", m_width);
    readInt("height", m_height);
    readDouble("fps", m_fps);
    readInt("exportType", m_exportType);
    readInt("codec", m_codec);
    readInt("quality", m_quality);
    readInt("startTime", m_startTime);
    readInt("endTime", m_endTime);
    readFlag("alphaEnabled", m_alphaEnabled);
    readFlag("audioEnabled", m_audioEnabled);
    readInt("audioOffset", m_audioOffset);
    readInt("motionBlurFrames", m_motionBlurFrames);
    readInt("simulationRateScale", m_simulationRateScale);
    readInt("aaFrames", m_aaFrames);
    readDouble("motionBlurAmount", m_motionBlurAmount);
    readFlag("allowLooping", m_allowLooping);
    if (const char* value = text("cameraNodeGUID"))
        m_cameraNodeGUID = UnescapeQuotes(value);
    readFlag("prerollEnabled", m_prerollEnabled);
    readInt("prerollDuration", m_prerollDuration);
    readInt("raytracePasses", m_raytracePasses);
    readInt("upscaleMode", m_upscaleMode);
    readInt("aiUpscale", m_aiUpscale);
    readInt("useViewportRenderer", m_useViewportRenderer);
    readInt("tileGBuffers", m_tileGBuffers);
    m_useViewportRenderer = m_useViewportRenderer != 0 ? 1 : 0;
    m_tileGBuffers = m_tileGBuffers != 0 ? 1 : 0;
    m_raytracePasses = std::max(m_raytracePasses, 1);
    m_upscaleMode = std::max(m_upscaleMode, 1);
    m_aiUpscale = std::max(m_aiUpscale, 1);
    return true;
}

} // namespace Orvane::FXBase
