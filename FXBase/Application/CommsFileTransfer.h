#pragma once
// Where network-edit transfers land: files received from a peer are written into one
// temporary folder of the user's local application data, under their file name alone, and
// resources received are loaded with that data folder as a search path.

#include <string>

namespace Orvane::FXBase {

// The user's local application-data folder ($XDG_DATA_HOME, else ~/.local/share) as a
// system path without a trailing backslash.
std::string GetLocalAppDataFolder();
// "<local application data>\Vantrel\NetworkEditTemporaryFiles\".
std::string GetNetworkEditTemporaryFolder();
// The file name and extension of a received path; empty when it names no file of its own
// (empty, "." or "..").
std::string GetReceivedFileName(const std::string& path);

} // namespace Orvane::FXBase
