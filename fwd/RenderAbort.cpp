#include "fwd/RenderAbort.h"

namespace Orvane::Fwd {

namespace {
// Main thread only, like the rendering that asks it.
RenderAbortCallback g_renderAbortCallback = nullptr;
} // namespace

void SetRenderAbortCallback(RenderAbortCallback callback) { g_renderAbortCallback = callback; }

RenderAbortCallback GetRenderAbortCallback() { return g_renderAbortCallback; }

} // namespace Orvane::Fwd
