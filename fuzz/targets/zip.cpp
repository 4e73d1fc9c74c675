// The project archive: open, list every entry, read every entry, without a password and
// with the build's archive password.
#include "fuzz/FuzzTarget.h"

#include "Core/System/ArchivePassword.h"
#include "Core/System/MemStream.h"
#include "Core/System/Unzipper.h"

ORVANE_FUZZ_TARGET(zip)
{
    const std::string path = Orvane::Fuzz::WriteScratchFile(data, size, ".zip");
    bool any = false;
    for (int pass = 0; pass < 2; ++pass) {
        Orvane::Core::CUnzipper archive;
        if (pass == 1)
            archive.SetPassword(Orvane::Core::GetDefaultArchivePassword());
        if (!archive.OpenZip(path))
            return false;
        const uint32_t count = archive.GetFileCount();
        for (uint32_t i = 0; i < count && i < 4096; ++i) {
            Orvane::Core::CUnzipper::FileInfo info;
            if (!archive.GetFileInfoAt(static_cast<int>(i), info))
                continue;
            Orvane::Core::MemStream* stream = nullptr;
            if (archive.GotoFileAt(static_cast<int>(i)) && archive.UnzipToStream(&stream))
                any = true;
            delete stream;
        }
        archive.CloseZip();
    }
    return any;
}
