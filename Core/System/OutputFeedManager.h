#pragma once
// How the rendered frame is spread over physical outputs: the output displays and the feed
// regions (rectangles of the frame copied to rectangles of a display). The render device's
// feed presentation reads both lists; the document's feed manager derives from this class
// and rebuilds its properties after every change.
#include "Core/System/DynamicArray.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {

// One output window's area. Left and top stay 0, so right and bottom are its size in pixels,
// the size feed regions are scaled against (the project file's width and height). A
// display's number is its position in the manager's list; the id is only read from and
// written to the project file.
struct OutputDisplay {
    int32_t m_id = 0;
    std::string m_name = "<Unnamed>";
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 640;
    int32_t m_bottom = 480;
};

struct OutputFeedRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 640.0f;
    float bottom = 480.0f;
};

// A rectangle of the frame (pixels of the frame, from its top-left corner) drawn into a
// rectangle of a display (pixels of that display, from its top-left corner); display -1
// means none. The project file stores the target as the feed's id.
struct OutputFeed {
    int32_t m_targetDisplay = 0;
    OutputFeedRect m_sourceRect;
    OutputFeedRect m_destRect;
};

class OutputFeedManager {
public:
    OutputFeedManager() = default;
    // Deletes every record still listed.
    virtual ~OutputFeedManager();
    OutputFeedManager(const OutputFeedManager&) = delete;
    OutputFeedManager& operator=(const OutputFeedManager&) = delete;

    // Appends; the list takes ownership.
    virtual void AddDisplay(OutputDisplay* display);
    // Takes the last entry equal to the pointer out of the list, keeping the order of the
    // others; the record is not deleted (the caller owns it again). Absent pointers change
    // nothing.
    virtual void RemoveDisplay(OutputDisplay* display);
    virtual void AddFeedRegion(OutputFeed* feed);
    virtual void RemoveFeedRegion(OutputFeed* feed);

    const DynamicArray<OutputDisplay*>& GetDisplays() const { return m_displays; }
    const DynamicArray<OutputFeed*>& GetFeedRegions() const { return m_feedRegions; }

protected:
    DynamicArray<OutputDisplay*> m_displays;
    DynamicArray<OutputFeed*> m_feedRegions;
};

} // namespace Orvane::Core
