#include "Core/System/Unzipper.h"

#include "Core/System/FileUtils.h"
#include "Core/System/MemStream.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "Core/System/ZipCrypto.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <vector>
#include <zlib.h>

namespace Orvane::Core {

namespace {

constexpr size_t kPathLimit = 2048;
constexpr unsigned kChunk = 1u << 16;
// Compressed bytes are read in pieces of at most this size when decoding into memory.
constexpr uint64_t kInputPiece = 1u << 18;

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

struct ArchiveLocation {
    bool found = false;      // an end record was found
    bool incomplete = false; // the file ends inside its end record: cut short
    uint64_t start = 0;      // where the archive's own offsets count from
    uint64_t entries = 0;    // entries the end record announces
};

ArchiveLocation LocateArchive(FILE* file, uint64_t fileSize)
{
    ArchiveLocation location;
    // The end record (22 bytes plus a comment of up to 65,535) and the zip64 records
    // in front of it lie in the tail of the file.
    const uint64_t tailSize = fileSize < 0x30000 ? fileSize : 0x30000;
    const uint64_t tailStart = fileSize - tailSize;
    std::vector<uint8_t> tail(static_cast<size_t>(tailSize));
    if (tailSize < 22 || !ReadAt(file, tailStart, tail.data(), tail.size()))
        return location;

    // A file cut inside its end record: the library would take the record's missing bytes
    // as zeros (it counts a read past the end as success) and read the rest as whole.
    for (int64_t i = static_cast<int64_t>(tailSize) - 4; i >= 0 && i > static_cast<int64_t>(tailSize) - 22; --i) {
        if (Get32(&tail[static_cast<size_t>(i)]) == kEndSignature) {
            location.incomplete = true;
            return location;
        }
    }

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
        return location;
    location.found = true;
    if (static_cast<uint64_t>(end) + 22 + Get16(&tail[static_cast<size_t>(end) + 20]) > tailSize) {
        // The comment the record announces runs past the end of the file.
        location.incomplete = true;
        return location;
    }
    const uint64_t endPos = tailStart + static_cast<uint64_t>(end);
    const uint8_t* record = &tail[static_cast<size_t>(end)];
    uint64_t entries = Get16(record + 10);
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
            return location;
        const uint64_t recordPos = tailStart + static_cast<uint64_t>(found);
        if (recordPos < statedOffset || locatorPos <= recordPos)
            return location;
        start = recordPos - statedOffset;
        entries = Get64(&tail[static_cast<size_t>(found) + 32]);
        directorySize = Get64(&tail[static_cast<size_t>(found) + 40]);
        directoryOffset = Get64(&tail[static_cast<size_t>(found) + 48]);
    } else {
        if (directoryOffset == 0xFFFFFFFFu || directorySize == 0xFFFFFFFFu)
            return location;
        if (endPos < directoryOffset + directorySize)
            return location;
        start = endPos - (directoryOffset + directorySize);
    }
    location.entries = entries;
    // The central directory must begin where the offsets say.
    if (entries > 0 && start > 0 && !HasSignature(file, start + directoryOffset, kCentralSignature))
        return location;
    location.start = start;
    return location;
}

// Where the archive begins in its file, and the file's size.
struct ArchiveExtent {
    uint64_t start = 0;
    uint64_t fileSize = 0;
};

// An entry's stored bytes must lie inside the file before its stated size is allocated:
// a header may state any size.
bool EntryInsideFile(uint64_t dataOffset, const CUnzipper::FileInfo& info, uint64_t fileSize)
{
    return dataOffset <= fileSize && info.compressedSize <= fileSize - dataOffset;
}

struct ArchiveView {
    FILE* file = nullptr;
    uint64_t start = 0;
};

// The opaque value of the file functions points at where the view's start is reported.
voidpf ZCALLBACK ViewOpen(voidpf opaque, const void* filename, int mode)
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
    const ArchiveLocation location = LocateArchive(file, static_cast<uint64_t>(st.st_size));
    if (location.incomplete) {
        fclose(file);
        delete view;
        return nullptr;
    }
    view->file = file;
    view->start = location.start;
    if (opaque != nullptr)
        *static_cast<ArchiveExtent*>(opaque) = ArchiveExtent{view->start, static_cast<uint64_t>(st.st_size)};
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

unzFile OpenArchiveView(const std::string& nativePath, ArchiveExtent* extent)
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = &ViewOpen;
    functions.zread_file = &ViewRead;
    functions.zwrite_file = &ViewWrite;
    functions.ztell64_file = &ViewTell;
    functions.zseek64_file = &ViewSeek;
    functions.zclose_file = &ViewClose;
    functions.zerror_file = &ViewError;
    functions.opaque = extent;
    return unzOpen2_64(nativePath.c_str(), &functions);
}

