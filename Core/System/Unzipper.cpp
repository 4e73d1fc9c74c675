#include "Core/System/Unzipper.h"

#include "Core/System/FileUtils.h"
#include "Core/System/MemStream.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unzip.h>
#include <vector>

namespace Orvane::Core {

namespace {

constexpr size_t kPathLimit = 2048;
constexpr unsigned kChunk = 1u << 16;

// ---- Finding the archive's true start ------------------------------------------------------
//
// An archive may sit behind other bytes (appended to the executable). Its offsets then
// count either from its own start or, when a tool adjusted them, from the start of the
// file. The reader sees the archive through a view that begins at its true start, found
// from the end records; with adjusted offsets the view starts at 0.

uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(Get16(p)) | (static_cast<uint32_t>(Get16(p + 2)) << 16);
}

uint64_t Get64(const uint8_t* p)
{
    return static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}

bool ReadAt(FILE* file, uint64_t offset, void* buffer, size_t size)
{
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && fread(buffer, 1, size, file) == size;
}

bool HasSignature(FILE* file, uint64_t offset, uint32_t signature)
{
    uint8_t bytes[4];
    return ReadAt(file, offset, bytes, 4) && Get32(bytes) == signature;
}

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;

uint64_t FindArchiveStart(FILE* file, uint64_t fileSize)
{
    // The end record (22 bytes plus a comment of up to 65,535) and the zip64 records
    // in front of it lie in the tail of the file.
    const uint64_t tailSize = fileSize < 0x30000 ? fileSize : 0x30000;
    const uint64_t tailStart = fileSize - tailSize;
    std::vector<uint8_t> tail(static_cast<size_t>(tailSize));
    if (tailSize < 22 || !ReadAt(file, tailStart, tail.data(), tail.size()))
        return 0;

    // The end record closest to the end whose comment reaches exactly to the end of the
    // file; failing that, the closest one at all.
    int64_t end = -1;
    int64_t fallback = -1;
    for (int64_t i = static_cast<int64_t>(tailSize) - 22; i >= 0 && tailSize - i <= 22 + 0xFFFF; --i) {
        if (Get32(&tail[static_cast<size_t>(i)]) != kEndSignature)
            continue;
        if (fallback < 0)
            fallback = i;
        if (static_cast<uint64_t>(i) + 22 + Get16(&tail[static_cast<size_t>(i) + 20]) == tailSize) {
            end = i;
            break;
        }
    }
    if (end < 0)
        end = fallback;
    if (end < 0)
        return 0;
    const uint64_t endPos = tailStart + static_cast<uint64_t>(end);
    const uint8_t* record = &tail[static_cast<size_t>(end)];
    const uint64_t entries = Get16(record + 10);
    uint64_t directorySize = Get32(record + 12);
    uint64_t directoryOffset = Get32(record + 16);
    uint64_t start = 0;

    // Zip64: a locator right in front of the end record names the zip64 end record by
    // its archive-relative offset; the record itself lies right in front of the locator.
    const int64_t locator = end - 20;
    if (locator >= 0 && Get32(&tail[static_cast<size_t>(locator)]) == kZip64LocatorSignature) {
        const uint64_t locatorPos = tailStart + static_cast<uint64_t>(locator);
        const uint64_t statedOffset = Get64(&tail[static_cast<size_t>(locator) + 8]);
        int64_t found = -1;
        for (int64_t i = locator - 56; i >= 0 && locator - i <= 0x10000; --i) {
            const uint8_t* p = &tail[static_cast<size_t>(i)];
            if (Get32(p) == kZip64EndSignature && static_cast<uint64_t>(i) + 12 + Get64(p + 4) == static_cast<uint64_t>(locator)) {
                found = i;
                break;
            }
        }
        if (found < 0)
            return 0;
        const uint64_t recordPos = tailStart + static_cast<uint64_t>(found);
        if (recordPos < statedOffset || locatorPos <= recordPos)
            return 0;
        start = recordPos - statedOffset;
        directorySize = Get64(&tail[static_cast<size_t>(found) + 40]);
        directoryOffset = Get64(&tail[static_cast<size_t>(found) + 48]);
    } else {
        if (directoryOffset == 0xFFFFFFFFu || directorySize == 0xFFFFFFFFu)
            return 0;
        if (endPos < directoryOffset + directorySize)
            return 0;
        start = endPos - (directoryOffset + directorySize);
    }
    // The central directory must begin where the offsets say.
    if (entries > 0 && start > 0 && !HasSignature(file, start + directoryOffset, kCentralSignature))
        return 0;
    return start;
}

struct ArchiveView {
    FILE* file = nullptr;
    uint64_t start = 0;
};

voidpf ZCALLBACK ViewOpen(voidpf, const void* filename, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || filename == nullptr)
        return nullptr;
    FILE* file = fopen(static_cast<const char*>(filename), "rbe");
    if (file == nullptr)
        return nullptr;
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        fclose(file);
        return nullptr;
    }
    auto* view = new (std::nothrow) ArchiveView;
    if (view == nullptr) {
        fclose(file);
        return nullptr;
    }
    view->file = file;
    view->start = FindArchiveStart(file, static_cast<uint64_t>(st.st_size));
    fseeko(file, static_cast<off_t>(view->start), SEEK_SET);
    return view;
}

