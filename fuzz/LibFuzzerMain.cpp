// libFuzzer entry of a single-target executable: the one target linked in gets every input.
#include "fuzz/FuzzTarget.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Orvane::Fuzz::InstallLogCounter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (Orvane::Fuzz::GetTargetCount() == 1)
        Orvane::Fuzz::GetTarget(0).run(data, size);
    return 0;
}
