#include "Core/System/ZipUtils.h"

#include "Core/System/FileUtils.h"
#include "Core/System/Log.h"
#include "Core/System/MemStream.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "Core/System/Unzipper.h"
#include "Core/System/Zipper.h"

#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace Orvane::Core::ZipUtils {

namespace {

const char* const kModule = "System\\ZipUtils";
// Entry names were carried in buffers of this size.
constexpr size_t kNameLimit = 2048;

// The name entries are compared with: no drive, no leading separators, '\' only.
std::string EntryKey(const std::string& name)
{
    std::string key = GetPathWithoutDrive(name);
    ConvertSlashes(key);
    return key;
}

// The directory's table hashes and compares names as StrICmp does: ASCII case ignored, up
// to the first NUL byte.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct NameHash {
    size_t operator()(const std::string& name) const
    {
        uint64_t hash = 1469598103934665603ull;
        for (size_t i = 0; i < name.size() && name[i] != '\0'; ++i)
            hash = (hash ^ static_cast<uint8_t>(AsciiLower(name[i]))) * 1099511628211ull;
        return static_cast<size_t>(hash);
    }
};

struct NameEqual {
    bool operator()(const std::string& a, const std::string& b) const { return StrICmp(a, b) == 0; }
};

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

// ---- The archive's directory ----------------------------------------------------------------
//
// Opening an entry by name used to reopen the archive, find its end records and walk its
// directory up to the entry, for every file a loader opened. The directory is now read
// once per handle: each entry's information, where its stored data begins, and a table
// from name to the first entry of that name in archive order. The archive file stays
// open and entries are read from it with positioned reads, so opens on several threads
// share it. Every open checks that the file is still the one that was read (still named,
// same size and change times) and reads the directory again when it is not, so the
// answers are those a fresh read of the archive would give. (A relative archive path is
// resolved when the directory is read.)

struct ZipFile::Directory {
    struct Entry {
        CUnzipper::FileInfo info;
        uint64_t dataOffset = 0;
        bool readable = false; // its local header was found
    };

