#include "Core/System/FileStream.h"

#include "Core/System/Log.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "Core/System/ZipUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvane::Core {

namespace {

const char* const kModule = "System\\FileStreamWin32";
// Paths this long exceeded the classic Windows limit; the warnings only inform.
constexpr size_t kStreamLongPath = 260;
// Largest count handed to one pread/pwrite call.
constexpr uint64_t kMaxTransfer = 1u << 30;

// ---- Search state --------------------------------------------------------------------

FileProvider* MakeDefaultProvider()
{
    return new FileProvider;
}

struct SharedSearchState {
    std::mutex lock;
    ZipUtils::ZipFile* mountedArchive = nullptr;
    std::string rootPath;
    bool useFileProvider = false;
    FileProvider* (*providerFactory)() = &MakeDefaultProvider;
};

SharedSearchState& Shared()
{
    static SharedSearchState state;
    return state;
}

struct ThreadSearchState {
    std::vector<std::string> searchPaths;
    bool overrideActive = false;
    ZipUtils::ZipFile* overrideArchive = nullptr;
};

ThreadSearchState& ThisThread()
{
    thread_local ThreadSearchState state;
    return state;
}

// ---- POSIX helpers ----------------------------------------------------------------------

uint64_t PReadAll(int fd, void* buffer, uint64_t count, uint64_t offset, bool& failed)
{
    failed = false;
    uint64_t done = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (done < count) {
        const uint64_t chunk = count - done < kMaxTransfer ? count - done : kMaxTransfer;
        const ssize_t n = pread(fd, bytes + done, static_cast<size_t>(chunk), static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed = true;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<uint64_t>(n);
    }
    return done;
}

uint64_t PWriteAll(int fd, const void* buffer, uint64_t count, uint64_t offset, bool& failed)
{
    failed = false;
    uint64_t done = 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        const uint64_t chunk = count - done < kMaxTransfer ? count - done : kMaxTransfer;
        const ssize_t n = pwrite(fd, bytes + done, static_cast<size_t>(chunk), static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed = true;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<uint64_t>(n);
    }
    return done;
}

// Opens an existing regular file (never a folder), retrying a miss with a
// case-insensitive match of each component.
int OpenExistingNative(const std::string& path, int flags)
{
    const std::string native = ToNativePath(path);
    if (native.empty())
        return -1;
    int fd = open(native.c_str(), flags | O_CLOEXEC);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        const std::string found = FindNativePathNoCase(native);
        if (!found.empty())
            fd = open(found.c_str(), flags | O_CLOEXEC);
    }
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// ---- FileProvider ---------------------------------------------------------------------------

bool FileProvider::Open(const std::string&)
{
    return false;
}

uint64_t FileProvider::Read(void*, uint64_t)
{
    return 0;
}

uint32_t FileProvider::GetSize()
{
    return 0;
}

uint32_t FileProvider::Tell()
{
    return 0;
}

void FileProvider::Close() {}

// ---- BaseFileStream: search state -----------------------------------------------------------

void BaseFileStream::PushSearchPath(const std::string& directory)
{
    ThisThread().searchPaths.push_back(directory);
}

void BaseFileStream::PopSearchPath()
{
    auto& paths = ThisThread().searchPaths;
    if (!paths.empty())
        paths.pop_back();
}

std::vector<std::string> BaseFileStream::GetSearchPaths()
{
    return ThisThread().searchPaths;
}

void BaseFileStream::SetRootPath(const std::string& directory)
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    Shared().rootPath = directory;
}

std::string BaseFileStream::GetRootPath()
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    return Shared().rootPath;
}

void BaseFileStream::SetUseFileProvider(bool use)
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    Shared().useFileProvider = use;
}

bool BaseFileStream::GetUseFileProvider()
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    return Shared().useFileProvider;
}

void BaseFileStream::SetFileProviderFactory(FileProvider* (*factory)())
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    Shared().providerFactory = factory != nullptr ? factory : &MakeDefaultProvider;
}

void BaseFileStream::SetMountedArchive(ZipUtils::ZipFile* archive)
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    Shared().mountedArchive = archive;
}

ZipUtils::ZipFile* BaseFileStream::GetMountedArchive()
{
    const ThreadSearchState& local = ThisThread();
    if (local.overrideActive)
        return local.overrideArchive;
    std::lock_guard<std::mutex> guard(Shared().lock);
    return Shared().mountedArchive;
}

