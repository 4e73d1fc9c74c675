#pragma once
// Splitting a command-line text into its arguments, the way the player reads the text of
// its process command line: the first argument is the program path, options follow.

#include <string>
#include <vector>

namespace Orvane::FXApplication {

// Tokens are separated by white space. A token that begins with a double quote runs to the
// first double quote followed by white space or by the end of the text, without the
// quotes; a quote followed by anything else belongs to the token, and a quoted token that
// meets the end of the text ends there. A quote inside an unquoted token stays. `""` is an
// empty argument; white space at the end gives none.
std::vector<std::string> SplitCommandLine(const std::string& text);

} // namespace Orvane::FXApplication
