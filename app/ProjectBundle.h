#pragma once
// Packs a project folder (its "Orvane.script" and media) into the project archive the
// player opens, optionally appended to a copy of the player executable so that the copy
// plays the project without "+document".

#include <string>

namespace Orvane::FXApplication {

struct BundleOptions {
    // The project folder, a native path.
    std::string m_projectFolder;
    // The file written: the archive, or the player copy with the archive appended.
    std::string m_output;
    // The player executable to copy in front of the archive; empty for a plain archive.
    std::string m_player;
    // Encrypts every entry when not empty. A secret: never logged or printed.
    std::string m_password;
};

// Writes the bundle. Every entry of the folder (names beginning with a dot left out) is
// stored under its name relative to the folder. False, with `error` saying why (never the
// password), when the folder has no "Orvane.script" or a file cannot be read or written;
// nothing is left at the output path then.
bool BundleProject(const BundleOptions& options, std::string& error);

} // namespace Orvane::FXApplication
