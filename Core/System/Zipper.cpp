#include "Core/System/Zipper.h"

#include "Core/System/FileUtils.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace Orvane::Core {

namespace {

std::atomic<bool> g_compress{true};

constexpr size_t kChunk = 1u << 16;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// True when a component of the name is "..": such a name would lead its extractor
// outside the destination.
bool HasParentComponent(const std::string& name)
{
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

// The zip format stores '/' as its separator.
std::string ToArchiveName(const std::string& name)
{
    std::string stored = name;
    std::replace(stored.begin(), stored.end(), '\\', '/');
    return stored;
}

// Opens an existing regular file for reading (case-insensitive fallback); -1 on failure.
int OpenSource(const std::string& path, uint64_t& size)
{
    const std::string native = FindNativePathNoCase(ToNativePath(path));
    if (native.empty())
        return -1;
    const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

// Reads the next chunk; answers the bytes read, 0 at the end, -1 on an error.
ssize_t ReadChunk(int fd, uint8_t* buffer, size_t size)
{
    for (;;) {
        const ssize_t n = read(fd, buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

} // namespace

CZipper::CZipper() = default;

CZipper::CZipper(const std::string& archivePath, const char* rootFolder, bool append)
{
    OpenZip(archivePath, rootFolder, append);
}

CZipper::~CZipper()
{
    CloseZip();
}

void CZipper::SetCompression(bool compress)
{
    g_compress = compress;
}

bool CZipper::OpenZip(const std::string& archivePath, const char* rootFolder, bool append)
{
    CloseZip();
    m_info = ZipInfo();
    m_rootFolder.clear();

    std::string fullPath;
    if (!GetFullPath(fullPath, archivePath))
        return false;
    if (append && !FileExists(fullPath))
        append = false;
    const std::string native = ToNativePath(fullPath);
    if (native.empty())
        return false;
    m_zip = zipOpen64(native.c_str(), append ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    if (m_zip == nullptr)
        return false;

    if (rootFolder != nullptr) {
        m_rootFolder = rootFolder;
        ConvertSlashes(m_rootFolder);
    } else {
        m_rootFolder = GetDrive(fullPath) + GetDirectory(fullPath);
    }
    TrimPathEnd(m_rootFolder);
    return true;
}

bool CZipper::CloseZip()
{
    m_rootFolder.clear();
    if (m_zip == nullptr)
        return true;
    const int result = zipClose(static_cast<zipFile>(m_zip), nullptr);
    m_zip = nullptr;
    return result == ZIP_OK;
}

bool CZipper::IsAbsoluteSource(const std::string& path)
{
    return HasDriveLetter(path) || (!path.empty() && IsSeparator(path[0]));
}

void CZipper::MakeSourcePath(std::string& path) const
{
    if (!IsAbsoluteSource(path))
        path = m_rootFolder + "\\" + path;
}

bool CZipper::GetLastWriteTime(const std::string& filePath, FileTime& time)
{
    time = FileTime();
    const std::string native = ToNativePath(filePath);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0)
        return false;
    std::tm local{};
    if (localtime_r(&st.st_mtime, &local) == nullptr)
        return false;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    return true;
}

void CZipper::TrimPathEnd(std::string& path)
{
    while (!path.empty() && IsBlank(path.back()))
        path.pop_back();
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
}

void CZipper::CleanEntryName(std::string& name)
{
    TrimPathEnd(name);
    size_t start = 0;
    while (start < name.size() && IsBlank(name[start]))
        ++start;
    while (start < name.size() && name[start] == '\\')
        ++start;
    name.erase(0, start);
}

void CZipper::ComputeCRC(const void* data, uint64_t length, uint32_t& crc)
{
    uLong value = crc32(0L, Z_NULL, 0);
    const auto* bytes = static_cast<const Bytef*>(data);
    while (data != nullptr && length > 0) {
        const uInt chunk = length < (1u << 30) ? static_cast<uInt>(length) : (1u << 30);
        value = crc32(value, bytes, chunk);
        bytes += chunk;
        length -= chunk;
    }
    crc = static_cast<uint32_t>(value);
}

int CZipper::OpenNewEntry(const std::string& name, const EntryInfo& info, const void* data, uint64_t length)
{
    uint32_t crc = 0;
    if (data != nullptr)
        ComputeCRC(data, length, crc);
    return OpenNewEntryWithCRC(name, info, data != nullptr, crc);
}

int CZipper::OpenNewEntryWithCRC(const std::string& name, const EntryInfo& info, bool hasData, uint32_t crc)
{
    if (m_zip == nullptr)
        return ZIP_PARAMERROR;
    zip_fileinfo zfi{};
    zfi.tmz_date.tm_year = static_cast<uInt>(info.time.year);
    zfi.tmz_date.tm_mon = static_cast<uInt>(info.time.month > 0 ? info.time.month - 1 : 0);
    zfi.tmz_date.tm_mday = static_cast<uInt>(info.time.day);
    zfi.tmz_date.tm_hour = static_cast<uInt>(info.time.hour);
    zfi.tmz_date.tm_min = static_cast<uInt>(info.time.minute);
    zfi.tmz_date.tm_sec = static_cast<uInt>(info.time.second);
    zfi.dosDate = 0;
    zfi.internal_fa = info.internalAttributes;
    zfi.external_fa = info.externalAttributes;
    // Folder entries are never encrypted. The CRC goes in up front: the encryption
    // header is made from it before the data.
    const char* password = hasData && !m_password.empty() ? m_password.c_str() : nullptr;
    const int level = g_compress ? Z_DEFAULT_COMPRESSION : 0;
    return zipOpenNewFileInZip4_64(static_cast<zipFile>(m_zip), ToArchiveName(name).c_str(), &zfi, nullptr, 0,
                                   nullptr, 0, nullptr, Z_DEFLATED, level, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                   password, crc, 0, 0, 1);
}

bool CZipper::MakeEntryName(const std::string& path, bool ignoreFolders, std::string& name) const
{
    if (ignoreFolders) {
        name = GetFileName(path);
    } else if (IsAbsoluteSource(path)) {
        const size_t rootLength = m_rootFolder.size();
        if (path.size() < rootLength || StrNICmp(path, m_rootFolder, rootLength) != 0)
            return false;
        if (path.size() > rootLength && !IsSeparator(path[rootLength]) && rootLength > 0 &&
            !IsSeparator(m_rootFolder.back()))
            return false; // "\src2\x" does not lie below the root "\src"
        name = path.substr(rootLength);
    } else {
        name = path;
        if (name.size() >= 2 && name[0] == '.' && IsSeparator(name[1]))
            name.erase(0, 2);
    }
    ConvertSlashes(name);
    CleanEntryName(name);
    return !HasParentComponent(name);
}

bool CZipper::AddFileEntry(const std::string& source, const std::string& name)
{
    EntryInfo info;
    info.externalAttributes = GetFileAttributes(source);
    GetLastWriteTime(source, info.time);

    uint64_t size = 0;
    const int fd = OpenSource(source, size);
    if (fd < 0)
        return false;
    bool ok = size > 0; // an empty file is not added

    // First pass: the CRC, which the encryption header needs before the data.
    std::vector<uint8_t> buffer(ok ? kChunk : 0);
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t total = 0;
    while (ok) {
        const ssize_t n = ReadChunk(fd, buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        crc = crc32(crc, buffer.data(), static_cast<uInt>(n));
        total += static_cast<uint64_t>(n);
    }
    ok = ok && total == size && lseek(fd, 0, SEEK_SET) == 0;
    ok = ok && OpenNewEntryWithCRC(name, info, true, static_cast<uint32_t>(crc)) == ZIP_OK;
    if (ok) {
        ++m_info.files;
        uint64_t written = 0;
        for (;;) {
            const ssize_t n = ReadChunk(fd, buffer.data(), buffer.size());
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            if (zipWriteInFileInZip(static_cast<zipFile>(m_zip), buffer.data(), static_cast<unsigned>(n)) != ZIP_OK) {
                ok = false;
                break;
            }
            written += static_cast<uint64_t>(n);
        }
        ok = ok && written == size; // the file changed under us otherwise
        m_info.bytes += written;
        ok = zipCloseFileInZip(static_cast<zipFile>(m_zip)) == ZIP_OK && ok;
    }
    close(fd);
    return ok;
}

bool CZipper::AddFileToZip(const std::string& filePath, bool ignoreFolders)
{
    if (m_zip == nullptr)
        return false;
    std::string path = filePath;
    ConvertSlashes(path);
    if (!ignoreFolders && path.compare(0, 3, "..\\") == 0)
        return false;
    std::string source = path;
    MakeSourcePath(source);
    std::string name;
    if (!MakeEntryName(path, ignoreFolders, name) || name.empty())
        return false;
    return AddFileEntry(source, name);
}

bool CZipper::AddFileToZipFolder(const std::string& filePath, const std::string& entryName)
{
    if (m_zip == nullptr || entryName.find(':') != std::string::npos)
        return false;
    std::string source = filePath;
    ConvertSlashes(source);
    MakeSourcePath(source);
    std::string folder = GetDirectory(entryName);
    ConvertSlashes(folder);
    std::string name = folder + GetFileName(source);
    CleanEntryName(name);
    if (name.empty() || HasParentComponent(name))
        return false;
    return AddFileEntry(source, name);
}

bool CZipper::AddDataToZip(const void* data, uint64_t length, const std::string& entryName)
{
    if (m_zip == nullptr || entryName.find(':') != std::string::npos)
        return false;
    if (data == nullptr && length > 0)
        return false;
    std::string name = entryName;
    ConvertSlashes(name);
    CleanEntryName(name);
    if (name.empty() || HasParentComponent(name))
        return false;

    EntryInfo info;
    info.externalAttributes = FILE_ATTRIBUTE_NORMAL;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    info.time = {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};

    static const uint8_t kEmpty = 0;
    if (OpenNewEntry(name, info, data != nullptr ? data : &kEmpty, length) != ZIP_OK)
        return false;
    ++m_info.files;
    bool ok = true;
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t left = length;
    while (ok && left > 0) {
        const unsigned chunk = left < kChunk ? static_cast<unsigned>(left) : static_cast<unsigned>(kChunk);
        ok = zipWriteInFileInZip(static_cast<zipFile>(m_zip), bytes, chunk) == ZIP_OK;
        bytes += chunk;
        left -= chunk;
    }
    m_info.bytes += length - left;
    ok = zipCloseFileInZip(static_cast<zipFile>(m_zip)) == ZIP_OK && ok;
    return ok;
}

bool CZipper::AddFolderToZip(const std::string& folderPath, bool ignoreFolders)
{
    return AddFolder(folderPath, ignoreFolders, true);
}

bool CZipper::AddFolder(const std::string& folderPath, bool ignoreFolders, bool descend)
{
    if (m_zip == nullptr)
        return false;
    ++m_info.folders;
    std::string source = folderPath;
    ConvertSlashes(source);
    TrimPathEnd(source);
    MakeSourcePath(source);

    EntryInfo info;
    info.externalAttributes = GetFileAttributes(source);
    GetLastWriteTime(source, info.time);
    std::string name;
    if (!MakeEntryName(source, ignoreFolders, name))
        return false;
    if (!name.empty()) {
        // A folder entry: no data, no password, no trailing separator (its attributes
        // mark it as a folder).
        if (OpenNewEntry(name, info, nullptr, 0) != ZIP_OK)
            return false;
        zipCloseFileInZip(static_cast<zipFile>(m_zip));
    }
    if (!descend)
        return true;

    const std::string native = ToNativePath(source);
    DIR* dir = native.empty() ? nullptr : opendir(native.c_str());
    if (dir == nullptr)
        return true;
    std::vector<std::string> items;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            items.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(items.begin(), items.end());

    for (const std::string& item : items) {
        const std::string nativeItem = native + "/" + item;
        const std::string itemPath = source + "\\" + item;
        struct stat st, linkSt;
        const bool isFolder = stat(nativeItem.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (isFolder) {
            // A linked folder gets its entry but is never descended: a link to a parent
            // would recurse without end.
            const bool isLink = lstat(nativeItem.c_str(), &linkSt) == 0 && S_ISLNK(linkSt.st_mode);
            AddFolder(itemPath, ignoreFolders, !isLink);
        } else {
            AddFileToZip(itemPath, ignoreFolders);
        }
    }
    return true;
}

bool CZipper::ZipSingleFile(const std::string& filePath)
{
    std::string fullPath;
    if (!GetFullPath(fullPath, filePath))
        return false;
    std::string drive, directory, name, extension;
    SplitPath(fullPath, drive, directory, name, extension);
    const std::string archive = MakePath(drive, directory, name, "zip");
    const std::string root = drive + directory;
    CZipper zipper;
    if (!zipper.OpenZip(archive, root.c_str(), false))
        return false;
    const bool added = zipper.AddFileToZip(fullPath, false);
    return zipper.CloseZip() && added;
}

bool CZipper::ZipWholeFolder(const std::string& folderPath, bool ignoreFolders)
{
    std::string fullPath;
    if (!GetFullPath(fullPath, folderPath))
        return false;
    TrimPathEnd(fullPath);
    const size_t cut = fullPath.find_last_of('\\');
    if (cut == std::string::npos || cut + 1 >= fullPath.size())
        return false;
    const std::string parent = fullPath.substr(0, cut);
    const std::string archive = parent + "\\" + fullPath.substr(cut + 1) + ".zip";
    CZipper zipper;
    if (!zipper.OpenZip(archive, parent.c_str(), false))
        return false;
    const bool added = zipper.AddFolderToZip(fullPath, ignoreFolders);
    return zipper.CloseZip() && added;
}

} // namespace Orvane::Core