BaseFileStream::ScopedArchiveOverride::ScopedArchiveOverride(ZipUtils::ZipFile* archive)
{
    ThreadSearchState& local = ThisThread();
    m_previousActive = local.overrideActive;
    m_previousArchive = local.overrideArchive;
    local.overrideActive = true;
    local.overrideArchive = archive;
}

BaseFileStream::ScopedArchiveOverride::~ScopedArchiveOverride()
{
    ThreadSearchState& local = ThisThread();
    local.overrideActive = m_previousActive;
    local.overrideArchive = m_previousArchive;
}

bool BaseFileStream::IsUNCPath(const std::string& path)
{
    return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

void BaseFileStream::CleanPath(std::string& path)
{
    const bool unc = IsUNCPath(path);
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    if (unc)
        return;
    std::string cleaned;
    cleaned.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        cleaned.push_back(path[i]);
        if (path[i] == '\\' && i + 1 < path.size() && path[i + 1] == '\\')
            ++i; // a pair of backslashes becomes one
    }
    path.swap(cleaned);
}

// ---- BaseFileStream: lifetime and data ------------------------------------------------------

BaseFileStream::~BaseFileStream()
{
    delete m_innerStream;
    m_innerStream = nullptr;
    ReleaseProvider();
}

void BaseFileStream::ReleaseProvider()
{
    if (m_fileProvider != nullptr) {
        m_fileProvider->Close();
        delete m_fileProvider;
        m_fileProvider = nullptr;
    }
}

uint64_t BaseFileStream::Read(void* buffer, uint64_t count)
{
    if (m_fileProvider != nullptr)
        return m_fileProvider->Read(buffer, count);
    return m_innerStream != nullptr ? m_innerStream->Read(buffer, count) : 0;
}

bool BaseFileStream::ReadAt(void* buffer, uint64_t count, uint64_t, AsyncIORecord*)
{
    if (m_fileProvider != nullptr)
        return m_fileProvider->Read(buffer, count) > 0;
    return m_innerStream != nullptr && m_innerStream->Read(buffer, count) > 0;
}

uint64_t BaseFileStream::Write(const void* buffer, uint64_t count)
{
    if (m_fileProvider != nullptr)
        return 0;
    return m_innerStream != nullptr ? m_innerStream->Write(buffer, count) : 0;
}

uint64_t BaseFileStream::GetSize()
{
    if (m_fileProvider != nullptr)
        return m_fileProvider->GetSize();
    return m_innerStream != nullptr ? m_innerStream->GetSize() : 0;
}

uint64_t BaseFileStream::Tell()
{
    if (m_fileProvider != nullptr)
        return m_fileProvider->Tell();
    return m_innerStream != nullptr ? m_innerStream->Tell() : 0;
}

bool BaseFileStream::Create(const std::string&, bool, bool)
{
    return false;
}

void BaseFileStream::Close()
{
    ReleaseProvider();
    if (m_innerStream != nullptr) {
        delete m_innerStream;
        m_innerStream = nullptr;
    } else {
        m_path.clear();
    }
}

void BaseFileStream::WaitPendingIO() {}

uint64_t BaseFileStream::GetAsyncResult(AsyncIORecord*)
{
    return 0;
}

bool BaseFileStream::WriteAt(const void* buffer, uint64_t count, uint64_t)
{
    if (m_fileProvider != nullptr)
        return false;
    return m_innerStream != nullptr && m_innerStream->Write(buffer, count) == count;
}

bool BaseFileStream::OpenDirect(const std::string& path, bool readOnly, bool async)
{
    Close();
    std::string cleaned = path;
    CleanPath(cleaned);
    return OpenExisting(cleaned, readOnly, async);
}

// ---- BaseFileStream: the search ---------------------------------------------------------------

bool BaseFileStream::OpenInArchive(ZipUtils::ZipFile* archive, const std::string& candidate)
{
    Stream* entry = nullptr;
    if (!ZipUtils::OpenFileInZip(archive, candidate, &entry, archive->GetPassword().c_str()))
        return false;
    delete m_innerStream;
    m_innerStream = entry;
    m_path = candidate;
    return true;
}

bool BaseFileStream::OpenWithProvider(const std::string& candidate)
{
    FileProvider* (*factory)();
    {
        std::lock_guard<std::mutex> guard(Shared().lock);
        factory = Shared().providerFactory;
    }
    FileProvider* provider = factory();
    if (provider == nullptr)
        return false;
    if (provider->Open(candidate)) {
        ReleaseProvider();
        m_fileProvider = provider;
        m_path = candidate;
        return true;
    }
    provider->Close();
    delete provider;
    return false;
}

