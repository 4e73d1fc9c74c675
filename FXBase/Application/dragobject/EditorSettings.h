#pragma once
// Editor settings held process-wide: the manipulator tool, the transform space, whether
// transform gizmos are shown and whether pointer clicks pick nodes. The player never
// changes the tool, the space or node picking; an editing host may.

#include <cstdint>

namespace Orvane::FXBase {

enum ManipulatorMode : int32_t {
    kManipulatorMove = 0,
    kManipulatorRotate = 1,
    kManipulatorScale = 2,
    kManipulatorUniformScale = 3,
};
// 2 is the node's own (inherited) axes; any other value the world axes.
constexpr int32_t kTransformSpaceLocal = 2;
constexpr int32_t kTransformSpaceWorld = 1;

int32_t GetManipulatorMode();
void SetManipulatorMode(int32_t mode);
int32_t GetTransformSpace();
void SetTransformSpace(int32_t space);
// On by default; switched off while a layer precomposition renders.
bool AreGizmosVisible();
void SetGizmosVisible(bool visible);
// Off by default: a click in the viewport does not select the node under the pointer.
bool IsNodePickingEnabled();
void SetNodePickingEnabled(bool enabled);

} // namespace Orvane::FXBase
