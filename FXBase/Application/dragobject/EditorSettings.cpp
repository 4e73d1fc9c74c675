#include "FXBase/Application/dragobject/EditorSettings.h"

namespace Orvane::FXBase {

namespace {
int32_t g_manipulatorMode = kManipulatorMove;
int32_t g_transformSpace = kTransformSpaceWorld;
bool g_gizmosVisible = true;
bool g_nodePicking = false;
} // namespace

int32_t GetManipulatorMode() { return g_manipulatorMode; }
void SetManipulatorMode(int32_t mode) { g_manipulatorMode = mode; }
int32_t GetTransformSpace() { return g_transformSpace; }
void SetTransformSpace(int32_t space) { g_transformSpace = space; }
bool AreGizmosVisible() { return g_gizmosVisible; }
void SetGizmosVisible(bool visible) { g_gizmosVisible = visible; }
bool IsNodePickingEnabled() { return g_nodePicking; }
void SetNodePickingEnabled(bool enabled) { g_nodePicking = enabled; }

} // namespace Orvane::FXBase