    Directory() = default;
    ~Directory()
    {
        if (fd >= 0)
            close(fd);
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    int fd = -1;
    struct stat identity {};
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t, NameHash, NameEqual> firstByKey;
    // False when an entry's information could not be read: the walk stopped there, and a
    // name not found before it fails with a message.
    bool complete = true;
};

struct ZipFile::DirectoryState {
    std::mutex mutex;
    std::shared_ptr<const Directory> current;
};

std::shared_ptr<const ZipFile::Directory> ZipFile::GetDirectory()
{
    std::lock_guard<std::mutex> lock(m_directory->mutex);
    if (m_directory->current) {
        // The open file itself is asked (cheaper than a lookup of the path): changed in
        // place, its size or change times differ; deleted or replaced by another file
        // under its name, it has no name left.
        const Directory& current = *m_directory->current;
        struct stat st;
        if (fstat(current.fd, &st) == 0 && st.st_nlink > 0 && SameFile(st, current.identity))
            return m_directory->current;
        m_directory->current.reset();
    }

    CUnzipper unzipper;
    if (!unzipper.OpenZip(m_path))
        return nullptr;
    auto directory = std::make_shared<Directory>();
    directory->fd = open(unzipper.GetNativePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (directory->fd < 0 || fstat(directory->fd, &directory->identity) != 0)
        return nullptr;
    if (unzipper.GetFileCount() > 0 && unzipper.GotoFirstFile()) {
        do {
            Directory::Entry entry;
            if (!unzipper.GetFileInfo(entry.info)) {
                directory->complete = false;
                break;
            }
            entry.readable = unzipper.GetCurrentDataOffset(entry.dataOffset);
            directory->firstByKey.emplace(entry.info.name, directory->entries.size());
            directory->entries.push_back(std::move(entry));
        } while (unzipper.GotoNextFile());
    }
    m_directory->current = directory;
    return directory;
}

// ---- ZipFile -------------------------------------------------------------------------------

ZipFile::CachedEntry::~CachedEntry()
{
    delete stream;
}

ZipFile::ZipFile() : m_directory(std::make_unique<DirectoryState>()) {}

ZipFile::~ZipFile()
{
    CloseCachedHandles();
    delete m_writer; // closing writes the archive's central directory
    m_writer = nullptr;
}

void ZipFile::CloseCachedHandles()
{
    for (CachedEntry* entry : m_cache)
        delete entry;
    m_cache.clear();
}

ZipFile::CachedEntry* ZipFile::FindCachedEntry(const std::string& name)
{
    const std::string key = EntryKey(name);
    for (CachedEntry* entry : m_cache) {
        if (StrICmp(entry->name, key) == 0)
            return entry;
    }
    return nullptr;
}

Stream* ZipFile::OpenCachedHandle(const std::string& name)
{
    CachedEntry* entry = FindCachedEntry(name);
    if (entry == nullptr || entry->stream == nullptr)
        return nullptr;
    entry->stream->Seek(0, SEEK_ORIGIN_BEGIN);
    return new CachedFileStreamHandle(entry->stream);
}

// ---- Reading ---------------------------------------------------------------------------------

bool OpenZipFile(const std::string& path, ZipFile** outHandle)
{
    CUnzipper unzipper;
    if (outHandle == nullptr || !unzipper.OpenZip(path)) {
        ORV_FAIL(kModule) << "unable to open zipFile: " << path;
        return false;
    }
    unzipper.CloseZip();
    auto* handle = new ZipFile;
    handle->m_path = path;
    *outHandle = handle;
    return true;
}

bool OpenFileInZip(ZipFile* handle, const std::string& name, Stream** outStream, const char* password)
{
    if (handle == nullptr) {
        ORV_FAIL(kModule) << "invalid handle";
        return false;
    }
    if (outStream == nullptr || name.size() >= kNameLimit)
        return false;
    if (handle->GetCachedCount() > 0) {
        Stream* cached = handle->OpenCachedHandle(name);
        if (cached == nullptr)
            return false;
        *outStream = cached;
        return true;
    }

    const std::shared_ptr<const ZipFile::Directory> directory = handle->GetDirectory();
    if (!directory)
        return false;
    const std::string wanted = EntryKey(name);
    const auto found = directory->firstByKey.find(wanted);
    if (found == directory->firstByKey.end()) {
        if (!directory->complete)
            ORV_FAIL(kModule) << "unable to get fileInfo for file: " << wanted;
        return false;
    }
    const ZipFile::Directory::Entry& entry = directory->entries[found->second];
    MemStream* stream = nullptr;
    if (!entry.readable ||
        !CUnzipper::ReadEntryToStream(directory->fd, entry.dataOffset, entry.info, password != nullptr ? password : "",
                                      &stream))
        return false;
    *outStream = stream;
    return true;
}

bool CacheAllFiles(ZipFile* handle)
{
    if (handle == nullptr) {
        ORV_FAIL(kModule) << "invalid handle";
        return false;
    }
    handle->CloseCachedHandles();
    CUnzipper unzipper;
    unzipper.SetPassword(handle->GetPassword());
    if (!unzipper.OpenZip(handle->GetPath())) {
        ORV_FAIL(kModule) << "unable to open zipFile: " << handle->GetPath();
        return false;
    }
    if (unzipper.GetFileCount() == 0 || !unzipper.GotoFirstFile())
        return true; // nothing to cache
    bool all = true;
    CUnzipper::FileInfo info;
    do {
        if (!unzipper.GetFileInfo(info)) {
            ORV_FAIL(kModule) << "unable to get fileInfo for file ";
            return false;
        }
        MemStream* stream = nullptr;
        if (!unzipper.UnzipToStream(&stream)) {
            ORV_FAIL(kModule) << "unable to unzip file to stream";
            all = false;
            continue;
        }
        auto* entry = new ZipFile::CachedEntry;
        entry->name = info.name;
        entry->stream = stream;
        handle->m_cache.push_back(entry);
    } while (unzipper.GotoNextFile());
    return all;
}

bool ContainsFile(const std::string& archivePath, const std::string& name)
{
    CUnzipper unzipper;
    if (!unzipper.OpenZip(archivePath)) {
        ORV_FAIL(kModule) << "unable to open zipFile: " << archivePath;
        return false;
    }
    if (name.size() >= kNameLimit || unzipper.GetFileCount() == 0 || !unzipper.GotoFirstFile())
        return false;
    const std::string wanted = EntryKey(name);
    CUnzipper::FileInfo info;
    do {
        if (!unzipper.GetFileInfo(info)) {
            ORV_FAIL(kModule) << "unable to get fileInfo for file: " << wanted;
            return false;
        }
        if (StrICmp(info.name, wanted) == 0)
            return true;
    } while (unzipper.GotoNextFile());
    return false;
}

// ---- Writing ---------------------------------------------------------------------------------

bool CreateZipFile(const std::string& path)
{
    const std::string native = ToNativePath(path);
    if (!native.empty())
        unlink(native.c_str());
    CZipper zipper;
    if (!zipper.OpenZip(path, nullptr, false) || !zipper.CloseZip()) {
        ORV_FAIL(kModule) << "unable to create zipFile: " << path;
        return false;
    }
    return true;
}

bool OpenZipFileForWriting(const std::string& path, ZipFile** outHandle, bool append)
{
    if (outHandle == nullptr) {
        ORV_FAIL(kModule) << "invalid file";
        return false;
    }
    if (!FileExists(path) && !CreateZipFile(path))
        return false;
    auto* writer = new CZipper;
    if (!writer->OpenZip(path, nullptr, append)) {
        delete writer;
        ORV_FAIL(kModule) << "unable to open zipFile: " << path;
        return false;
    }
    auto* handle = new ZipFile;
    handle->m_path = path;
    handle->m_writer = writer;
    *outHandle = handle;
    return true;
}

bool AddDataToZip(ZipFile* handle, const void* data, uint64_t length, const std::string& name)
{
    if (handle == nullptr || handle->GetWriter() == nullptr) {
        ORV_FAIL(kModule) << "invalid handle";
        return false;
    }
    if (data == nullptr || length == 0) {
        ORV_FAIL(kModule) << "invalid data/size";
        return false;
    }
    if (name.size() >= kNameLimit)
        return false;
    CZipper* writer = handle->GetWriter();
    writer->SetPassword(handle->GetPassword());
    if (!writer->AddDataToZip(data, length, GetPathWithoutDrive(name))) {
        ORV_FAIL(kModule) << "unable to add file to zip: " << name;
        return false;
    }
    return true;
}

bool AddFileToZipPath(ZipFile* handle, const std::string& filePath, const std::string& entryName)
{
    if (handle == nullptr || handle->GetWriter() == nullptr) {
        ORV_FAIL(kModule) << "invalid handle";
        return false;
    }
    if (filePath.size() >= kNameLimit || entryName.size() >= kNameLimit)
        return false;
    CZipper* writer = handle->GetWriter();
    writer->SetPassword(handle->GetPassword());
    if (!writer->AddFileToZipFolder(filePath, GetPathWithoutDrive(entryName))) {
        ORV_FAIL(kModule) << "unable to add file to zip: " << filePath;
        return false;
    }
    return true;
}

bool AddFileToZip(ZipFile* handle, const std::string& filePath)
{
    return AddFileToZipPath(handle, filePath, filePath);
}

bool CopyZipExcept(ZipFile* source, ZipFile* destination, const std::string& name)
{
    if (source == nullptr || destination == nullptr || destination->GetWriter() == nullptr) {
        ORV_FAIL(kModule) << "invalid handle";
        return false;
    }
    CUnzipper unzipper;
    unzipper.SetPassword(source->GetPassword());
    if (!unzipper.OpenZip(source->GetPath())) {
        ORV_FAIL(kModule) << "unable to open zipFile: " << source->GetPath();
        return false;
    }
    if (unzipper.GetFileCount() == 0)
        return true;
    if (!unzipper.GotoFirstFile())
        return false;
    std::string skipped = name;
    ConvertSlashes(skipped);
    CUnzipper::FileInfo info;
    do {
        if (!unzipper.GetFileInfo(info))
            return false;
        if (StrICmp(info.name, skipped) == 0)
            continue;
        MemStream* stream = nullptr;
        if (!unzipper.UnzipToStream(&stream)) {
            ORV_FAIL(kModule) << "unable to unzip file to stream: " << info.name;
            return false;
        }
        bool added;
        if (stream->GetSize() > 0) {
            added = AddDataToZip(destination, stream->GetData(), stream->GetSize(), info.name);
        } else {
            // Empty entries (and folders) are copied as empty entries.
            CZipper* writer = destination->GetWriter();
            writer->SetPassword(destination->GetPassword());
            static const uint8_t kEmpty = 0;
            added = writer->AddDataToZip(&kEmpty, 0, info.name);
        }
        delete stream;
        if (!added)
            return false;
    } while (unzipper.GotoNextFile());
    return true;
}

// ---- Extracting -----------------------------------------------------------------------------

bool ExtractZipFile(const std::string& archivePath, const std::string& folder, const char* password)
{
    CUnzipper unzipper;
    unzipper.SetPassword(password != nullptr ? password : "");
    if (!unzipper.OpenZip(archivePath)) {
        ORV_FAIL(kModule) << "unable to open zipFile: " << archivePath;
        return false;
    }
    return CUnzipper::CreateFolder(folder) && unzipper.UnzipTo(folder, false);
}

bool ExtractFileFromZip(ZipFile* handle, const std::string& name, const std::string& folder)
{
    if (handle == nullptr) {
        ORV_FAIL(kModule) << "invalid handle";
        return false;
    }
    CUnzipper unzipper;
    unzipper.SetPassword(handle->GetPassword());
    if (!unzipper.OpenZip(handle->GetPath())) {
        ORV_FAIL(kModule) << "unable to open zipFile: " << handle->GetPath();
        return false;
    }
    if (name.size() >= kNameLimit || unzipper.GetFileCount() == 0 || !unzipper.GotoFirstFile())
        return false;
    const std::string wanted = EntryKey(name);
    CUnzipper::FileInfo info;
    do {
        if (!unzipper.GetFileInfo(info)) {
            ORV_FAIL(kModule) << "unable to get fileInfo for file: " << name;
            return false;
        }
        if (StrICmp(info.name, wanted) == 0) {
            if (!unzipper.UnzipFile(folder, false)) {
                ORV_FAIL(kModule) << "unable to unzip file to stream: " << name;
                return false;
            }
            return true;
        }
    } while (unzipper.GotoNextFile());
    return false;
}

bool ReportNotImplemented()
{
    ORV_FAIL(kModule) << "not implemented yet";
    return false;
}

} // namespace Orvane::Core::ZipUtils