bool BaseFileStream::Open(const std::string& path, bool readOnly, bool async)
{
    // Every open starts from a closed stream, so a reused object never leaks what it held.
    Close();
    m_path.clear();

    const std::vector<std::string>& searchPaths = ThisThread().searchPaths;
    const bool useProvider = GetUseFileProvider();
    ZipUtils::ZipFile* archive = GetMountedArchive();

    std::string drive, directory, name, extension;
    SplitPath(path, drive, directory, name, extension);
    if (!directory.empty() && directory[0] != '\\')
        directory.insert(directory.begin(), '\\');

    for (auto it = searchPaths.rbegin(); it != searchPaths.rend(); ++it) {
        std::string first = *it + directory + name + extension;
        std::string second = *it + name + extension;
        CleanPath(first);
        CleanPath(second);
        if (useProvider) {
            if (OpenWithProvider(first))
                return true;
            continue;
        }
        if (archive != nullptr) {
            if (OpenInArchive(archive, first) || OpenInArchive(archive, second))
                return true;
        } else if (OpenExisting(first, readOnly, async) || OpenExisting(second, readOnly, async)) {
            return true;
        }
    }

    if (useProvider)
        return OpenWithProvider(path);

    std::string cleaned = path;
    CleanPath(cleaned);
    if (archive != nullptr)
        return OpenInArchive(archive, cleaned);
    if (OpenExisting(cleaned, readOnly, async))
        return true;
    const std::string root = GetRootPath();
    if (!root.empty())
        return OpenExisting(root + GetPathWithoutDrive(cleaned), readOnly, async);
    return false;
}

// ---- FileStreamWin32 ----------------------------------------------------------------------------

FileStreamWin32::~FileStreamWin32()
{
    CloseHandle();
}

void FileStreamWin32::CloseHandle()
{
    if (m_handle >= 0)
        close(m_handle);
    m_handle = -1;
    m_position = 0;
    m_overlapped = AsyncIORecord();
}

bool FileStreamWin32::OpenExisting(const std::string& path, bool readOnly, bool async)
{
    if (path.size() >= kStreamLongPath)
        ORV_LOG(1, kModule) << "Path name exceeds Windows 260 character limit. Creating with Unicode.";
    const int fd = OpenExistingNative(path, readOnly ? O_RDONLY : O_RDWR);
    if (fd < 0)
        return false;
    CloseHandle();
    m_handle = fd;
    m_path = path;
    m_async = async;
    return true;
}