// The library cannot open an archive without entries (it misses an end record at the
// very start of the file); such an archive is still a valid, empty one.
bool IsEmptyArchive(const std::string& nativePath)
{
    FILE* file = fopen(nativePath.c_str(), "rbe");
    if (file == nullptr)
        return false;
    struct stat st;
    bool empty = false;
    if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode)) {
        const ArchiveLocation location = LocateArchive(file, static_cast<uint64_t>(st.st_size));
        empty = location.found && !location.incomplete && location.entries == 0;
    }
    fclose(file);
    return empty;
}

// ---- Helpers ---------------------------------------------------------------------------------

// The library misses the zip64 sizes of an entry on 64-bit systems (it compares them
// with a 64-bit all-ones value); they are taken from the zip64 extra field here.
void ApplyZip64Sizes(const uint8_t* extra, size_t size, unz_file_info64& info)
{
    size_t at = 0;
    while (at + 4 <= size) {
        const uint16_t id = Get16(extra + at);
        const size_t length = Get16(extra + at + 2);
        const uint8_t* data = extra + at + 4;
        at += 4 + length;
        if (at > size)
            return;
        if (id != 0x0001)
            continue;
        size_t used = 0;
        if (info.uncompressed_size == 0xFFFFFFFFu && used + 8 <= length) {
            info.uncompressed_size = Get64(data + used);
            used += 8;
        }
        if (info.compressed_size == 0xFFFFFFFFu && used + 8 <= length)
            info.compressed_size = Get64(data + used);
        return;
    }
}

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

// Whether an entry's data can be decoded at all: a believable size, a method we read, and
// a password for an entry encrypted the traditional way.
bool CanDecode(const CUnzipper::FileInfo& info, const std::string& password)
{
    if (!PlausibleSize(info) || (info.compressionMethod != 0 && info.compressionMethod != Z_DEFLATED))
        return false;
    const bool encrypted = (info.flags & 1) != 0;
    return !encrypted || (!password.empty() && (info.flags & 0x40) == 0); // 0x40: strong encryption
}

// Reads the current entry's data: raw from the library, decrypted and inflated here
// (the library on this platform cannot decrypt). Each piece of output goes to the sink.
// Never produces more than the declared size; fewer or more bytes than declared, a data
// error or a CRC mismatch (how a wrong password shows) answer false.
bool ReadCurrentEntry(unzFile zip, const CUnzipper::FileInfo& info, const std::string& password,
                      const std::function<bool(const uint8_t*, size_t)>& sink)
{
    const bool encrypted = (info.flags & 1) != 0;
    if (!CanDecode(info, password))
        return false;
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile3(zip, &method, &level, 1, nullptr) != UNZ_OK)
        return false;

    auto readRaw = [zip](uint8_t* buffer, unsigned size) -> bool {
        unsigned got = 0;
        while (got < size) {
            const int n = unzReadCurrentFile(zip, buffer + got, size - got);
            if (n <= 0)
                return false;
            got += static_cast<unsigned>(n);
        }
        return true;
    };

    std::unique_ptr<ZipCryptoKeys> keys;
    uint64_t compressedLeft = info.compressedSize;
    bool ok = true;
    if (encrypted) {
        // The header's check byte is not trusted: writers differ in what they put there.
        // A wrong password fails the inflate or the CRC below.
        keys = std::make_unique<ZipCryptoKeys>(password);
        uint8_t header[ZipCryptoKeys::HEADER_SIZE];
        ok = compressedLeft >= sizeof(header) && readRaw(header, sizeof(header));
        if (ok) {
            keys->Decrypt(header, sizeof(header));
            compressedLeft -= sizeof(header);
        }
    }

    const bool deflated = info.compressionMethod == Z_DEFLATED;
    z_stream stream{};
    if (ok && deflated)
        ok = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
    const bool inflating = ok && deflated;

    // Both buffers are written before they are read: no zero fill.
    const auto in = std::make_unique_for_overwrite<uint8_t[]>(kChunk);
    const auto out = std::make_unique_for_overwrite<uint8_t[]>(deflated ? kChunk : 1);
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t produced = 0;
    bool ended = !deflated && compressedLeft == 0;
    while (ok && !ended) {
        if (stream.avail_in == 0 && compressedLeft > 0) {
            const unsigned piece = compressedLeft < kChunk ? static_cast<unsigned>(compressedLeft) : kChunk;
            if (!readRaw(in.get(), piece)) {
                ok = false;
                break;
            }
            if (keys)
                keys->Decrypt(in.get(), piece);
            compressedLeft -= piece;
            stream.next_in = in.get();
            stream.avail_in = piece;
        }
        const uint8_t* piece = nullptr;
        size_t have = 0;
        if (!deflated) {
            piece = in.get();
            have = stream.avail_in;
            stream.avail_in = 0;
            ended = compressedLeft == 0;
        } else {
            stream.next_out = out.get();
            stream.avail_out = kChunk;
            const int result = inflate(&stream, Z_NO_FLUSH);
            have = kChunk - stream.avail_out;
            piece = out.get();
            if (result == Z_STREAM_END) {
                ended = true;
            } else if (result == Z_BUF_ERROR) {
                ok = have > 0 || stream.avail_in > 0 || compressedLeft > 0; // no progress: cut short
            } else if (result != Z_OK) {
                ok = false; // data error: damaged data or a wrong password
            }
        }
        if (!ok)
            break;
        if (have > info.uncompressedSize - produced) {
            ok = false; // more than declared
            break;
        }
        if (have > 0) {
            crc = crc32(crc, piece, static_cast<uInt>(have));
            ok = sink(piece, have);
            produced += have;
        }
    }
    if (inflating)
        inflateEnd(&stream);
    unzCloseCurrentFile(zip);
    return ok && produced == info.uncompressedSize && static_cast<uint32_t>(crc) == info.crc;
}

