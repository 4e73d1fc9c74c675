#include "Core/System/FileUtils.h"

#include "Core/System/Log.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "Core/System/Tokenizer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Orvane::Core {

namespace {

const char* const kModule = "System\\FileUtils";
constexpr size_t kLongPath = 260;
constexpr size_t kFilePathLimit = 2048;

bool StatPath(const std::string& path, struct stat& st)
{
    const std::string native = ToNativePath(path);
    return !native.empty() && stat(native.c_str(), &st) == 0;
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool MatchFrom(const char* pattern, const char* name)
{
    // Iterative wildcard match with backtracking to the last star.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' || (*pattern != '\0' && LowerAscii(*pattern) == LowerAscii(*name))) {
            ++pattern;
            ++name;
        } else if (starPattern != nullptr) {
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

std::string HomeFolder()
{
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return "/tmp";
}

std::string TwoDigits(int value)
{
    return value >= 10 ? FormatString("%2d", value) : FormatString("0%1d", value);
}

std::string ReplaceInvalidChars(const std::string& name)
{
    std::string out = name;
    for (char& c : out) {
        if (IsInvalidFileNameChar(c))
            c = '_';
    }
    return out;
}

} // namespace

// ---- Attributes and queries -----------------------------------------------------------------

uint32_t GetFileAttributes(const std::string& path)
{
    struct stat st;
    if (!StatPath(path, st))
        return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return StatPath(path, st);
}

bool IsFolderOrMissing(const std::string& path)
{
    struct stat st;
    if (!StatPath(path, st))
        return true;
    return S_ISDIR(st.st_mode);
}

bool GetFullPath(std::string& fullPath, const std::string& path)
{
    if (path.empty())
        return false;
    auto isSeparator = [](char c) { return c == '\\' || c == '/'; };

    std::string head; // kept as it is: "C:\", "C:" (drive-relative) or "\" (root)
    std::string rest;
    if (HasDriveLetter(path)) {
        head = path.substr(0, 2);
        rest = path.substr(2);
        if (!rest.empty() && isSeparator(rest[0]))
            head += '\\';
    } else if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        rest = path; // network path: nothing to resolve here
        ConvertSlashes(rest);
        if (rest.size() >= kFilePathLimit)
            return false;
        fullPath = rest;
        return true;
    } else if (isSeparator(path[0])) {
        head = "\\";
        rest = path;
    } else {
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd)) == nullptr)
            return false;
        head = "\\";
        rest = FromNativePath(cwd) + "\\" + path;
    }

    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        const std::string part = rest.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }

    std::string result = head;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += '\\';
        result += parts[i];
    }
    if (!parts.empty() && isSeparator(path.back()))
        result += '\\';
    if (result.size() >= kFilePathLimit)
        return false;
    fullPath = result;
    return true;
}

void ConvertSlashes(std::string& path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
}

std::string NormalizePath(const std::string& path)
{
    std::string out = path;
    ConvertSlashes(out);
    if (!out.empty() && out.back() != '\\')
        out += '\\';
    return out;
}

bool MatchFileNamePattern(const std::string& pattern, const std::string& name)
{
    if (pattern == "*.*" || pattern == "*")
        return true;
    return MatchFrom(pattern.c_str(), name.c_str());
}

bool FindFiles(const std::string& folder, const std::string& pattern, std::vector<FileEntry>& list,
               bool recursive)
{
    const std::string base = NormalizePath(folder);
    const std::string native = ToNativePath(base);
    if (native.empty())
        return true;
    DIR* dir = opendir(native.c_str());
    if (dir == nullptr)
        return true;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (MatchFileNamePattern(pattern, name))
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        const std::string nativeItem = native + name;
        struct stat st;
        const bool isFolder = stat(nativeItem.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (!isFolder) {
            list.push_back({base + name, false});
            continue;
        }
        list.push_back({base + name, true});
        // A linked folder is listed but never descended: a link to a parent would
        // recurse without end.
        struct stat linkSt;
        const bool isLink = lstat(nativeItem.c_str(), &linkSt) == 0 && S_ISLNK(linkSt.st_mode);
        if (recursive && !isLink)
            FindFiles(base + name + "\\", pattern, list, recursive);
    }
    return true;
}

bool CreateDirectories(const std::string& path)
{
    auto makeLevel = [](const std::string& level) {
        const std::string native = ToNativePath(level);
        if (!native.empty())
            mkdir(native.c_str(), 0777);
    };
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\' || path[i] == '/')
            makeLevel(path.substr(0, i));
        else if (i + 1 == path.size())
            makeLevel(path);
    }
    return true;
}

