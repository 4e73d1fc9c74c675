#include "app/Client.h"

#include "Core/System/Log.h"
#include "app/SetupDialog.h"
#include "platform/window/MessageBox.h"

namespace Orvane::Ryllic {

namespace {
constexpr const char* kModule = "Setup";
}

Client::Client() : Application(0)
{
    m_loaderEnabled = true;
}

Client::~Client() = default;

int32_t Client::ShowSetupDialog(FXApplication::LaunchSettings& settings)
{
    // Nothing may wait for an operator who has no display to answer on.
    if (Platform::IsHeadless()) {
        ORV_LOG(0, kModule) << "setup dialog not shown: no display";
        return FXApplication::kSetupResultNotShown;
    }
    FXApplication::SetupDialog dialog;
    return FXApplication::RunSetupDialog(dialog, settings);
}

int32_t Client::ShowError()
{
    return Platform::MessageBox(nullptr, "This demo requires pixelshader 2.0", "Orvane-Ryllic", Platform::MB_ICONERROR);
}

} // namespace Orvane::Ryllic
