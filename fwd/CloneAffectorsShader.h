#pragma once
// The shared compute effect of the cloner effectors, "CloneAffectorsShader": fifteen
// techniques that change a clone-instance buffer in place. It is compiled at run time from
// its built-in source on the first acquisition and shared by all holders; the last release
// destroys it. Render thread only.
#include <cstdint>

namespace Orvane::Fwd {

class BaseShader;

// Per-clone spring state of the spring techniques (the effect's SpringExtentData).
struct SpringExtentData {
    float m_pos[3];
    float m_rot[3];
    float m_scale[3];
    float m_posTime;
    float m_rotTime;
    float m_scaleTime;
};
static_assert(sizeof(SpringExtentData) == 48);

// Sets `effect` to the shared effect with one more reference, making it on first use. A
// source that does not preprocess or compile leaves an effect without techniques (stored
// and returned all the same: its users find no technique and dispatch nothing).
void AcquireCloneAffectorsShader(BaseShader*& effect);
// Gives back a reference from the acquisition and nulls `effect`; the last release clears
// the shared pointer.
void ReleaseCloneAffectorsShader(BaseShader*& effect);
// The shared effect, or null while no one holds it.
BaseShader* GetCloneAffectorsShader();

} // namespace Orvane::Fwd
