#pragma once
// The process entry of the player.

#include <string>
#include <vector>

namespace Orvane::FXApplication {

class Application;

// Runs the player client over the process arguments (argv[0] is the program path) and
// answers the process exit code: -1 when start-up fails, else the main loop's code.
int RunPlayer(int argc, char** argv);

// The entry's steps on a given application: Init, OpenProject, CreateRenderDevice and
// LoadDocument, stopping with -1 at the first that fails; then the window icon goes to the
// render device's first window and Run's result is answered.
int RunApplication(Application& application, const std::vector<std::string>& args);

} // namespace Orvane::FXApplication