bool FileStreamWin32::Create(const std::string& path, bool truncate, bool async)
{
    Close();
    const std::string native = ToNativePath(path);
    if (truncate) {
        struct stat st;
        if (!native.empty() && lstat(native.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            if (path.size() >= kStreamLongPath)
                ORV_LOG(1, kModule) << "Path name exceeds Windows 260 character limit. Deleting with Unicode.";
            unlink(native.c_str());
        }
    }
    if (path.size() >= kStreamLongPath)
        ORV_LOG(1, kModule) << "Path name exceeds Windows 260 character limit. Creating with Unicode.";
    if (native.empty())
        return false;
    const int flags = truncate ? (O_WRONLY | O_CREAT | O_TRUNC) : (O_RDWR | O_CREAT);
    const int fd = open(native.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    m_handle = fd;
    m_position = 0;
    m_path = path;
    m_async = async;
    return true;
}

void FileStreamWin32::Close()
{
    ReleaseProvider();
    if (m_innerStream != nullptr) {
        delete m_innerStream;
        m_innerStream = nullptr;
        return;
    }
    CloseHandle();
    m_path.clear();
}

uint64_t FileStreamWin32::Read(void* buffer, uint64_t count)
{
    if (m_fileProvider != nullptr)
        return BaseFileStream::Read(buffer, count);
    if (m_innerStream != nullptr)
        return m_innerStream->Read(buffer, count);
    if (m_handle < 0 || buffer == nullptr || count == 0)
        return 0;
    bool failed = false;
    if (m_async) {
        m_overlapped = AsyncIORecord();
        m_overlapped.offset = m_position;
        m_overlapped.transferred = PReadAll(m_handle, buffer, count, m_position, failed);
        m_overlapped.completed = !failed;
        return m_overlapped.transferred;
    }
    const uint64_t done = PReadAll(m_handle, buffer, count, m_position, failed);
    m_position += done;
    return done;
}

bool FileStreamWin32::ReadAt(void* buffer, uint64_t count, uint64_t offset, AsyncIORecord* record)
{
    if (m_fileProvider != nullptr)
        return BaseFileStream::ReadAt(buffer, count, offset, record);
    if (m_innerStream != nullptr) {
        m_innerStream->Seek(static_cast<int64_t>(offset), SEEK_ORIGIN_BEGIN);
        return m_innerStream->Read(buffer, count) > 0;
    }
    if (m_handle < 0 || buffer == nullptr || count == 0 || !m_async)
        return false;
    AsyncIORecord& target = record != nullptr ? *record : m_overlapped;
    target = AsyncIORecord();
    target.offset = offset;
    bool failed = false;
    target.transferred = PReadAll(m_handle, buffer, count, offset, failed);
    target.completed = !failed;
    return !failed;
}

uint64_t FileStreamWin32::Write(const void* buffer, uint64_t count)
{
    if (m_fileProvider != nullptr)
        return 0;
    if (m_innerStream != nullptr)
        return m_innerStream->Write(buffer, count);
    if (m_handle < 0 || buffer == nullptr || count == 0)
        return 0;
    bool failed = false;
    if (m_async) {
        // Started and completed here; the count is collected by WaitPendingIO.
        m_overlapped = AsyncIORecord();
        m_overlapped.offset = m_position;
        m_overlapped.transferred = PWriteAll(m_handle, buffer, count, m_position, failed);
        m_overlapped.completed = !failed;
        return 0;
    }
    const uint64_t done = PWriteAll(m_handle, buffer, count, m_position, failed);
    m_position += done;
    return done;
}

bool FileStreamWin32::WriteAt(const void* buffer, uint64_t count, uint64_t offset)
{
    if (m_fileProvider != nullptr)
        return false;
    if (m_innerStream != nullptr)
        return m_innerStream->Write(buffer, count) == count;
    if (!m_async || m_handle < 0 || buffer == nullptr || count == 0)
        return false;
    m_overlapped = AsyncIORecord();
    m_overlapped.offset = offset;
    bool failed = false;
    m_overlapped.transferred = PWriteAll(m_handle, buffer, count, offset, failed);
    m_overlapped.completed = !failed;
    return true;
}

void FileStreamWin32::WaitPendingIO()
{
    if (m_innerStream != nullptr || m_handle < 0 || !m_async)
        return;
    const uint64_t position = Tell();
    const uint64_t transferred = m_overlapped.completed ? m_overlapped.transferred : 0;
    // The record is collected once, so a second wait does not move the position again.
    m_overlapped.completed = false;
    m_overlapped.transferred = 0;
    Seek(static_cast<int64_t>(position + transferred), SEEK_ORIGIN_BEGIN);
}

uint64_t FileStreamWin32::GetAsyncResult(AsyncIORecord* record)
{
    if (m_innerStream != nullptr)
        return UINT64_MAX;
    if (m_handle < 0 || !m_async || record == nullptr)
        return 0;
    return record->completed ? record->transferred : 0;
}

uint64_t FileStreamWin32::GetSize()
{
    if (m_fileProvider != nullptr)
        return BaseFileStream::GetSize();
    if (m_innerStream != nullptr)
        return m_innerStream->GetSize();
    struct stat st;
    if (m_handle < 0 || fstat(m_handle, &st) != 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

uint64_t FileStreamWin32::Tell()
{
    if (m_fileProvider != nullptr)
        return BaseFileStream::Tell();
    if (m_innerStream != nullptr)
        return m_innerStream->Tell();
    return m_handle >= 0 ? m_position : 0;
}

uint64_t FileStreamWin32::Seek(int64_t offset, int32_t origin)
{
    if (m_fileProvider != nullptr)
        return BaseFileStream::Tell();
    if (m_innerStream != nullptr)
        return m_innerStream->Seek(offset, origin);
    if (m_handle < 0)
        return 0;
    int64_t base;
    switch (origin) {
    case SEEK_ORIGIN_BEGIN: base = 0; break;
    case SEEK_ORIGIN_CURRENT: base = static_cast<int64_t>(m_position); break;
    case SEEK_ORIGIN_END: base = static_cast<int64_t>(GetSize()); break;
    default: return m_position;
    }
    int64_t target;
    // A move before the start (or beyond the range) fails and leaves the position.
    if (!__builtin_add_overflow(base, offset, &target) && target >= 0)
        m_position = static_cast<uint64_t>(target);
    return m_position;
}

} // namespace Orvane::Core
