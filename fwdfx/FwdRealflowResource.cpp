#include "fwdfx/FwdRealflowResource.h"

#include "Core/System/FileStream.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "resource/RealflowBinFrame.h"
#include "resource/RealflowData.h"

#include <cstdio>
#include <sys/stat.h>

namespace Orvane::FwdFX {

namespace {

// The modification time of a file on the disk; false when it cannot be read.
bool RealflowModificationTime(const std::string& path, struct timespec& time)
{
    const std::string native = Core::ToNativePath(path);
    struct stat info {};
    if (native.empty() || ::stat(native.c_str(), &info) != 0)
        return false;
    time = info.st_mtim;
    return true;
}

bool RealflowFileOpens(const std::string& path)
{
    Core::FileStream probe;
    if (!probe.Open(path))
        return false;
    probe.Close();
    return true;
}

// Whether a cache found on the disk is at least as new as the file it was made from.
bool RealflowCacheIsCurrent(const std::string& cachePath, const std::string& binPath)
{
    if (!RealflowFileOpens(cachePath))
        return false;
    struct timespec cache {}, bin {};
    if (!RealflowModificationTime(cachePath, cache) || !RealflowModificationTime(binPath, bin))
        return false;
    return cache.tv_sec > bin.tv_sec || (cache.tv_sec == bin.tv_sec && cache.tv_nsec >= bin.tv_nsec);
}

} // namespace

FwdRealflowResource::FwdRealflowResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

FwdRealflowResource::~FwdRealflowResource() = default;

std::string FwdRealflowResource::GetName() const { return Core::GetPathWithoutDrive(m_path); }

std::string FwdRealflowResource::FramePath(const std::string& folder, const std::string& baseName, int32_t index,
                                           const std::string& extension)
{
    char number[16];
    std::snprintf(number, sizeof(number), index < 10 ? "00%d" : index < 100 ? "0%d" : "%d", index);
    return folder + baseName + number + extension;
}

bool FwdRealflowResource::Load(const std::string& path, bool optimise)
{
    m_path = path;
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    const std::string folder = drive + directory;
    std::string baseName = name;
    m_cachePath.clear();
    if (name.size() > 3) {
        baseName = name.substr(0, name.size() - 3);
        m_cachePath = folder + baseName + ".rfa";
    }
    m_data = std::make_unique<OrvaneResource::RealflowData>();

    // Inside a project (archive or search paths) the cache is what was shipped and is taken
    // as it is; on the disk only one at least as new as the sequence.
    const bool archive = Core::BaseFileStream::GetMountedArchive() != nullptr;
    bool useCache = false;
    if (!m_cachePath.empty())
        useCache = archive || !Core::BaseFileStream::GetSearchPaths().empty() ||
                   RealflowCacheIsCurrent(m_cachePath, path);
    if (useCache) {
        Core::FileStream cache;
        if (cache.Open(m_cachePath) && m_data->LoadCache(cache))
            return true;
        // A cache of another magic or version: the sequence is read again and the cache
        // rewritten. The tracks start over.
        m_data = std::make_unique<OrvaneResource::RealflowData>();
    }

    m_frameFiles.clear();
    if (baseName.size() < 4) {
        m_data.reset();
        return false;
    }
    int32_t frames = 0;
    while (frames <= kMaxFrames && RealflowFileOpens(FramePath(folder, baseName, frames, extension)))
        ++frames;
    if (frames == 0) {
        m_data.reset();
        return false;
    }
    OrvaneResource::RealflowBinFrame first;
    const std::string firstPath = FramePath(folder, baseName, 0, extension);
    if (!first.Read(firstPath)) {
        m_data.reset();
        return false;
    }
    m_frameFiles.push_back(firstPath);
    m_data->InitFromFirstFrame(first, frames);
    for (int32_t i = 1; i < frames; ++i) {
        const std::string framePath = FramePath(folder, baseName, i, extension);
        // A frame that does not read is a frame without particles.
        OrvaneResource::RealflowBinFrame frame;
        if (!frame.Read(framePath))
            frame = OrvaneResource::RealflowBinFrame();
        m_data->AddFrame(frame, i);
        m_frameFiles.push_back(framePath);
    }
    if (optimise)
        m_data->OptimiseKeys();
    else
        m_data->CompactKeys();
    if (!archive)
        m_data->SaveCache(m_cachePath);
    return true;
}

} // namespace Orvane::FwdFX
