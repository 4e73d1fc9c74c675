// Colour lookup tables read as "cube" files.
#include "fuzz/LutTarget.h"

ORVANE_FUZZ_TARGET(lut_cube)
{
    return Orvane::Fuzz::ReadLutFile(data, size, "\\media\\fuzz.cube");
}
