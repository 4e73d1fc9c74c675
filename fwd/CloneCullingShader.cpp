#include "fwd/CloneCullingShader.h"

#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"

namespace Orvane::Fwd {

namespace {

SharedBuiltInEffect<BaseShader> g_cloneCulling("CloneCullingShader");

} // namespace

BaseShader* AcquireCloneCullingShader() { return g_cloneCulling.Acquire(); }

void ReleaseCloneCullingShader(BaseShader*& effect) { g_cloneCulling.Release(effect); }

BaseShader* GetCloneCullingShader() { return g_cloneCulling.Get(); }

} // namespace Orvane::Fwd
