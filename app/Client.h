#pragma once
// The player client: the application object of the player executable.

#include "app/Application.h"

namespace Orvane::Ryllic {

class Client : public FXApplication::Application {
public:
    // Runners are made with flag 0; the loading screen is on.
    Client();
    ~Client() override;

    // The setup dialog; without a display it is not shown (one log line says so).
    int32_t ShowSetupDialog(FXApplication::LaunchSettings& settings) override;
    // An error box without owner: "This demo requires pixelshader 2.0".
    int32_t ShowError() override;
    // The launch settings' show-mouse-cursor choice ("+showmousecursor").
    bool IsCursorVisible() const override { return m_launchSettings.m_showMouseCursor; }
};

} // namespace Orvane::Ryllic
