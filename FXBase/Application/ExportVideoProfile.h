#pragma once
// The settings of one video export: frame size, output kind and codec, frame rate, time
// range (in ticks of the document time base), audio, motion blur, anti-aliasing,
// pre-roll, ray-tracing passes and upscaling. Every render queue job carries one; the
// project settings and the video exporter node keep one each.
//
// In the project file the profile is one ExportVideoProfile line with two leading tabs,
// wherever it stands.

#include <cstdint>
#include <string>

namespace Orvane::Core {
class XmlNode;
}

namespace Orvane::FXBase {

class SaveContext;

class ExportVideoProfile {
public:
    ExportVideoProfile() = default;
    virtual ~ExportVideoProfile() = default;
    ExportVideoProfile(const ExportVideoProfile&) = default;
    ExportVideoProfile& operator=(const ExportVideoProfile&) = default;

    // Every field back to its default except the name.
    void Reset();
    // Copies every field of the other profile, the name and the unsaved fields included.
    void CopyFrom(const ExportVideoProfile& profile) { *this = profile; }

    // Writes the ExportVideoProfile line; the cameraNodeGUID attribute only when a camera
    // is named. Texts carry "&quot;" for each double quote. False (reported) without a
    // context or stream.
    bool Save(SaveContext* context) const;
    // Reads the attributes of a parsed element (its first child when it has children):
    // name, the times as written, no maxFrames; absent attributes leave their fields.
    // Always true.
    bool LoadFromXml(Core::XmlNode* node);

    // Applies one attribute of an ExportVideoProfile element as the streaming project
    // reader takes it (the name is not read there). Times are converted from the file's
    // time base to the document's; false when the converted time does not fit 32 bits
    // (the field is then left unchanged). Unknown attributes are ignored.
    bool ReadStreamAttribute(const char* name, const char* value, int32_t fileTimeBase, int32_t documentTimeBase);

    // The display name of an export type code; "Unknown" for codes without one.
    static const char* GetExportTypeName(int32_t exportType);

    std::string m_name;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_exportType = 0;
    // Four-character code, first character in the most significant byte.
    int32_t m_codec = 0;
    int32_t m_quality = 900;
    double m_fps = 30.0;
    int32_t m_startTime = 0;
    int32_t m_endTime = 0;
    bool m_alphaEnabled = false;
    bool m_audioEnabled = false;
    int32_t m_audioOffset = 0;
    double m_motionBlurAmount = 0.0;
    int32_t m_motionBlurFrames = 0;
    int32_t m_aaFrames = 0;
    int32_t m_simulationRateScale = 1;
    int32_t m_maxFrames = 16777216;
    bool m_allowLooping = false;
    std::string m_cameraNodeGUID;
    bool m_prerollEnabled = false;
    int32_t m_prerollDuration = 0;
    int32_t m_raytracePasses = 1;
    int32_t m_upscaleMode = 0;
    int32_t m_aiUpscale = 1;
    int32_t m_useViewportRenderer = 0;
    int32_t m_tileGBuffers = 0;

    // Copied with the profile, neither saved nor loaded.
    std::string m_extraText1;
    std::string m_extraText2;
    int32_t m_extraValue = 0;
};

} // namespace Orvane::FXBase
