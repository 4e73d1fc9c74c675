#pragma once
// The records of a resource's moving pictures: what GetMediaInfo fills (frame size, rate,
// time range and frame count, in the form of a video export profile so that an export or a
// transcoding job can start from it) and what DrawFrame is asked to draw.

#include "FXBase/Application/ExportVideoProfile.h"

#include <cstdint>

namespace Orvane::FXBase {

struct MediaInfo : public ExportVideoProfile {
};

struct FrameRequest {
    // The frame of the video to draw, counted from 0.
    uint32_t frame = 0;
};

} // namespace Orvane::FXBase
