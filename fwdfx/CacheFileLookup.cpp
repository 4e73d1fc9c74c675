#include "fwdfx/CacheFileLookup.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"

namespace Orvane::FwdFX {

namespace {

bool CacheFileOpens(const std::string& path)
{
    Core::FileStream probe;
    if (!probe.Open(path))
        return false;
    probe.Close();
    return true;
}

} // namespace

CacheFileLookup::CacheFileLookup(bool offline)
{
    if (offline && Core::BaseFileStream::GetMountedArchive())
        m_diskOnly.emplace(nullptr);
}

std::string CacheFileLookup::Find(const std::string& path)
{
    if (CacheFileOpens(path))
        return path;
    const FXBase::Document* document = FXBase::Document::GetCurrent();
    if (document && !document->GetFileName().empty()) {
        std::string drive, directory, name, extension;
        Core::SplitPath(document->GetFileName(), drive, directory, name, extension);
        const std::string beside = drive + directory + Core::GetFileName(path);
        if (CacheFileOpens(beside))
            return beside;
    }
    return path;
}

} // namespace Orvane::FwdFX
