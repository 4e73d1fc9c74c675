#pragma once
// CUnzipper reads zip archives: walks their entries, extracts entries to disk and
// decompresses an entry into a Core::MemStream. It accepts archives with other bytes in
// front of them (an archive appended to the executable), with or without adjusted
// offsets, and zip64 archives. Paths are system paths (backslash separator of record).
// The classes log nothing; every operation answers false (or 0) and leaves the object
// usable.

#include <cstdint>
#include <string>

namespace Orvane::Core {

class MemStream;

class CUnzipper {
public:
    // Information on one entry. The name has every '/' turned into '\'.
    struct FileInfo {
        std::string name;
        std::string comment;
        uint16_t versionMadeBy = 0;
        uint16_t versionNeeded = 0;
        uint16_t flags = 0;
        uint16_t compressionMethod = 0;
        uint32_t dosDateTime = 0; // date in the high 16 bits, time in the low 16
        uint32_t crc = 0;
        uint64_t compressedSize = 0;
        uint64_t uncompressedSize = 0;
        uint32_t internalAttributes = 0;
        uint32_t externalAttributes = 0;
        bool folder = false; // attribute bit 16 (or a name ending in a separator)
    };

    CUnzipper();
    explicit CUnzipper(const std::string& archivePath);
    virtual ~CUnzipper();
    CUnzipper(const CUnzipper&) = delete;
    CUnzipper& operator=(const CUnzipper&) = delete;

    // Used when an entry's data is opened; empty for none. A secret: never logged.
    void SetPassword(const std::string& password) { m_password = password; }

    // Opens the archive (closing any open one); the output folder becomes the archive's
    // full path without its extension.
    bool OpenZip(const std::string& archivePath);
    bool CloseZip();
    bool IsOpen() const { return m_zip != nullptr || m_empty; }
    const std::string& GetOutputFolder() const { return m_outputFolder; }
    // False when the path names an existing file; otherwise stores and creates it.
    bool SetOutputFolder(const std::string& folder);

    uint32_t GetFileCount();
    // Without a filter (null or empty): the first entry. With one: the first entry whose
    // extension (without its dot) equals the filter, ASCII case ignored.
    bool GotoFirstFile(const char* extension = nullptr);
    bool GotoNextFile(const char* extension = nullptr);
    bool GotoFileAt(int index);
    // The first entry whose name matches (either separator, ASCII case ignored); with
    // ignoreFolders, failing that, the first whose file name and extension match.
    bool GotoFileByName(const std::string& name, bool ignoreFolders = false);
    bool GetFileInfo(FileInfo& info);
    bool GetFileInfoAt(int index, FileInfo& info);

    // Extracts the current entry below the folder (empty: the output folder). Entries
    // whose names lead outside the folder are refused. The data goes to a temporary
    // file that replaces the target only when the entry was read whole and intact.
    bool UnzipFile(const std::string& folder = std::string(), bool ignoreFolders = false);
    bool UnzipFileAt(int index, const std::string& folder = std::string(), bool ignoreFolders = false);
    // Extracts every entry; the first failure answers false.
    bool UnzipTo(const std::string& folder, bool ignoreFolders = false);
    bool Unzip(bool ignoreFolders = false);
    static bool UnzipArchiveTo(const std::string& archivePath, const std::string& folder, bool ignoreFolders = false);

    // Decompresses the current entry into a new owning MemStream. Never writes past the
    // declared size; more or fewer bytes than declared, a CRC mismatch (a wrong password
    // shows as one, or as a data error) or a failed allocation answer false.
    bool UnzipToStream(MemStream** outStream);

    // Where the current entry's stored data (its encryption header, if any, then the
    // compressed bytes) begins in the archive file, past its local header; with the
    // entry's information, ReadEntryToStream reads it later without this object.
    bool GetCurrentDataOffset(uint64_t& fileOffset);
    // The native path of the open archive file.
    const std::string& GetNativePath() const { return m_nativePath; }
    // Decompresses an entry whose stored data begins at the offset of the file open for
    // reading as fd (positioned reads, so one descriptor serves any number of threads).
    // Same checks and answers as UnzipToStream.
    static bool ReadEntryToStream(int fd, uint64_t dataOffset, const FileInfo& info, const std::string& password,
                                  MemStream** outStream);

    // Creates the folder and its missing parents; true when it exists afterwards.
    static bool CreateFolder(const std::string& folder);
    // CreateFolder of everything before the last backslash; false when there is none.
    static bool CreateFilePath(const std::string& filePath);
    // Sets the file's last-write time from a DOS date and time (local time); the access
    // time is kept.
    static bool SetFileModTime(const std::string& filePath, uint32_t dosDateTime);

private:
    void* m_zip = nullptr;
    bool m_empty = false;    // an archive without entries, which the library cannot open
    uint64_t m_viewStart = 0; // where the archive begins in its file
    uint64_t m_viewFileSize = 0; // the size of that file
    std::string m_nativePath;
    std::string m_outputFolder;
    std::string m_password;
};

} // namespace Orvane::Core
