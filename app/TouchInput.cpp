#include "app/TouchInput.h"

namespace Orvane::FXApplication {

TouchInput::TouchInput() : m_timer(true) {}

TouchInput::~TouchInput() = default;

} // namespace Orvane::FXApplication
