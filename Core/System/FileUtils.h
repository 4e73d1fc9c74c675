#pragma once
// File-system utilities: listing files, testing for files and folders, creating folder
// chains, copying files, full paths, free disk space and the placeholders of output
// path templates. Every path is a system path (backslash separator of record).

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace Orvane::Core {

// ---- Attributes (emulated on Linux) ----------------------------------------------------

constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for anything else that
// exists, INVALID_FILE_ATTRIBUTES when the path names nothing.
uint32_t GetFileAttributes(const std::string& path);

// ---- Queries ------------------------------------------------------------------------------

struct FileEntry {
    std::string path; // folder + name
    bool isFolder = false;
};

// True when the path names a file or a folder.
bool FileExists(const std::string& path);
// False only when the path names an existing file that is not a folder.
bool IsFolderOrMissing(const std::string& path);
// The absolute, lexically normalised form ("." and ".." resolved, the working folder in
// front of a relative path). False when the result would not fit in 2,048 characters.
bool GetFullPath(std::string& fullPath, const std::string& path);
// Every '/' becomes '\'.
void ConvertSlashes(std::string& path);
// A copy with every '/' turned into '\' and a '\' appended unless the path ends in one;
// an empty path stays empty.
std::string NormalizePath(const std::string& path);
// Appends the folder's entries whose names match the pattern (Win32 wildcards * and ?,
// ASCII case ignored, "*.*" matching every name), in name order. Recursive searches
// descend into matching folders, never through a symbolic link. Always true.
bool FindFiles(const std::string& folder, const std::string& pattern, std::vector<FileEntry>& list,
               bool recursive);
// True when the file's name matches the wildcard pattern as FindFiles matches it.
bool MatchFileNamePattern(const std::string& pattern, const std::string& name);
// Creates every level of the path (a trailing '\' creates the whole chain). Failures,
// such as levels that exist, are ignored. Always true.
bool CreateDirectories(const std::string& path);
// Copies one file through a temporary file that is renamed over the destination, so a
// failed copy leaves the destination as it was. An existing destination without
// overwrite is left alone and answers true. False when the copy fails.
bool FileCopy(const std::string& source, const std::string& destination, bool overwrite);
// The time of the last change of the file's contents, in whole seconds since 1970 (UTC).
// False, and `seconds` untouched, when the file's status cannot be read.
bool GetFileModificationTime(const std::string& path, int64_t& seconds);
// False only when both exist and the file was modified before the reference.
bool IsFileNotOlder(const std::string& file, const std::string& reference);
// Bytes free for the calling user on the folder's volume; 0 when the query fails.
uint64_t GetFreeDiskSpace(const std::string& folder);

// ---- Path templates -------------------------------------------------------------------------

// Expands %-delimited placeholders: dates and times (YYYYMMDD, DDMMYYYY, DATE, MMDDYYYY,
// HHMMSS, TIME, HHMM, HH), LAYERNAME, CAMERANAME, TEMPDIR, VANTRELDIR, and a version
// number (V ... VVVVV, VERSION) that counts up to the first name not yet on disk.
std::string ExpandPathTokens(const std::string& pathTemplate, const std::string& layerName,
                             const std::string& cameraName);
// The same with the local time given (the clock is taken once per call otherwise).
std::string ExpandPathTokens(const std::string& pathTemplate, const std::string& layerName,
                             const std::string& cameraName, const std::tm& localTime);
// True for \ / : * ? " < > |
bool IsInvalidFileNameChar(char c);

// The user's cache folder ($XDG_CACHE_HOME, else ~/.cache) and documents folder (the
// XDG user folder, else ~/Documents), as system paths without a trailing '\'.
std::string GetUserCacheFolder();
std::string GetUserDocumentsFolder();

// ---- Safe replacement of a file -----------------------------------------------------------

// A new file created beside a target, written, then renamed over the target by Commit.
// Dropped without Commit, the temporary file is removed and the target is untouched.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool IsOpen() const { return m_handle >= 0; }
    int GetHandle() const { return m_handle; }
    // Writes every byte or answers false.
    bool Write(const void* data, uint64_t length);
    // Moves the file into place. Without overwrite an existing target is kept (the answer
    // is then false and targetExisted is set).
    bool Commit(bool overwrite, bool* targetExisted = nullptr);
    // Removes the temporary file.
    void Discard();

private:
    std::string m_nativeTarget;
    std::string m_nativeTemp;
    int m_handle = -1;
};

} // namespace Orvane::Core
