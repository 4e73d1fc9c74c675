// The effect parser (techniques, passes, state blocks, annotations) over effect text.
#include "fuzz/FuzzTarget.h"

#include "platform/fx/EffectParser.h"

#include <string>
#include <string_view>

ORVANE_FUZZ_TARGET(effect)
{
    Orvane::Fx::Detail::ParsedEffect effect;
    std::string errors;
    return Orvane::Fx::Detail::ParseEffect("fuzz.fx",
                                           std::string_view(reinterpret_cast<const char*>(data), size), effect,
                                           errors);
}
