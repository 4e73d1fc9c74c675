#pragma once
// CZipper writes zip archives from files, folders and memory buffers: deflated entries
// with zip64 extra fields, encrypted in the zip format's traditional way when a password
// is set. Entry names are relative to a root folder. Paths are system paths (backslash
// separator of record); a source path is absolute when it has a drive or begins with a
// separator. The class logs nothing; every operation answers false and leaves the object
// usable.

#include <cstdint>
#include <string>

namespace Orvane::Core {

class CZipper {
public:
    struct ZipInfo {
        uint32_t files = 0;   // entries added from files and memory since opening
        uint32_t folders = 0; // folders visited by AddFolderToZip since opening
        uint64_t bytes = 0;   // uncompressed bytes added
    };

    // Local date and time of a file's last write.
    struct FileTime {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    };

    // What an entry carries besides its name and data.
    struct EntryInfo {
        FileTime time;
        uint32_t internalAttributes = 0;
        uint32_t externalAttributes = 0;
    };

    CZipper();
    explicit CZipper(const std::string& archivePath, const char* rootFolder = nullptr, bool append = false);
    virtual ~CZipper();
    CZipper(const CZipper&) = delete;
    CZipper& operator=(const CZipper&) = delete;

    // Encrypts every entry that carries data; empty for none. A secret: never logged.
    void SetPassword(const std::string& password) { m_password = password; }

    // Closes any open archive and opens the one at the path (appending to its entries
    // when asked and a file exists there). The root becomes the given folder (trailing
    // blanks and backslashes removed) or, without one, the archive's own folder.
    bool OpenZip(const std::string& archivePath, const char* rootFolder = nullptr, bool append = false);
    // Writes the central directory and closes; true when nothing was open.
    bool CloseZip();
    bool IsOpen() const { return m_zip != nullptr; }
    const std::string& GetRootFolder() const { return m_rootFolder; }
    void GetZipInfo(ZipInfo& info) const { info = m_info; }

    // One file as one entry named relative to the root (or by its file name alone).
    bool AddFileToZip(const std::string& filePath, bool ignoreFolders = false);
    // One file as one entry in the entry name's folder, under the file's own name.
    bool AddFileToZipFolder(const std::string& filePath, const std::string& entryName);
    // One memory buffer as one entry.
    bool AddDataToZip(const void* data, uint64_t length, const std::string& entryName);
    // The folder and everything below it; names beginning with a dot are left out and
    // linked folders are not descended.
    bool AddFolderToZip(const std::string& folderPath, bool ignoreFolders = false);

    // file.ext -> file.zip beside it, holding the file.
    static bool ZipSingleFile(const std::string& filePath);
    // folder -> folder.zip in its parent, holding the folder.
    static bool ZipWholeFolder(const std::string& folderPath, bool ignoreFolders = false);
    // Process-wide: true stores at zlib's default level, false without compression.
    static void SetCompression(bool compress);

    // A relative path becomes root folder + '\' + path.
    void MakeSourcePath(std::string& path) const;
    static bool IsAbsoluteSource(const std::string& path);
    static bool GetLastWriteTime(const std::string& filePath, FileTime& time);
    // Removes trailing white space, then trailing backslashes.
    static void TrimPathEnd(std::string& path);
    // TrimPathEnd, then removes leading white space, then leading backslashes.
    static void CleanEntryName(std::string& name);
    // Opens a new entry for the data (null for a folder entry): its CRC goes in up front
    // and, with a password, the encryption header. Answers the library's result (0 on
    // success); the data follows through the adders.
    int OpenNewEntry(const std::string& name, const EntryInfo& info, const void* data, uint64_t length);
    static void ComputeCRC(const void* data, uint64_t length, uint32_t& crc);

private:
    struct EntryWriter;

    int OpenEntry(const std::string& name, const EntryInfo& info, bool hasData, uint32_t crc);
    bool WriteEntry(const void* data, uint64_t length);
    bool CloseEntry();
    bool MakeEntryName(const std::string& path, bool ignoreFolders, std::string& name) const;
    bool AddFolder(const std::string& folderPath, bool ignoreFolders, bool descend);
    bool AddFileEntry(const std::string& source, const std::string& name);

    void* m_zip = nullptr;
    EntryWriter* m_entry = nullptr; // the entry being written, if any
    std::string m_rootFolder;
    ZipInfo m_info;
    std::string m_password;
};

} // namespace Orvane::Core
