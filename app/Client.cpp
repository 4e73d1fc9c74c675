#include "app/Client.h"

#include "platform/window/MessageBox.h"

namespace Orvane::Ryllic {

Client::Client() : Application(0)
{
    m_loaderEnabled = true;
}

Client::~Client() = default;

// The dialog edits nothing here: start-up goes on with the launch settings as they are.
int32_t Client::ShowSetupDialog(FXApplication::LaunchSettings&)
{
    return Platform::IDOK;
}

int32_t Client::ShowError()
{
    return Platform::MessageBox(nullptr, "This demo requires pixelshader 2.0", "Orvane-Ryllic", Platform::MB_ICONERROR);
}

} // namespace Orvane::Ryllic
