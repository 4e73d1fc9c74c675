#pragma once
// Where the streamed cache resources (particle and field caches) find their file. An
// offline cache is read from the disk even while a project archive is mounted: the caller
// holds a CacheFileLookup for the whole load, which sets the archive aside for this thread
// only (the process-wide mount is never touched) and puts it back when the load returns.

#include "Core/System/FileStream.h"

#include <optional>
#include <string>

namespace Orvane::FwdFX {

class CacheFileLookup {
public:
    // With offline set and an archive mounted, this thread's lookups go to the disk while
    // the object lives.
    explicit CacheFileLookup(bool offline);

    // The path when it opens; else, when the current document has a file name, the
    // cache's file name and extension in the document's folder when that opens; else the
    // path (whose open then fails).
    static std::string Find(const std::string& path);

private:
    std::optional<Core::BaseFileStream::ScopedArchiveOverride> m_diskOnly;
};

} // namespace Orvane::FwdFX
