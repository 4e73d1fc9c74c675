#include "app/ProjectBundle.h"

#include "Core/System/NativePath.h"
#include "Core/System/Zipper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace Orvane::FXApplication {

namespace {

constexpr const char* kBundleScriptName = "Orvane.script";

// Appends the whole file `from` to the stream; false when it cannot be read.
bool AppendFile(std::ofstream& out, const std::string& from)
{
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    out << in.rdbuf();
    return !in.bad() && static_cast<bool>(out);
}

bool WriteArchive(const BundleOptions& options, const std::string& archive, std::string& error)
{
    Core::CZipper zipper;
    zipper.SetPassword(options.m_password);
    // Entries are named by their path below the root, so the root and the listed paths are
    // both absolute: a relative folder ("examples/scene") would name no entry.
    std::error_code code;
    const std::filesystem::path folder = std::filesystem::absolute(options.m_projectFolder, code);
    const std::string root = Core::FromNativePath(folder.string());
    if (code || !zipper.OpenZip(Core::FromNativePath(archive), root.c_str())) {
        error = "unable to create " + archive;
        return false;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        const std::string source = Core::FromNativePath(entry.path().string());
        const bool added = entry.is_directory(code) ? zipper.AddFolderToZip(source) : zipper.AddFileToZip(source);
        if (!added) {
            zipper.CloseZip();
            error = "unable to add " + entry.path().string();
            return false;
        }
    }
    if (code) {
        zipper.CloseZip();
        error = "unable to list " + options.m_projectFolder + ": " + code.message();
        return false;
    }
    if (!zipper.CloseZip()) {
        error = "unable to write " + archive;
        return false;
    }
    return true;
}

} // namespace

bool BundleProject(const BundleOptions& options, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    if (!fs::is_regular_file(fs::path(options.m_projectFolder) / kBundleScriptName, code)) {
        error = options.m_projectFolder + " holds no " + kBundleScriptName;
        return false;
    }
    // Written beside the output and renamed into place, so that a failure leaves no
    // half-written bundle behind.
    const std::string archive = options.m_output + ".zip-part";
    const std::string staged = options.m_output + ".part";
    fs::remove(archive, code);
    fs::remove(staged, code);
    bool ok = WriteArchive(options, archive, error);
    if (ok && !options.m_player.empty()) {
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        ok = out && AppendFile(out, options.m_player);
        if (!ok)
            error = "unable to copy the player " + options.m_player;
        if (ok) {
            ok = AppendFile(out, archive);
            if (!ok)
                error = "unable to write " + staged;
        }
        out.close();
        if (ok && (out.fail() || chmod(staged.c_str(), 0755) != 0)) {
            ok = false;
            error = "unable to write " + staged;
        }
        fs::remove(archive, code);
    } else if (ok) {
        fs::rename(archive, staged, code);
        if (code) {
            ok = false;
            error = "unable to write " + staged;
        }
    }
    if (ok) {
        fs::rename(staged, options.m_output, code);
        if (code) {
            ok = false;
            error = "unable to write " + options.m_output + ": " + code.message();
        }
    }
    if (!ok) {
        fs::remove(archive, code);
        fs::remove(staged, code);
    }
    return ok;
}

} // namespace Orvane::FXApplication
