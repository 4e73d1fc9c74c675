#include "FXBase/Application/DragObjectManager.h"

namespace Orvane::FXBase {

namespace {
int32_t g_manipulatorMode = kManipulatorMove;
int32_t g_transformSpace = kTransformSpaceWorld;
} // namespace

int32_t GetManipulatorMode() { return g_manipulatorMode; }
void SetManipulatorMode(int32_t mode) { g_manipulatorMode = mode; }
int32_t GetTransformSpace() { return g_transformSpace; }
void SetTransformSpace(int32_t space) { g_transformSpace = space; }

} // namespace Orvane::FXBase
