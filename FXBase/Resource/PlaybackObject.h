#pragma once
// What nodes use of the video-like resources: a playback object that is advanced to a
// frame and then hands out its current texture. A resource that carries one answers it
// through PlaybackSource; the rest of a player's interface lives with those resources.

namespace Orvane::Core {
class BaseTexture;
}

namespace Orvane::FXBase {

class PlaybackObject {
public:
    virtual ~PlaybackObject() = default;

    // Moves to the frame (a float frame number at the frame rate); `timeStep` is the
    // frame's time step in seconds and `wait` asks for the frame before returning.
    virtual void AdvanceToFrame(float frame, float frameRate, double timeStep, bool wait) = 0;
    // The texture of the current frame; null while there is none.
    virtual Core::BaseTexture* GetCurrentTexture() const = 0;
};

// Mixed into the resources whose data is a playback object.
class PlaybackSource {
public:
    virtual ~PlaybackSource() = default;
    // Null while the resource is not loaded.
    virtual PlaybackObject* GetPlaybackObject() const = 0;
};

} // namespace Orvane::FXBase
