#include "Core/System/StartupValues.h"

#include "Core/System/DynamicArray.h"
#include "Core/System/Timer.h"
#include "platform/window/Display.h"

#include <cstdio>
#include <cstring>

namespace Orvane::Core {

// Defined in this order: they are set up in it and destroyed in the reverse order.

const char* const g_resolutionPresets[kResolutionPresetCount] = {
    "<Desktop>", "640x480",   "800x600",   "1024x768",  "1280x720",  "1280x800",  "1280x1024",
    "1400x1050", "1440x900",  "1600x1200", "1680x1050", "1920x1080", "1920x1200", "1024x384",
    "2048x768",  "2560x720",  "1280x360",  "2560x1024", "1280x512",  "1080x1920", "720x1280",
};
const char* const g_desktopResolution = g_resolutionPresets[0];

const char* const g_aspectRatioNames[kAspectRatioNameCount] = {"4:3", "16:9", "16:10", "5:4", "2x4:3"};

Timer g_loadingScreenTimer;

namespace {
// Owns the heap-allocated document list for the life of the process.
struct DocumentListHolder {
    DocumentListHolder() { g_documentList = new DynamicArray<FXBase::Document*>(); }
    ~DocumentListHolder()
    {
        delete g_documentList;
        g_documentList = nullptr;
    }
};
} // namespace

DynamicArray<FXBase::Document*>* g_documentList = nullptr;
static DocumentListHolder s_documentListHolder;

const char* const g_invalidName = "invalid";

bool ResolutionFromPreset(const char* text, const Platform::Rect& displayArea, int32_t* width, int32_t* height)
{
    if (!text || !width || !height)
        return false;
    if (std::strcmp(text, g_desktopResolution) == 0) {
        Platform::DisplayInfo info;
        const int32_t display = Platform::DisplayFromRect(displayArea);
        if (display < 0 || !Platform::GetDisplayInfo(display, &info))
            return false;
        *width = info.monitor.Width();
        *height = info.monitor.Height();
        return true;
    }
    int w = 0;
    int h = 0;
    if (std::sscanf(text, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)
        return false;
    *width = w;
    *height = h;
    return true;
}

} // namespace Orvane::Core
