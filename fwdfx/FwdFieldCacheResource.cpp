#include "fwdfx/FwdFieldCacheResource.h"

#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"
#include "d3d11/VideoReaderServices.h"
#include "fwdfx/CacheFileLookup.h"

#include <cstring>

namespace Orvane::FwdFX {

FwdFieldCacheResource::FwdFieldCacheResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

FwdFieldCacheResource::~FwdFieldCacheResource() { Free(); }

std::string FwdFieldCacheResource::GetName() const { return Core::GetPathWithoutDrive(m_path); }

void FwdFieldCacheResource::ApplyToNode(FXBase::Node* node)
{
    SetupNodeProperty(node, "Field Cache", static_cast<int32_t>(GetId()));
}

void FwdFieldCacheResource::Free()
{
    // The streamer plays from the record and reads the file: it stops first.
    m_streamer.reset();
    m_info.reset();
    if (m_file)
        m_file->Close();
    m_file.reset();
}

bool FwdFieldCacheResource::Load(const std::string& path, bool offline)
{
    Free();
    m_path = path;
    CacheFileLookup lookup(offline);
    auto file = std::make_unique<Core::FileStream>();
    if (!file->Open(CacheFileLookup::Find(path)))
        return false;

    uint8_t header[kHeaderSize] = {};
    const uint64_t size = file->GetSize();
    if (file->Read(header, kHeaderSize) != kHeaderSize)
        return false;
    auto info = std::make_unique<D3D11::FieldCacheStreamInfo>();
    uint32_t tableSize = 0;
    std::memcpy(info->headerValues, header + 4, 12);
    std::memcpy(&info->frameCount, header + 16, 4);
    std::memcpy(&tableSize, header + 20, 4);
    std::memcpy(&info->largestFrameWords, header + 24, 4);
    std::memcpy(&info->framesPerSecond, header + 32, 4);

    // The header comes from the file: the table must lie within it and hold every frame,
    // each frame must start within the file and the largest frame must fit in it, before
    // anything is allocated from these numbers.
    const uint64_t tableBytes = static_cast<uint64_t>(tableSize) * 8;
    if (tableBytes > size - kHeaderSize || info->frameCount > tableSize ||
        static_cast<uint64_t>(info->largestFrameWords) * 4 > size)
        return false;
    info->frameTable.resize(tableSize);
    if (tableBytes > 0 && file->Read(info->frameTable.data(), tableBytes) != tableBytes)
        return false;
    for (uint64_t offset : info->frameTable)
        if (offset > size)
            return false;

    info->stream = file.get();
    D3D11::VideoReaderServices& services = D3D11::GetVideoReaderServices();
    std::unique_ptr<D3D11::BaseVideoStreamPrefetcher> streamer(
        services.makeVideoStreamPrefetcher ? services.makeVideoStreamPrefetcher() : nullptr);
    if (!streamer || !streamer->Start(info.get()))
        return false;
    m_file = std::move(file);
    m_info = std::move(info);
    m_streamer = std::move(streamer);
    return true;
}

} // namespace Orvane::FwdFX
