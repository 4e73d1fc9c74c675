#pragma once
// The player's own executable file. Without "+document" the project archive is the
// executable itself, and files beside the executable (such as a saved script) are looked
// for in its folder. Tests replace the function to place the "executable" where they like.

#include <string>

namespace Orvane::FXApplication {

using OwnPathFunction = std::string (*)();

// The executable's path in the system's form ("\usr\bin\player"); empty when unknown.
std::string GetOwnPath();

// Replaces the function behind GetOwnPath (null: the running executable, read through
// /proc/self/exe); answers the function it replaces.
OwnPathFunction SetOwnPathFunction(OwnPathFunction function);

} // namespace Orvane::FXApplication
