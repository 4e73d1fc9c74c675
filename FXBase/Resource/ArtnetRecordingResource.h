#pragma once
// An Art-Net recording resource: a recorded DMX stream (".artnet") loaded into a
// Core::ArtnetRecording, which the "Artnet Recording Playback" node replays. The resource
// exists with or without its recording: a file that cannot be read leaves it without one.
//
// The recording and its reader belong to the live-devices layer, which sits above this
// library; that layer hands its functions over with SetRecordingFunctions at start-up.
// Until it has, no recording loads (the resource stays without one).

#include "FXBase/Resource/Resource.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {
class ArtnetRecording;
}

namespace Orvane::FXBase {

class ArtnetRecordingResource : public Resource {
public:
    static constexpr const char* kTypeId = "A3F73168-E065-4D06-8B50-8EE490ABF786";
    static constexpr const char* kPlaybackNodeClassId = "F0B328B5-97C7-443C-8815-1B6FBDD5C35A";

    // How the resource makes, reads, measures and deletes a recording.
    struct RecordingFunctions {
        Core::ArtnetRecording* (*m_create)() = nullptr;
        // False when the file cannot be opened.
        bool (*m_load)(Core::ArtnetRecording* recording, const std::string& path) = nullptr;
        uint32_t (*m_getNumFrames)(const Core::ArtnetRecording* recording) = nullptr;
        void (*m_destroy)(Core::ArtnetRecording* recording) = nullptr;
    };
    // Process-wide; functions left null disable loading.
    static void SetRecordingFunctions(const RecordingFunctions& functions);
    static const RecordingFunctions& GetRecordingFunctions();

    explicit ArtnetRecordingResource(ResourceImporter* importer) : Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The file name without its drive, then " : <n> frames" while a recording is held.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "ArtnetRecording"; }
    std::string GetNodeClassId() const override { return kPlaybackNodeClassId; }
    // On an "Artnet Recording Playback" node (not an instance): its "Attributes" /
    // "Artnet Recording File" property takes the resource's id, and the node is told.
    void ApplyToNode(Node* node) override;
    int32_t GetResourceKind() const override { return kResourceKindData; }

    // Replaces the recording by the file's. On success the file name becomes the path;
    // on failure the resource holds no recording. False when the file cannot be opened
    // (or no reader was handed over).
    bool Load(const std::string& path);

    Core::ArtnetRecording* GetRecording() const { return m_recording; }
    const std::string& GetFileName() const { return m_fileName; }

protected:
    // Deletes the recording.
    ~ArtnetRecordingResource() override;

private:
    void FreeRecording();

    Core::ArtnetRecording* m_recording = nullptr;
    std::string m_fileName;
};

// The recording nodes replay, or null.
inline Core::ArtnetRecording* GetResourceData(const ArtnetRecordingResource* resource)
{
    return resource ? resource->GetRecording() : nullptr;
}

} // namespace Orvane::FXBase
