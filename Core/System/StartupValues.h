#pragma once
// Process-wide values that exist before the application's entry point: the output
// resolutions and aspect ratios offered by the setup dialog, the loading-screen timer, the
// list of open documents and the default name text. They live from process start to exit
// and are never set up again.
#include "platform/window/WindowTypes.h"

#include <cstdint>

namespace Orvane::FXBase {
class Document;
}

namespace Orvane::Core {

class Timer;
template <typename T>
class DynamicArray;

// "<Desktop>" first, then "640x480" ... "720x1280"; the setup dialog selects
// kDefaultResolutionPreset ("1920x1080") at first.
constexpr int32_t kResolutionPresetCount = 21;
constexpr int32_t kDefaultResolutionPreset = 11;
extern const char* const g_resolutionPresets[kResolutionPresetCount];
// The preset that stands for the size of the display.
extern const char* const g_desktopResolution;

// "4:3", "16:9", "16:10", "5:4", "2x4:3".
constexpr int32_t kAspectRatioNameCount = 5;
extern const char* const g_aspectRatioNames[kAspectRatioNameCount];

// Not running; the loading screen restarts and ticks it around each drawing step.
extern Timer g_loadingScreenTimer;

// Every document appends itself when constructed. Made empty on the heap before the entry
// point, released at exit.
extern DynamicArray<FXBase::Document*>* g_documentList;

// The name node instances report when they have none.
extern const char* const g_invalidName;

// Width and height of a resolution text: "<Desktop>" gives the size of the display that
// holds the centre of the display area; every other text is read as "%dx%d". False (and
// nothing written) when the text is no resolution or no display is found.
bool ResolutionFromPreset(const char* text, const Platform::Rect& displayArea, int32_t* width, int32_t* height);

} // namespace Orvane::Core
