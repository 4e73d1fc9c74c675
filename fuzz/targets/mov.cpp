// QuickTime and MP4 box trees, read as the movie importer probes a clip: the first video
// track's codec, frame size, rate and length.
#include "fuzz/FuzzTarget.h"

#include "video/MovFile.h"

namespace MovFuzz {

volatile float g_sink = 0.0f;

} // namespace MovFuzz

ORVANE_FUZZ_TARGET(mov)
{
    const Orvane::Fuzz::MemoryFileScope file(data, size);
    Orvane::MovFile movie;
    if (!movie.Open("\\media\\fuzz.mov"))
        return false;
    MovFuzz::g_sink = MovFuzz::g_sink + movie.GetTrackFrameRate() + static_cast<float>(movie.GetWidth()) +
                      static_cast<float>(movie.GetHeight()) + static_cast<float>(movie.GetVideoLength()) +
                      static_cast<float>(movie.GetCodecName().size());
    return true;
}
