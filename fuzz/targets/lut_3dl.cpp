// Colour lookup tables read as "3dl" files.
#include "fuzz/LutTarget.h"

ORVANE_FUZZ_TARGET(lut_3dl)
{
    return Orvane::Fuzz::ReadLutFile(data, size, "\\media\\fuzz.3dl");
}