uLong ZCALLBACK ViewRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    return static_cast<uLong>(fread(buffer, 1, size, static_cast<ArchiveView*>(stream)->file));
}

uLong ZCALLBACK ViewWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK ViewTell(voidpf, voidpf stream)
{
    const auto* view = static_cast<ArchiveView*>(stream);
    const off_t position = ftello(view->file);
    if (position < 0 || static_cast<uint64_t>(position) < view->start)
        return static_cast<ZPOS64_T>(-1);
    return static_cast<ZPOS64_T>(static_cast<uint64_t>(position) - view->start);
}

long ZCALLBACK ViewSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* view = static_cast<ArchiveView*>(stream);
    int result;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        result = fseeko(view->file, static_cast<off_t>(view->start + offset), SEEK_SET);
        break;
    case ZLIB_FILEFUNC_SEEK_CUR: result = fseeko(view->file, static_cast<off_t>(offset), SEEK_CUR); break;
    case ZLIB_FILEFUNC_SEEK_END: result = fseeko(view->file, static_cast<off_t>(offset), SEEK_END); break;
    default: return -1;
    }
    return result == 0 ? 0 : -1;
}

int ZCALLBACK ViewClose(voidpf, voidpf stream)
{
    auto* view = static_cast<ArchiveView*>(stream);
    const int result = fclose(view->file);
    delete view;
    return result;
}

int ZCALLBACK ViewError(voidpf, voidpf stream)
{
    return ferror(static_cast<ArchiveView*>(stream)->file);
}

unzFile OpenArchiveView(const std::string& nativePath)
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = &ViewOpen;
    functions.zread_file = &ViewRead;
    functions.zwrite_file = &ViewWrite;
    functions.ztell64_file = &ViewTell;
    functions.zseek64_file = &ViewSeek;
    functions.zclose_file = &ViewClose;
    functions.zerror_file = &ViewError;
    functions.opaque = nullptr;
    return unzOpen2_64(nativePath.c_str(), &functions);
}

// ---- Helpers ---------------------------------------------------------------------------------

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

void TrimFolderEnd(std::string& path)
{
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t' || path.back() == '\r' || path.back() == '\n'))
        path.pop_back();
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
}