bool GetFileModificationTime(const std::string& path, int64_t& seconds)
{
    struct stat st;
    if (!StatPath(path, st))
        return false;
    seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    return true;
}

bool IsFileNotOlder(const std::string& file, const std::string& reference)
{
    struct stat fileSt, refSt;
    if (!StatPath(file, fileSt) || !StatPath(reference, refSt))
        return true;
    if (fileSt.st_mtim.tv_sec != refSt.st_mtim.tv_sec)
        return fileSt.st_mtim.tv_sec > refSt.st_mtim.tv_sec;
    return fileSt.st_mtim.tv_nsec >= refSt.st_mtim.tv_nsec;
}

uint64_t GetFreeDiskSpace(const std::string& folder)
{
    const std::string native = ToNativePath(folder);
    struct statvfs vfs;
    if (native.empty() || statvfs(native.c_str(), &vfs) != 0)
        return 0;
    return static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
}

// ---- Copying ----------------------------------------------------------------------------------

ReplacementFile::ReplacementFile(const std::string& target)
{
    m_nativeTarget = ToNativePath(target);
    if (m_nativeTarget.empty())
        return;
    // A short hidden name in the target's folder, so the rename stays on one file system
    // and long target names still leave room for it.
    const size_t cut = m_nativeTarget.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string() : m_nativeTarget.substr(0, cut + 1);
    std::random_device seed;
    std::mt19937_64 random((static_cast<uint64_t>(seed()) << 32) ^ seed() ^ static_cast<uint64_t>(getpid()));
    for (int attempt = 0; attempt < 16 && m_handle < 0; ++attempt) {
        char suffix[32];
        snprintf(suffix, sizeof(suffix), ".~%012llx.tmp", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        const std::string candidate = folder + suffix;
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_handle = fd;
            m_nativeTemp = candidate;
        } else if (errno != EEXIST) {
            break;
        }
    }
}

ReplacementFile::~ReplacementFile()
{
    Discard();
}

