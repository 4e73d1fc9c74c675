#pragma once
// The shared compute effect of instance frustum culling, "CloneCullingShader", with its
// technique "CullClonesSingleFrustum". Every render manager holds one reference: the first
// acquisition makes it from its built-in source, the last release destroys it. Render
// thread only.

namespace Orvane::Fwd {

class BaseShader;

// The shared effect with one more reference, made on first use; null when it cannot be
// made (the next acquisition tries again).
BaseShader* AcquireCloneCullingShader();
// Gives back a reference from the acquisition and nulls `effect`; the last release clears
// the shared pointer.
void ReleaseCloneCullingShader(BaseShader*& effect);
// The shared effect, or null while no one holds it.
BaseShader* GetCloneCullingShader();

} // namespace Orvane::Fwd
