// The project archive as the player reads it: open, list every entry, read every entry,
// without a password and with one (the corpus's own, "fuzz": the build's archive password
// stays out of the tree).
#include "fuzz/FuzzTarget.h"

#include "Core/System/Unzipper.h"
#include "Core/System/ZipUtils.h"

#include <memory>

ORVANE_FUZZ_TARGET(zip)
{
    const std::string path = Orvane::Fuzz::WriteScratchFile(data, size, ".zip");
    Orvane::Core::CUnzipper archive;
    if (archive.OpenZip(path)) {
        const uint32_t count = archive.GetFileCount();
        for (uint32_t i = 0; i < count && i < 4096; ++i) {
            Orvane::Core::CUnzipper::FileInfo info;
            archive.GetFileInfoAt(static_cast<int>(i), info);
        }
        archive.CloseZip();
    }
    bool read = false;
    for (const char* password : {"", "fuzz"}) {
        Orvane::Core::ZipUtils::ZipFile* handle = nullptr;
        if (!Orvane::Core::ZipUtils::OpenZipFile(path, &handle))
            return false;
        std::unique_ptr<Orvane::Core::ZipUtils::ZipFile> owner(handle);
        handle->SetPassword(password);
        read |= Orvane::Core::ZipUtils::CacheAllFiles(handle);
    }
    return read;
}
