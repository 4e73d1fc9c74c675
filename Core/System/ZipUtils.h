#pragma once
// Zip archives as handles and streams. The project archive travels appended to the
// executable: the application opens it with OpenZipFile, gives the handle its password
// and mounts it (BaseFileStream::SetMountedArchive); from then on every file opened by
// name is found in the archive, decompressed whole into memory and handed back as a
// MemStream. The module also writes archives and extracts them to disk.
//
// Failures are logged as assertions (source System\ZipUtils) and answered with false or
// null; the handle stays usable. The password is only carried to the zip reader and
// writer: it is never logged.

#include "Core/System/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Core {

class CZipper;

namespace ZipUtils {

class ZipFile {
public:
    // An entry decompressed ahead of time: the stored name (every '/' turned into '\')
    // and a MemStream holding its bytes.
    struct CachedEntry {
        std::string name;
        Stream* stream = nullptr;
        ~CachedEntry();
    };

    // A read-only view of one cached entry. All handles of an entry share its stream and
    // so its position; opening a new handle rewinds it.
    class CachedFileStreamHandle : public Stream {
    public:
        explicit CachedFileStreamHandle(Stream* shared) : m_shared(shared) {}
        uint64_t Read(void* buffer, uint64_t count) override { return m_shared->Read(buffer, count); }
        uint64_t Write(const void*, uint64_t) override { return 0; }
        uint64_t GetSize() override { return m_shared->GetSize(); }
        uint64_t Tell() override { return m_shared->Tell(); }
        uint64_t Seek(int64_t offset, int32_t origin) override { return m_shared->Seek(offset, origin); }

    private:
        Stream* m_shared;
    };

    ZipFile();
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    const std::string& GetPath() const { return m_path; }
    // Used for every entry read or added; the owner sets it after opening.
    const std::string& GetPassword() const { return m_password; }
    void SetPassword(const std::string& password) { m_password = password; }
    // The open writer of a write handle; null for a read handle.
    CZipper* GetWriter() const { return m_writer; }

    // Deletes every cached entry.
    void CloseCachedHandles();
    // A new handle on the matching cached entry (stream rewound), or null.
    Stream* OpenCachedHandle(const std::string& name);
    // The first cached entry named like the name without its drive, ASCII case ignored.
    CachedEntry* FindCachedEntry(const std::string& name);
    size_t GetCachedCount() const { return m_cache.size(); }

    // The archive's directory, read once and kept (with the archive file open) while the
    // file on disk stays the same; null when the archive cannot be read. Safe to call
    // from several threads.
    struct Directory;
    std::shared_ptr<const Directory> GetDirectory();

private:
    friend bool OpenZipFile(const std::string&, ZipFile**);
    friend bool OpenZipFileForWriting(const std::string&, ZipFile**, bool);
    friend bool CacheAllFiles(ZipFile*);

    CZipper* m_writer = nullptr;
    std::string m_path;
    std::string m_password;
    std::vector<CachedEntry*> m_cache;
    struct DirectoryState;
    std::unique_ptr<DirectoryState> m_directory;
};

// Test-opens the archive and answers a new read handle (empty password, empty cache).
bool OpenZipFile(const std::string& path, ZipFile** outHandle);
// Opens one entry as a new MemStream (or, once the cache holds entries, a cached handle).
// Names match without drive and leading separators, either separator, ASCII case
// ignored; the first match in archive order wins. A wrong password answers false.
bool OpenFileInZip(ZipFile* handle, const std::string& name, Stream** outStream, const char* password);
// Fills the cache with every entry; answers whether every entry was cached.
bool CacheAllFiles(ZipFile* handle);
// True when the archive holds an entry of that name (reads only the directory).
bool ContainsFile(const std::string& archivePath, const std::string& name);
// Replaces any file at the path with an empty archive.
bool CreateZipFile(const std::string& path);
// Creates the archive when missing, then opens it for writing (appending when asked);
// the writer stays open until the handle is destroyed.
bool OpenZipFileForWriting(const std::string& path, ZipFile** outHandle, bool append);
bool AddDataToZip(ZipFile* handle, const void* data, uint64_t length, const std::string& name);
// Adds the file under its own path without the drive.
bool AddFileToZip(ZipFile* handle, const std::string& filePath);
// Adds the file in the entry name's folder under the file's own name.
bool AddFileToZipPath(ZipFile* handle, const std::string& filePath, const std::string& entryName);
// Copies every entry but the named one from source to destination through memory.
bool CopyZipExcept(ZipFile* source, ZipFile* destination, const std::string& name);
bool ExtractZipFile(const std::string& archivePath, const std::string& folder, const char* password);
bool ExtractFileFromZip(ZipFile* handle, const std::string& name, const std::string& folder);
// Logs "not implemented yet" and answers false.
bool ReportNotImplemented();

} // namespace ZipUtils
} // namespace Orvane::Core
