#pragma once
// The Play Sound node type as the scene's sound pass sees it: a node whose sound object,
// when it has one, plays through an output stream. The node's playback itself belongs to
// the audio subsystem; this base has no sound object.

#include "FXBase/Effect/Effect.h"

namespace Orvane::FXBase {

class AudioStream;

// A loaded sound that plays through an output stream.
class SoundObject {
public:
    virtual ~SoundObject() = default;
    // The stream it plays through; null when it has none.
    virtual AudioStream* GetOutputStream() const { return nullptr; }
};

class PlayAudio : public Effect {
public:
    // The class id the sound pass recognises (letter case counts).
    static constexpr const char* kClassId = "8B4DFFEE-2744-4b60-B682-2B03CD3CCE4E";

    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }
    // The sound the node plays; null in this base.
    virtual SoundObject* GetSoundObject() const { return nullptr; }

protected:
    ~PlayAudio() override = default;
};

} // namespace Orvane::FXBase
