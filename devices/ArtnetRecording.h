#pragma once
// A recorded Art-Net (DMX) stream loaded from a ".artnet" file: one frame entry per record,
// each with its time and, per universe, the 512 channel bytes current at that frame.
//
// The file, little-endian: a 32-bit universe count n (0 to 64), then records to the end of
// the file, each an 8-byte time in seconds (IEEE double), n flag bytes (non-zero: that
// universe's data follows) and 512 bytes for each flagged universe in universe order.
// Every pointer of a frame points into the file's bytes, which the recording owns.
#include "Core/System/DynamicArray.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {

struct ArtnetRecordingFrame {
    static constexpr uint32_t kMaxUniverses = 64;

    double m_time;
    // The record's flag bytes, one per universe of the recording.
    const uint8_t* m_mask;
    // The byte after the flags: the first universe data of the record.
    const uint8_t* m_firstData;
    // The most recent 512 bytes of each universe at or before this frame; null while a
    // universe has not appeared yet.
    const uint8_t* m_universes[kMaxUniverses];
};

class ArtnetRecording {
public:
    static constexpr uint32_t kMaxUniverses = ArtnetRecordingFrame::kMaxUniverses;
    static constexpr uint32_t kChannelsPerUniverse = 512;

    ArtnetRecording() = default;
    ~ArtnetRecording();
    ArtnetRecording(const ArtnetRecording&) = delete;
    ArtnetRecording& operator=(const ArtnetRecording&) = delete;

    // Reads the whole file (through Core::FileStream: search paths and the mounted project
    // archive) and indexes its records, replacing what the recording held. False only when
    // the file cannot be opened or read. A universe count outside 0..64 gives no frames
    // (reported); a record that does not fit in the rest of the file ends the recording;
    // a file shorter than 4 bytes gives no frames.
    bool Load(const std::string& path);
    // Deletes the file's bytes and the frame index.
    void Free();

    // The recording as plain functions, for the layers below this one that hold
    // recordings without knowing the class (the Art-Net recording resource is handed
    // these at start-up).
    static ArtnetRecording* CreateRecording() { return new ArtnetRecording(); }
    static bool LoadRecording(ArtnetRecording* recording, const std::string& path) { return recording->Load(path); }
    static uint32_t CountFrames(const ArtnetRecording* recording) { return recording->GetNumFrames(); }
    static void DestroyRecording(ArtnetRecording* recording) { delete recording; }

    uint32_t GetNumUniverses() const { return m_numUniverses; }
    uint32_t GetNumFrames() const { return m_frames.GetCount(); }
    // Null past the last frame.
    const ArtnetRecordingFrame* GetFrame(uint32_t index) const;
    // The frame of the highest index whose time is not after the given time; frame 0 when
    // none is (null without frames).
    const ArtnetRecordingFrame* FindFrame(double time) const;

private:
    void IndexRecords(uint64_t size);

    uint32_t m_numUniverses = 0;
    DynamicArray<ArtnetRecordingFrame> m_frames;
    uint8_t* m_fileData = nullptr;
};

} // namespace Orvane::Core