// Decodes an entry's stored data straight into `out`, which holds exactly the declared
// uncompressed size: readRaw(buffer, count) delivers the next count stored bytes or
// answers false. The same checks as ReadCurrentEntry: never more than the declared size,
// and fewer or more bytes, a data error or a CRC mismatch answer false.
template <class ReadRaw>
bool DecodeInto(const CUnzipper::FileInfo& info, const std::string& password, ReadRaw&& readRaw, uint8_t* out)
{
    const uint64_t size = info.uncompressedSize;
    uint64_t left = info.compressedSize;
    std::optional<ZipCryptoKeys> keys;
    if ((info.flags & 1) != 0) {
        // The header's check byte is not trusted (see ReadCurrentEntry).
        keys.emplace(password);
        uint8_t header[ZipCryptoKeys::HEADER_SIZE];
        if (left < sizeof(header) || !readRaw(header, sizeof(header)))
            return false;
        keys->Decrypt(header, sizeof(header));
        left -= sizeof(header);
    }

    if (info.compressionMethod == 0) {
        if (left != size || (size > 0 && !readRaw(out, static_cast<size_t>(size))))
            return false;
        if (keys)
            keys->Decrypt(out, static_cast<size_t>(size));
        return crc32_z(crc32(0L, Z_NULL, 0), out, static_cast<size_t>(size)) == info.crc;
    }

    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    const size_t pieceSize = static_cast<size_t>(left < kInputPiece ? left : kInputPiece);
    const auto in = std::make_unique_for_overwrite<uint8_t[]>(pieceSize > 0 ? pieceSize : 1);
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t produced = 0;
    uint8_t spare = 0; // where inflate goes once the declared size is reached
    bool ok = true;
    bool ended = false;
    while (ok && !ended) {
        if (stream.avail_in == 0 && left > 0) {
            const size_t piece = static_cast<size_t>(left < pieceSize ? left : pieceSize);
            if (!readRaw(in.get(), piece)) {
                ok = false;
                break;
            }
            if (keys)
                keys->Decrypt(in.get(), piece);
            left -= piece;
            stream.next_in = in.get();
            stream.avail_in = static_cast<uInt>(piece);
        }
        const bool full = produced == size;
        uint8_t* target = full ? &spare : out + produced;
        const uint64_t rest = size - produced;
        const uInt room = full ? 1u : static_cast<uInt>(rest < (1u << 30) ? rest : (1u << 30));
        stream.next_out = target;
        stream.avail_out = room;
        // With all input given, Z_FINISH lets an entry that fits its buffer inflate without
        // the library's 32 KiB window.
        const int result = inflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        const uInt have = room - stream.avail_out;
        if (full && have > 0) {
            ok = false; // more than declared
            break;
        }
        if (have > 0) {
            crc = crc32(crc, target, have);
            produced += have;
        }
        if (result == Z_STREAM_END)
            ended = true;
        else if (result == Z_BUF_ERROR)
            ok = have > 0 || stream.avail_in > 0 || left > 0; // no progress: cut short
        else if (result != Z_OK)
            ok = false; // data error: damaged data or a wrong password
    }
    inflateEnd(&stream);
    return ok && produced == size && static_cast<uint32_t>(crc) == info.crc;
}