bool ReplacementFile::Write(const void* data, uint64_t length)
{
    if (m_handle < 0)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (length > 0) {
        const size_t chunk = length < (1u << 30) ? static_cast<size_t>(length) : (1u << 30);
        const ssize_t n = write(m_handle, bytes, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        length -= static_cast<uint64_t>(n);
    }
    return true;
}

bool ReplacementFile::Commit(bool overwrite, bool* targetExisted)
{
    if (targetExisted != nullptr)
        *targetExisted = false;
    if (m_handle < 0)
        return false;
    const bool closed = close(m_handle) == 0;
    m_handle = -1;
    if (!closed) {
        Discard();
        return false;
    }
    int result;
    if (overwrite) {
        result = rename(m_nativeTemp.c_str(), m_nativeTarget.c_str());
    } else {
        result = renameat2(AT_FDCWD, m_nativeTemp.c_str(), AT_FDCWD, m_nativeTarget.c_str(), RENAME_NOREPLACE);
        if (result != 0 && errno == EEXIST && targetExisted != nullptr)
            *targetExisted = true;
    }
    if (result != 0) {
        Discard();
        return false;
    }
    m_nativeTemp.clear();
    return true;
}

void ReplacementFile::Discard()
{
    if (m_handle >= 0) {
        close(m_handle);
        m_handle = -1;
    }
    if (!m_nativeTemp.empty()) {
        unlink(m_nativeTemp.c_str());
        m_nativeTemp.clear();
    }
}

bool FileCopy(const std::string& source, const std::string& destination, bool overwrite)
{
    if (source.size() >= kLongPath)
        ORV_LOG(1, kModule) << "Path name exceeds Windows 260 character limit. Copying with Unicode.";
    const std::string nativeSource = FindNativePathNoCase(ToNativePath(source));
    const int in = nativeSource.empty() ? -1 : open(nativeSource.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat sourceSt;
    if (in < 0 || fstat(in, &sourceSt) != 0 || S_ISDIR(sourceSt.st_mode)) {
        if (in >= 0)
            close(in);
        ORV_LOG(1, kModule) << "CopyFile: source file does not exist: " << source;
        return false;
    }
    if (source == destination) {
        close(in);
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    if (!overwrite && FileExists(destination)) {
        close(in); // an existing destination is kept, as asked
        return true;
    }
    if (overwrite && destination.size() >= kLongPath && FileExists(destination))
        ORV_LOG(1, kModule) << "Path name exceeds Windows 260 character limit. Deleting with Unicode.";

    std::string drive, directory, name, extension;
    SplitPath(destination, drive, directory, name, extension);
    CreateDirectories(drive + directory);

    ReplacementFile target(destination);
    bool ok = target.IsOpen();
    std::vector<uint8_t> buffer(ok ? 1u << 16 : 0);
    uint64_t offset = 0;
    while (ok) {
        const ssize_t n = pread(in, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        ok = target.Write(buffer.data(), static_cast<uint64_t>(n));
        offset += static_cast<uint64_t>(n);
    }
    close(in);
    if (ok) {
        // Like the platform's copy: permissions and the last-write time come along.
        fchmod(target.GetHandle(), sourceSt.st_mode & 07777);
        const timespec times[2] = {{0, UTIME_OMIT}, sourceSt.st_mtim};
        futimens(target.GetHandle(), times);
    }
    bool targetExisted = false;
    if (ok && !target.Commit(overwrite, &targetExisted))
        return targetExisted; // made meanwhile: kept, as without overwrite
    return ok;
}

// ---- Path templates ---------------------------------------------------------------------------

bool IsInvalidFileNameChar(char c)
{
    switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': return true;
    default: return false;
    }
}

std::string GetUserCacheFolder()
{
    const char* cache = getenv("XDG_CACHE_HOME");
    const std::string native = cache != nullptr && cache[0] == '/' ? std::string(cache) : HomeFolder() + "/.cache";
    std::string path = FromNativePath(native);
    while (path.size() > 1 && path.back() == '\\')
        path.pop_back();
    return path;
}

std::string GetUserDocumentsFolder()
{
    const std::string home = HomeFolder();
    std::string native = home + "/Documents";
    const char* config = getenv("XDG_CONFIG_HOME");
    const std::string configFolder = config != nullptr && config[0] == '/' ? std::string(config) : home + "/.config";
    std::ifstream dirs(configFolder + "/user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            native = value;
    }
    std::string path = FromNativePath(native);
    while (path.size() > 1 && path.back() == '\\')
        path.pop_back();
    return path;
}

std::string ExpandPathTokens(const std::string& pathTemplate, const std::string& layerName,
                             const std::string& cameraName)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ExpandPathTokens(pathTemplate, layerName, cameraName, local);
}

std::string ExpandPathTokens(const std::string& pathTemplate, const std::string& layerName,
                             const std::string& cameraName, const std::tm& localTime)
{
    const std::string year = FormatString("%4d", localTime.tm_year + 1900);
    const std::string month = TwoDigits(localTime.tm_mon + 1);
    const std::string day = TwoDigits(localTime.tm_mday);
    const std::string hour = TwoDigits(localTime.tm_hour);
    const std::string minute = TwoDigits(localTime.tm_min);
    const std::string second = TwoDigits(localTime.tm_sec);

    std::vector<std::string> pieces;
    Tokenizer(pathTemplate, "%").TokenizeAll(pieces);

    std::string result;
    std::string suffix;
    int digits = 0; // 0 until the first version placeholder
    bool previousPlain = false;
    for (const std::string& piece : pieces) {
        std::string text;
        bool plain = false;
        int versionDigits = 0;
        if (piece == "YYYYMMDD")
            text = year + month + day;
        else if (piece == "DDMMYYYY" || piece == "DATE")
            text = day + month + year;
        else if (piece == "MMDDYYYY")
            text = month + day + year;
        else if (piece == "HHMMSS" || piece == "TIME")
            text = hour + minute + second;
        else if (piece == "HHMM")
            text = hour + minute;
        else if (piece == "HH")
            text = hour;
        else if (piece == "V" || piece == "VV" || piece == "VVV" || piece == "VVVV" || piece == "VVVVV")
            versionDigits = static_cast<int>(piece.size());
        else if (piece == "VERSION")
            versionDigits = 4;
        else if (piece == "LAYERNAME")
            text = ReplaceInvalidChars(layerName);
        else if (piece == "CAMERANAME")
            text = ReplaceInvalidChars(cameraName);
        else if (piece == "TEMPDIR")
            text = GetUserCacheFolder();
        else if (piece == "VANTRELDIR")
            text = GetUserDocumentsFolder() + "\\Vantrel";
        else {
            text = previousPlain ? "%" + piece : piece;
            plain = true;
        }
        previousPlain = plain;

        if (versionDigits > 0 && digits == 0) {
            digits = versionDigits;
            continue;
        }
        // Every piece after the first version placeholder, in order, forms the suffix.
        (digits == 0 ? result : suffix) += text;
    }

    if (digits == 0)
        return result;
    for (int n = 1;; ++n) {
        const std::string candidate = result + FormatString("%0*d", digits, n) + suffix;
        if (!FileExists(candidate) || n == 2147483647)
            return candidate;
    }
}

} // namespace Orvane::Core
