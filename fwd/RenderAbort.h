#pragma once
// The process-wide render-abort callback. Long tiled renders ask it after each tile; an
// answer of false ends the frame's pass execution. The framework installs it from the
// application before each render; null (the default) means never abort.

namespace Orvane::Fwd {

using RenderAbortCallback = bool (*)();

void SetRenderAbortCallback(RenderAbortCallback callback);
RenderAbortCallback GetRenderAbortCallback();

} // namespace Orvane::Fwd