// True when extracting the name below a folder would leave that folder: a ".."
// component, a drive or a leading separator.
bool LeavesFolder(const std::string& name)
{
    if (name.empty() || HasDriveLetter(name) || IsSeparator(name[0]))
        return true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        if (end - start == 2 && name.compare(start, 2, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool MatchesExtension(const std::string& name, const char* extension)
{
    if (extension == nullptr || extension[0] == '\0')
        return true;
    std::string own = GetExtension(name);
    if (!own.empty() && own[0] == '.')
        own.erase(0, 1);
    return StrICmp(own, extension) == 0;
}

// The largest expansion deflate can reach is a little above 1,032 to 1; a declared size
// beyond that cannot be real and must not drive an allocation.
bool PlausibleSize(const CUnzipper::FileInfo& info)
{
    if (info.uncompressedSize > SIZE_MAX - 1)
        return false;
    if (info.compressionMethod == 0)
        return info.uncompressedSize <= info.compressedSize;
    return info.uncompressedSize / 1100 <= info.compressedSize + 1;
}

} // namespace

// ---- CUnzipper ---------------------------------------------------------------------------------

CUnzipper::CUnzipper() = default;

CUnzipper::CUnzipper(const std::string& archivePath)
{
    OpenZip(archivePath);
}

CUnzipper::~CUnzipper()
{
    CloseZip();
}

bool CUnzipper::OpenZip(const std::string& archivePath)
{
    CloseZip();
    if (archivePath.empty())
        return false;
    std::string fullPath;
    if (!GetFullPath(fullPath, archivePath))
        return false;
    std::string native = ToNativePath(fullPath);
    if (native.empty())
        return false;
    const std::string found = FindNativePathNoCase(native);
    if (!found.empty())
        native = found;
    m_zip = OpenArchiveView(native);
    if (m_zip == nullptr)
        return false;
    std::string drive, directory, name, extension;
    SplitPath(fullPath, drive, directory, name, extension);
    m_outputFolder = drive + directory + name;
    return true;
}

bool CUnzipper::CloseZip()
{
    m_outputFolder.clear();
    if (m_zip == nullptr)
        return true;
    unzCloseCurrentFile(m_zip);
    const int result = unzClose(m_zip);
    m_zip = nullptr;
    return result == UNZ_OK;
}

bool CUnzipper::SetOutputFolder(const std::string& folder)
{
    if (!IsFolderOrMissing(folder))
        return false;
    m_outputFolder = folder;
    return CreateFolder(folder);
}

uint32_t CUnzipper::GetFileCount()
{
    if (m_zip == nullptr)
        return 0;
    unz_global_info64 info{};
    if (unzGetGlobalInfo64(m_zip, &info) != UNZ_OK)
        return 0;
    return info.number_entry > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(info.number_entry);
}

bool CUnzipper::GotoFirstFile(const char* extension)
{
    if (m_zip == nullptr || unzGoToFirstFile(m_zip) != UNZ_OK)
        return false;
    if (extension == nullptr || extension[0] == '\0')
        return true;
    FileInfo info;
    if (!GetFileInfo(info))
        return false;
    if (MatchesExtension(info.name, extension))
        return true;
    return GotoNextFile(extension);
}

bool CUnzipper::GotoNextFile(const char* extension)
{
    if (m_zip == nullptr)
        return false;
    FileInfo info;
    while (unzGoToNextFile(m_zip) == UNZ_OK) {
        if (extension == nullptr || extension[0] == '\0')
            return true;
        if (!GetFileInfo(info))
            return false;
        if (MatchesExtension(info.name, extension))
            return true;
    }
    return false;
}

bool CUnzipper::GotoFileAt(int index)
{
    if (m_zip == nullptr || index < 0 || static_cast<uint32_t>(index) >= GetFileCount())
        return false;
    if (unzGoToFirstFile(m_zip) != UNZ_OK)
        return false;
    for (int i = 0; i < index; ++i) {
        if (unzGoToNextFile(m_zip) != UNZ_OK)
            return false;
    }
    return true;
}

bool CUnzipper::GotoFileByName(const std::string& name, bool ignoreFolders)
{
    if (m_zip == nullptr)
        return false;
    std::string wanted = name;
    ConvertSlashes(wanted);
    FileInfo info;
    for (int pass = 0; pass < (ignoreFolders ? 2 : 1); ++pass) {
        if (unzGoToFirstFile(m_zip) != UNZ_OK)
            return false;
        do {
            if (!GetFileInfo(info))
                return false;
            const std::string& candidate = pass == 0 ? info.name : GetFileName(info.name);
            if (StrICmp(candidate, wanted) == 0)
                return true;
        } while (unzGoToNextFile(m_zip) == UNZ_OK);
    }
    return false;
}

bool CUnzipper::GetFileInfo(FileInfo& info)
{
    info = FileInfo();
    if (m_zip == nullptr)
        return false;
    unz_file_info64 raw{};
    if (unzGetCurrentFileInfo64(m_zip, &raw, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    std::vector<char> name(raw.size_filename + 1, '\0');
    std::vector<char> comment(raw.size_file_comment + 1, '\0');
    if (unzGetCurrentFileInfo64(m_zip, &raw, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                comment.data(), static_cast<uLong>(comment.size())) != UNZ_OK)
        return false;
    info.name.assign(name.data(), raw.size_filename);
    ConvertSlashes(info.name);
    info.comment.assign(comment.data(), raw.size_file_comment);
    info.versionMadeBy = static_cast<uint16_t>(raw.version);
    info.versionNeeded = static_cast<uint16_t>(raw.version_needed);
    info.flags = static_cast<uint16_t>(raw.flag);
    info.compressionMethod = static_cast<uint16_t>(raw.compression_method);
    info.dosDateTime = static_cast<uint32_t>(raw.dosDate);
    info.crc = static_cast<uint32_t>(raw.crc);
    info.compressedSize = raw.compressed_size;
    info.uncompressedSize = raw.uncompressed_size;
    info.internalAttributes = static_cast<uint32_t>(raw.internal_fa);
    info.externalAttributes = static_cast<uint32_t>(raw.external_fa);
    info.folder = (info.externalAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
                  (!info.name.empty() && info.name.back() == '\\');
    return true;
}

bool CUnzipper::GetFileInfoAt(int index, FileInfo& info)
{
    return GotoFileAt(index) && GetFileInfo(info);
}

bool CUnzipper::UnzipToStream(MemStream** outStream)
{
    if (m_zip == nullptr || outStream == nullptr)
        return false;
    FileInfo info;
    if (!GetFileInfo(info) || !PlausibleSize(info))
        return false;
    if (unzOpenCurrentFilePassword(m_zip, m_password.empty() ? nullptr : m_password.c_str()) != UNZ_OK)
        return false;

    const uint64_t size = info.uncompressedSize;
    auto* buffer = new (std::nothrow) uint8_t[size > 0 ? static_cast<size_t>(size) : 1];
    if (buffer == nullptr) {
        unzCloseCurrentFile(m_zip);
        return false;
    }
    // Never ask for more than the declared size is left; the decompressor may hold more
    // (the CRC at close tells) or less (the count tells).
    uint64_t got = 0;
    bool ok = true;
    while (got < size) {
        const uint64_t left = size - got;
        const unsigned chunk = left < kChunk ? static_cast<unsigned>(left) : kChunk;
        const int n = unzReadCurrentFile(m_zip, buffer + got, chunk);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        got += static_cast<uint64_t>(n);
    }
    // Closing checks the CRC once the declared size was read.
    const int closed = unzCloseCurrentFile(m_zip);
    if (!ok || got != size || closed != UNZ_OK) {
        delete[] buffer;
        return false;
    }
    auto* stream = new MemStream;
    stream->Attach(buffer, size, MemStream::OWNED);
    *outStream = stream;
    return true;
}

bool CUnzipper::UnzipFile(const std::string& folder, bool ignoreFolders)
{
    if (m_zip == nullptr)
        return false;
    std::string destination = folder.empty() ? m_outputFolder : folder;
    ConvertSlashes(destination);
    if (!CreateFolder(destination))
        return false;
    TrimFolderEnd(destination);

    FileInfo info;
    if (!GetFileInfo(info))
        return false;
    std::string name = info.name;
    if (info.folder) {
        while (!name.empty() && name.back() == '\\')
            name.pop_back();
    }
    if (LeavesFolder(name))
        return false;
    if (info.folder)
        return CreateFolder(destination + "\\" + name);
    if (ignoreFolders)
        name = GetFileName(name);
    if (name.empty())
        return false;

    const std::string target = MakePath("", destination, name, "");
    if (!CreateFilePath(target) || !PlausibleSize(info))
        return false;

    // The data goes to a temporary file beside the target, which replaces the target
    // only once the whole entry was read and its CRC matched: a wrong password or a
    // damaged entry leaves an existing file as it was.
    if (unzOpenCurrentFilePassword(m_zip, m_password.empty() ? nullptr : m_password.c_str()) != UNZ_OK)
        return false;
    ReplacementFile file(target);
    bool ok = file.IsOpen();
    std::vector<uint8_t> buffer(ok ? kChunk : 0);
    uint64_t got = 0;
    while (ok && got < info.uncompressedSize) {
        const uint64_t left = info.uncompressedSize - got;
        const unsigned chunk = left < kChunk ? static_cast<unsigned>(left) : kChunk;
        const int n = unzReadCurrentFile(m_zip, buffer.data(), chunk);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        ok = file.Write(buffer.data(), static_cast<uint64_t>(n));
        got += static_cast<uint64_t>(n);
    }
    const int closed = unzCloseCurrentFile(m_zip);
    if (!ok || got != info.uncompressedSize || closed != UNZ_OK || !file.Commit(true))
        return false;
    SetFileModTime(target, info.dosDateTime);
    return true;
}

bool CUnzipper::UnzipFileAt(int index, const std::string& folder, bool ignoreFolders)
{
    return GotoFileAt(index) && UnzipFile(folder, ignoreFolders);
}

bool CUnzipper::UnzipTo(const std::string& folder, bool ignoreFolders)
{
    if (m_zip == nullptr || folder.empty() || !CreateFolder(folder))
        return false;
    if (GetFileCount() == 0 || unzGoToFirstFile(m_zip) != UNZ_OK)
        return false;
    do {
        if (!UnzipFile(folder, ignoreFolders))
            return false;
    } while (unzGoToNextFile(m_zip) == UNZ_OK);
    return true;
}

bool CUnzipper::Unzip(bool ignoreFolders)
{
    const std::string folder = m_outputFolder;
    return UnzipTo(folder, ignoreFolders);
}

bool CUnzipper::UnzipArchiveTo(const std::string& archivePath, const std::string& folder, bool ignoreFolders)
{
    CUnzipper unzipper;
    return unzipper.OpenZip(archivePath) && unzipper.UnzipTo(folder, ignoreFolders);
}

bool CUnzipper::CreateFolder(const std::string& folder)
{
    if (folder.empty() || folder.size() >= kPathLimit)
        return false;
    std::string path = folder;
    ConvertSlashes(path);
    TrimFolderEnd(path);
    if (path.empty())
        return !folder.empty() && IsSeparator(folder[0]); // the root folder itself
    struct stat st;
    const std::string native = ToNativePath(path);
    if (!native.empty() && stat(native.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos && HasDriveLetter(path))
        return true; // a bare drive
    if (cut != std::string::npos && cut > 0 && !CreateFolder(path.substr(0, cut)))
        return false;
    CreateDirectories(path);
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CUnzipper::CreateFilePath(const std::string& filePath)
{
    std::string path = filePath;
    ConvertSlashes(path);
    const size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos)
        return false;
    if (cut == 0)
        return true; // a file in the root folder
    return CreateFolder(path.substr(0, cut));
}

bool CUnzipper::SetFileModTime(const std::string& filePath, uint32_t dosDateTime)
{
    const std::string native = ToNativePath(filePath);
    if (native.empty())
        return false;
    std::tm local{};
    local.tm_year = static_cast<int>((dosDateTime >> 25) & 0x7F) + 80;
    local.tm_mon = static_cast<int>((dosDateTime >> 21) & 0x0F) - 1;
    local.tm_mday = static_cast<int>((dosDateTime >> 16) & 0x1F);
    local.tm_hour = static_cast<int>((dosDateTime >> 11) & 0x1F);
    local.tm_min = static_cast<int>((dosDateTime >> 5) & 0x3F);
    local.tm_sec = static_cast<int>((dosDateTime & 0x1F) * 2);
    local.tm_isdst = -1;
    const std::time_t when = mktime(&local);
    if (when == static_cast<std::time_t>(-1))
        return false;
    // Last-write time set, access time kept (Linux keeps no creation time to set).
    const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    return utimensat(AT_FDCWD, native.c_str(), times, 0) == 0;
}

} // namespace Orvane::Core
