// The effect parser (techniques, passes, state blocks, annotations) over effect text. The
// parser answers its errors as text, which the effect loader logs; so does the target.
#include "fuzz/FuzzTarget.h"

#include "Core/System/Log.h"
#include "platform/fx/EffectParser.h"

#include <string>
#include <string_view>

ORVANE_FUZZ_TARGET(effect)
{
    Orvane::Fx::Detail::ParsedEffect effect;
    std::string errors;
    const bool parsed = Orvane::Fx::Detail::ParseEffect(
        "fuzz.fx", std::string_view(reinterpret_cast<const char*>(data), size), effect, errors);
    if (!parsed && !errors.empty())
        ORV_LOG(1, "Fuzz") << errors;
    return parsed;
}
