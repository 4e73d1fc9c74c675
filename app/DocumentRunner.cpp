#include "app/DocumentRunner.h"

namespace Orvane::FXApplication {

DocumentRunner::DocumentRunner(Application* application, int32_t id) : m_id(id), m_application(application) {}

DocumentRunner::~DocumentRunner() = default;

} // namespace Orvane::FXApplication
