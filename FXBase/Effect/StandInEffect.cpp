#include "FXBase/Effect/StandInEffect.h"

namespace Orvane::FXBase {

StandInEffect::StandInEffect() = default;

StandInEffect::~StandInEffect() = default;

} // namespace Orvane::FXBase
