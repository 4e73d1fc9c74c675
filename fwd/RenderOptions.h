#pragma once
// The renderer's global settings that the layer roots copy from the current document's
// render options every frame: the ray budget and the ray-tracing quality (kept by the
// brick map, which reads them), a third limit and the host's render hook (kept here for
// the parts of the renderer that take them; the player sets no hook).

#include <cstdint>

namespace Orvane::Fwd {

struct RenderOptions {
    using Hook = void (*)();

    // The three option values in document order (ray budget, quality, limit; negative
    // values count as 0) and the hook.
    static void Apply(const int32_t values[3], Hook hook);

    static int32_t s_limit;
    static Hook s_hook;
};

} // namespace Orvane::Fwd
