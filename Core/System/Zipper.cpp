#include "Core/System/Zipper.h"

#include "Core/System/FileUtils.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "Core/System/ZipCrypto.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace Orvane::Core {

namespace {

std::atomic<bool> g_compress{true};

constexpr size_t kZipChunk = 1u << 16;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsZipSeparator(char c)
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
        while (end < name.size() && !IsZipSeparator(name[end]))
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

CZipper::FileTime ToFileTime(std::time_t when)
{
    CZipper::FileTime time;
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr)
        return time;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    return time;
}

// Opens an existing regular file for reading (case-insensitive fallback); -1 on failure.
int OpenSource(const std::string& path, uint64_t& size, std::time_t& modified)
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
    modified = st.st_mtime;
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
    if (m_entry != nullptr)
        CloseEntry();
    const int result = zipClose(static_cast<zipFile>(m_zip), nullptr);
    m_zip = nullptr;
    return result == ZIP_OK;
}

bool CZipper::IsAbsoluteSource(const std::string& path)
{
    return HasDriveLetter(path) || (!path.empty() && IsZipSeparator(path[0]));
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
    time = ToFileTime(st.st_mtime);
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

// The library writes the entry raw: deflating and encrypting happen here, since the
// library's own encryption is not usable on this platform.
struct CZipper::EntryWriter {
    z_stream stream{};
    bool deflating = false;
    std::unique_ptr<ZipCryptoKeys> keys;
    uint32_t crc = 0;
    uint64_t uncompressed = 0;
    std::vector<uint8_t> out = std::vector<uint8_t>(kZipChunk);
};

int CZipper::OpenNewEntry(const std::string& name, const EntryInfo& info, const void* data, uint64_t length)
{
    uint32_t crc = 0;
    if (data != nullptr)
        ComputeCRC(data, length, crc);
    return OpenEntry(name, info, data != nullptr, crc);
}

int CZipper::OpenEntry(const std::string& name, const EntryInfo& info, bool hasData, uint32_t crc)
{
    if (m_zip == nullptr)
        return ZIP_PARAMERROR;
    if (m_entry != nullptr)
        CloseEntry();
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

    // Folder entries are never encrypted.
    const bool encrypt = hasData && !m_password.empty();
    const int level = g_compress ? Z_DEFAULT_COMPRESSION : 0;
    const int result = zipOpenNewFileInZip4_64(static_cast<zipFile>(m_zip), ToArchiveName(name).c_str(), &zfi,
                                               nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level, 1, -MAX_WBITS, 8,
                                               Z_DEFAULT_STRATEGY, nullptr, 0, 0, encrypt ? 1 : 0, 1);
    if (result != ZIP_OK)
        return result;

    auto entry = std::make_unique<EntryWriter>();
    entry->crc = crc;
    if (deflateInit2(&entry->stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        zipCloseFileInZipRaw64(static_cast<zipFile>(m_zip), 0, 0);
        return ZIP_INTERNALERROR;
    }
    entry->deflating = true;
    if (encrypt) {
        // The header: ten random bytes, then the CRC's two high bytes (the last one is
        // what readers check the password against).
        entry->keys = std::make_unique<ZipCryptoKeys>(m_password);
        std::random_device seed;
        std::mt19937 random(seed());
        uint8_t header[ZipCryptoKeys::HEADER_SIZE];
        for (size_t i = 0; i < ZipCryptoKeys::HEADER_SIZE - 2; ++i)
            header[i] = static_cast<uint8_t>(random());
        header[10] = static_cast<uint8_t>(crc >> 16);
        header[11] = static_cast<uint8_t>(crc >> 24);
        entry->keys->Encrypt(header, sizeof(header));
        if (zipWriteInFileInZip(static_cast<zipFile>(m_zip), header, sizeof(header)) != ZIP_OK) {
            deflateEnd(&entry->stream);
            zipCloseFileInZipRaw64(static_cast<zipFile>(m_zip), 0, 0);
            return ZIP_ERRNO;
        }
    }
    m_entry = entry.release();
    return ZIP_OK;
}

bool CZipper::WriteEntry(const void* data, uint64_t length)
{
    if (m_entry == nullptr)
        return false;
    z_stream& stream = m_entry->stream;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (length > 0) {
        const uInt piece = length < (1u << 30) ? static_cast<uInt>(length) : (1u << 30);
        stream.next_in = const_cast<Bytef*>(bytes);
        stream.avail_in = piece;
        while (stream.avail_in > 0) {
            stream.next_out = m_entry->out.data();
            stream.avail_out = static_cast<uInt>(m_entry->out.size());
            if (deflate(&stream, Z_NO_FLUSH) == Z_STREAM_ERROR)
                return false;
            const size_t have = m_entry->out.size() - stream.avail_out;
            if (have == 0)
                continue;
            if (m_entry->keys)
                m_entry->keys->Encrypt(m_entry->out.data(), have);
            if (zipWriteInFileInZip(static_cast<zipFile>(m_zip), m_entry->out.data(), static_cast<unsigned>(have)) != ZIP_OK)
                return false;
        }
        bytes += piece;
        length -= piece;
        m_entry->uncompressed += piece;
    }
    return true;
}

bool CZipper::CloseEntry()
{
    if (m_entry == nullptr)
        return false;
    std::unique_ptr<EntryWriter> entry(m_entry);
    m_entry = nullptr;
    z_stream& stream = entry->stream;
    bool ok = true;
    int result = Z_OK;
    stream.next_in = nullptr;
    stream.avail_in = 0;
    while (ok && result != Z_STREAM_END) {
        stream.next_out = entry->out.data();
        stream.avail_out = static_cast<uInt>(entry->out.size());
        result = deflate(&stream, Z_FINISH);
        if (result == Z_STREAM_ERROR) {
            ok = false;
            break;
        }
        const size_t have = entry->out.size() - stream.avail_out;
        if (have == 0)
            continue;
        if (entry->keys)
            entry->keys->Encrypt(entry->out.data(), have);
        ok = zipWriteInFileInZip(static_cast<zipFile>(m_zip), entry->out.data(), static_cast<unsigned>(have)) == ZIP_OK;
    }
    deflateEnd(&stream);
    return zipCloseFileInZipRaw64(static_cast<zipFile>(m_zip), entry->uncompressed, entry->crc) == ZIP_OK && ok;
}

bool CZipper::MakeEntryName(const std::string& path, bool ignoreFolders, std::string& name) const
{
    if (ignoreFolders) {
        name = GetFileName(path);
    } else if (IsAbsoluteSource(path)) {
        const size_t rootLength = m_rootFolder.size();
        if (path.size() < rootLength || StrNICmp(path, m_rootFolder, rootLength) != 0)
            return false;
        if (path.size() > rootLength && !IsZipSeparator(path[rootLength]) && rootLength > 0 &&
            !IsZipSeparator(m_rootFolder.back()))
            return false; // "\src2\x" does not lie below the root "\src"
        name = path.substr(rootLength);
    } else {
        name = path;
        if (name.size() >= 2 && name[0] == '.' && IsZipSeparator(name[1]))
            name.erase(0, 2);
    }
    ConvertSlashes(name);
    CleanEntryName(name);
    return !HasParentComponent(name);
}

bool CZipper::AddFileEntry(const std::string& source, const std::string& name)
{
    uint64_t size = 0;
    std::time_t modified = 0;
    const int fd = OpenSource(source, size, modified);
    if (fd < 0)
        return false;
    // Taken from the file that was opened, which may differ from the name in letter case.
    EntryInfo info;
    info.externalAttributes = FILE_ATTRIBUTE_NORMAL;
    info.time = ToFileTime(modified);
    bool ok = size > 0; // an empty file is not added

    // First pass: the CRC, which the encryption header needs before the data.
    std::vector<uint8_t> buffer(ok ? kZipChunk : 0);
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
    ok = ok && OpenEntry(name, info, true, static_cast<uint32_t>(crc)) == ZIP_OK;
    if (ok) {
        ++m_info.files;
        uint64_t written = 0;
        for (;;) {
            const ssize_t n = ReadChunk(fd, buffer.data(), buffer.size());
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            if (!WriteEntry(buffer.data(), static_cast<uint64_t>(n))) {
                ok = false;
                break;
            }
            written += static_cast<uint64_t>(n);
        }
        ok = ok && written == size; // the file changed under us otherwise
        m_info.bytes += written;
        ok = CloseEntry() && ok;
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
    const bool written = length == 0 || WriteEntry(data, length);
    if (written)
        m_info.bytes += length;
    return CloseEntry() && written;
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
        if (OpenNewEntry(name, info, nullptr, 0) != ZIP_OK || !CloseEntry())
            return false;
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