// A buffer of the entry's declared size (not zero-filled: the decoder writes every byte
// before the stream is handed out), or null.
uint8_t* AllocateEntryBuffer(uint64_t size)
{
    return new (std::nothrow) uint8_t[size > 0 ? static_cast<size_t>(size) : 1];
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
    ArchiveExtent extent;
    m_zip = OpenArchiveView(native, &extent);
    m_viewStart = extent.start;
    m_viewFileSize = extent.fileSize;
    m_empty = m_zip == nullptr && IsEmptyArchive(native);
    if (m_zip == nullptr && !m_empty)
        return false;
    m_nativePath = native;
    std::string drive, directory, name, extension;
    SplitPath(fullPath, drive, directory, name, extension);
    m_outputFolder = drive + directory + name;
    return true;
}

bool CUnzipper::CloseZip()
{
    m_outputFolder.clear();
    m_nativePath.clear();
    m_empty = false;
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
    std::vector<uint8_t> extra(raw.size_file_extra + 1, 0);
    if (unzGetCurrentFileInfo64(m_zip, &raw, name.data(), static_cast<uLong>(name.size()), extra.data(),
                                static_cast<uLong>(extra.size()), comment.data(),
                                static_cast<uLong>(comment.size())) != UNZ_OK)
        return false;
    ApplyZip64Sizes(extra.data(), raw.size_file_extra, raw);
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
    if (!GetFileInfo(info) || !CanDecode(info, m_password))
        return false;
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile3(m_zip, &method, &level, 1, nullptr) != UNZ_OK)
        return false;
    uint8_t* buffer = nullptr;
    if (EntryInsideFile(m_viewStart + unzGetCurrentFileZStreamPos64(m_zip), info, m_viewFileSize))
        buffer = AllocateEntryBuffer(info.uncompressedSize);
    bool ok = buffer != nullptr;
    if (ok) {
        unzFile zip = m_zip;
        ok = DecodeInto(info, m_password, [zip](uint8_t* data, size_t count) {
            while (count > 0) {
                const unsigned ask = count < (1u << 30) ? static_cast<unsigned>(count) : (1u << 30);
                const int n = unzReadCurrentFile(zip, data, ask);
                if (n <= 0)
                    return false;
                data += n;
                count -= static_cast<size_t>(n);
            }
            return true;
        }, buffer);
    }
    unzCloseCurrentFile(m_zip);
    if (!ok) {
        delete[] buffer;
        return false;
    }
    auto* stream = new MemStream;
    stream->Attach(buffer, info.uncompressedSize, MemStream::OWNED);
    *outStream = stream;
    return true;
}

bool CUnzipper::GetCurrentDataOffset(uint64_t& fileOffset)
{
    if (m_zip == nullptr)
        return false;
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile3(m_zip, &method, &level, 1, nullptr) != UNZ_OK)
        return false;
    // The library's positions count within the archive view, which starts at the
    // archive's first byte in the file.
    fileOffset = m_viewStart + unzGetCurrentFileZStreamPos64(m_zip);
    unzCloseCurrentFile(m_zip);
    return true;
}

bool CUnzipper::ReadEntryToStream(int fd, uint64_t dataOffset, const FileInfo& info, const std::string& password,
                                  MemStream** outStream)
{
    if (fd < 0 || outStream == nullptr || !CanDecode(info, password))
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !EntryInsideFile(dataOffset, info, static_cast<uint64_t>(st.st_size)))
        return false;
    uint8_t* buffer = AllocateEntryBuffer(info.uncompressedSize);
    if (buffer == nullptr)
        return false;
    uint64_t position = dataOffset;
    const bool ok = DecodeInto(info, password, [fd, &position](uint8_t* data, size_t count) {
        while (count > 0) {
            const ssize_t n = pread(fd, data, count, static_cast<off_t>(position));
            if (n <= 0)
                return false;
            data += n;
            count -= static_cast<size_t>(n);
            position += static_cast<uint64_t>(n);
        }
        return true;
    }, buffer);
    if (!ok) {
        delete[] buffer;
        return false;
    }
    auto* stream = new MemStream;
    stream->Attach(buffer, info.uncompressedSize, MemStream::OWNED);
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
    ReplacementFile file(target);
    if (!file.IsOpen())
        return false;
    const bool ok = ReadCurrentEntry(m_zip, info, m_password, [&file](const uint8_t* data, size_t length) {
        return file.Write(data, length);
    });
    if (!ok || !file.Commit(true))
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
