#pragma once
// An FBX scene file. The handler asks it to take the scene from one of the
// ".scenecache" files kept beside the object caches before the scene file itself is read.
// This build has no FBX scene reader, so no scene cache can be read back: LoadFromCache
// answers false and the caller goes on with the scene file.

#include <string>

namespace Orvane::OrvaneResource {

class BaseObjectLoaderHandler;
struct FileSignatureRecord;

class FBXFile {
public:
    FBXFile() = default;
    FBXFile(const FBXFile&) = delete;
    FBXFile& operator=(const FBXFile&) = delete;

    // Reads the scene from the cache file at cachePath when the cache was made from
    // sourcePath with the given signature. False here, and nothing is read or kept.
    bool LoadFromCache(const std::string& cachePath, const std::string& sourcePath, BaseObjectLoaderHandler* handler,
                       const FileSignatureRecord& signature);

    // The source path of the loaded scene; empty until a load succeeds.
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
};

} // namespace Orvane::OrvaneResource
