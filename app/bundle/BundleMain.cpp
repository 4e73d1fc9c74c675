// orvane-bundle: packs a project folder into the archive the player plays.
//
//   orvane-bundle [--player <player executable>] [--password <password>] <project folder> <output>
//
// The archive is encrypted with the build's archive password when the build sets one, or
// with the password given by --password (the player then opens it with "+password").
// With --player the output is a copy of the player with the archive appended, which plays
// the project when started without "+document".
#include "Core/System/ArchivePassword.h"
#include "app/ProjectBundle.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: orvane-bundle [--player <player executable>] [--password <password>] <project folder> <output>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Orvane::FXApplication::BundleOptions options;
    options.m_password = Orvane::Core::GetDefaultArchivePassword();
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--player") == 0) {
            if (i + 1 >= argc)
                return Usage();
            options.m_player = argv[++i];
        } else if (std::strcmp(argv[i], "--password") == 0) {
            if (i + 1 >= argc)
                return Usage();
            options.m_password = argv[++i];
        } else {
            positional.emplace_back(argv[i]);
        }
    }
    if (positional.size() != 2)
        return Usage();
    options.m_projectFolder = positional[0];
    options.m_output = positional[1];
    std::string error;
    if (!Orvane::FXApplication::BundleProject(options, error)) {
        std::fprintf(stderr, "orvane-bundle: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
