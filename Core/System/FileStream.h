#pragma once
// File streams and the search for named files.
//
// Core::FileStream is the stream every reader and writer instantiates for a named file.
// Open for reading walks the calling thread's stack of search directories and, while a
// project archive is mounted, looks the name up inside that archive instead of on the
// disk (the entry is then held as an in-memory inner stream). Create and writes always
// go to the disk.
//
// Search state:
//   - the mounted archive, the root path and the provider flag are process-wide and
//     guarded by a lock;
//   - pushed search directories and a ScopedArchiveOverride belong to the calling thread,
//     so one loader's temporary "disk only" or other-archive lookup is never seen by the
//     loads of other threads.
//
// Paths are system paths (backslash separator of record); disk calls go through
// ToNativePath, and a read open that misses retries with a case-insensitive match of
// each path component.

#include "Core/System/Stream.h"

#include <string>
#include <vector>

namespace Orvane::Core {

namespace ZipUtils {
class ZipFile;
}

// A source of files that Open consults in place of the archive and the disk while the
// provider lookup is enabled. The provider supplied with the system has no files.
class FileProvider {
public:
    FileProvider() = default;
    virtual ~FileProvider() = default;
    FileProvider(const FileProvider&) = delete;
    FileProvider& operator=(const FileProvider&) = delete;

    virtual bool Open(const std::string& path);
    virtual uint64_t Read(void* buffer, uint64_t count);
    virtual uint32_t GetSize();
    virtual uint32_t Tell();
    virtual void Close();

protected:
    void* m_state = nullptr;
};

class BaseFileStream : public Stream {
public:
    BaseFileStream() = default;
    ~BaseFileStream() override;
    BaseFileStream(const BaseFileStream&) = delete;
    BaseFileStream& operator=(const BaseFileStream&) = delete;

    // Without a provider or inner stream these answer 0 or false.
    uint64_t Read(void* buffer, uint64_t count) override;
    bool ReadAt(void* buffer, uint64_t count, uint64_t offset, AsyncIORecord* record = nullptr) override;
    uint64_t Write(const void* buffer, uint64_t count) override;
    uint64_t GetSize() override;
    uint64_t Tell() override;

    // The search: pushed directories, then the path itself; the mounted archive in place
    // of the disk while one is mounted. Answers false (and logs nothing) when not found.
    virtual bool Open(const std::string& path, bool readOnly = true, bool async = false);
    virtual bool Create(const std::string& path, bool truncate = true, bool async = false);
    virtual void Close();
    virtual void WaitPendingIO();
    virtual uint64_t GetAsyncResult(AsyncIORecord* record);
    virtual bool WriteAt(const void* buffer, uint64_t count, uint64_t offset);
    virtual bool OpenExisting(const std::string& path, bool readOnly, bool async) = 0;

    // Cleans the path and opens it on the disk, bypassing the search stack and the archive.
    bool OpenDirect(const std::string& path, bool readOnly = true, bool async = false);

    // The archive entry this stream reads from (type code 1: the whole entry is in memory).
    Stream* GetInnerStream() const { return m_innerStream; }
    FileProvider* GetFileProvider() const { return m_fileProvider; }
    // The cleaned candidate that was opened, or the path that was created.
    const std::string& GetPath() const { return m_path; }
    bool IsAsync() const { return m_async; }

    // ---- Search state ----------------------------------------------------------------

    // The calling thread's search-directory stack; pushers add the trailing backslash.
    static void PushSearchPath(const std::string& directory);
    static void PopSearchPath(); // nothing on an empty stack
    static std::vector<std::string> GetSearchPaths();

    // Last-resort root for disk lookups; empty disables it.
    static void SetRootPath(const std::string& directory);
    static std::string GetRootPath();

    static void SetUseFileProvider(bool use);
    static bool GetUseFileProvider();
    // Makes the providers offered to paths; null restores the supplied one.
    static void SetFileProviderFactory(FileProvider* (*factory)());

    // Process-wide mount (the application's project archive); not owned.
    static void SetMountedArchive(ZipUtils::ZipFile* archive);
    // The archive the calling thread's lookups use: its override when one is active,
    // else the process-wide mount.
    static ZipUtils::ZipFile* GetMountedArchive();

    // Replaces the mounted archive for the calling thread while it lives: null looks on
    // the disk only, another handle looks in that archive. Overrides nest.
    class ScopedArchiveOverride {
    public:
        explicit ScopedArchiveOverride(ZipUtils::ZipFile* archive);
        ~ScopedArchiveOverride();
        ScopedArchiveOverride(const ScopedArchiveOverride&) = delete;
        ScopedArchiveOverride& operator=(const ScopedArchiveOverride&) = delete;

    private:
        bool m_previousActive;
        ZipUtils::ZipFile* m_previousArchive;
    };

    // Pushes a search directory for the calling thread and pops it again.
    class ScopedSearchPath {
    public:
        explicit ScopedSearchPath(const std::string& directory) { PushSearchPath(directory); }
        ~ScopedSearchPath() { PopSearchPath(); }
        ScopedSearchPath(const ScopedSearchPath&) = delete;
        ScopedSearchPath& operator=(const ScopedSearchPath&) = delete;
    };

    // True when the path begins with two backslashes.
    static bool IsUNCPath(const std::string& path);
    // '/' becomes '\'; unless the path began with two backslashes, each pair of adjacent
    // backslashes becomes one (two become one, three two, four two).
    static void CleanPath(std::string& path);

protected:
    bool OpenInArchive(ZipUtils::ZipFile* archive, const std::string& candidate);
    bool OpenWithProvider(const std::string& candidate);
    void ReleaseProvider();

    Stream* m_innerStream = nullptr;
    FileProvider* m_fileProvider = nullptr;
    std::string m_path;
    bool m_async = false;
};

// Disk files through POSIX open/pread/pwrite. The asynchronous mode completes each
// transfer before it returns, keeping the record-based protocol: start with Read,
// Write, ReadAt or WriteAt; finish with WaitPendingIO (own record, position advanced)
// or GetAsyncResult (caller's record, position untouched).
class FileStreamWin32 : public BaseFileStream {
public:
    FileStreamWin32() = default;
    ~FileStreamWin32() override;

    int32_t GetStreamType() const override { return STREAM_TYPE_FILE; }
    uint64_t Read(void* buffer, uint64_t count) override;
    bool ReadAt(void* buffer, uint64_t count, uint64_t offset, AsyncIORecord* record = nullptr) override;
    uint64_t Write(const void* buffer, uint64_t count) override;
    uint64_t GetSize() override;
    uint64_t Tell() override;
    uint64_t Seek(int64_t offset, int32_t origin) override;

    bool Create(const std::string& path, bool truncate = true, bool async = false) override;
    void Close() override;
    void WaitPendingIO() override;
    uint64_t GetAsyncResult(AsyncIORecord* record) override;
    bool WriteAt(const void* buffer, uint64_t count, uint64_t offset) override;
    bool OpenExisting(const std::string& path, bool readOnly, bool async) override;

    // The open file descriptor, -1 when none.
    int GetHandle() const { return m_handle; }

private:
    void CloseHandle();

    int m_handle = -1;
    uint64_t m_position = 0;
    AsyncIORecord m_overlapped;
};

// The class callers instantiate.
class FileStream : public FileStreamWin32 {
public:
    FileStream() = default;
};

} // namespace Orvane::Core
