#include "resource/BakedSurfaceNet.h"
#include "resource/StreamArray.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"

#include <algorithm>
#include <cstring>

namespace Orvane::OrvaneResource {

namespace {

constexpr const char* kModule = "BakedSurfaceNet";
constexpr uint32_t kHeaderSize = 36;
static_assert(sizeof(BakedSurfaceNet::Frame) == 8, "frame entries are 8 bytes in the file");

uint32_t U32At(const uint8_t* bytes, uint32_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

template <typename T>
bool WriteBytes(Core::Stream& stream, const T* data, uint64_t count)
{
    const uint64_t bytes = count * sizeof(T);
    return bytes == 0 || stream.Write(data, bytes) == bytes;
}

} // namespace

void BakedSurfaceNet::Clear()
{
    m_frames.clear();
    m_cells.clear();
    m_shades.clear();
    m_frameCount = 0;
    m_largestCellCount = 0;
    m_framesPerSecond = 0;
    m_gridSizeX = m_gridSizeY = m_gridSizeZ = 0;
}

bool BakedSurfaceNet::Read(Core::Stream& stream)
{
    Clear();
    uint8_t header[kHeaderSize] = {};
    if (stream.Read(header, kHeaderSize) != kHeaderSize) {
        ORV_WARNING(kModule) << "Baked surface net file is too short";
        return false;
    }
    const uint32_t version = U32At(header, 0);
    if (version != static_cast<uint32_t>(kVersion)) {
        ORV_WARNING(kModule) << "Bad baked surface net version " << static_cast<int32_t>(version);
        return false;
    }
    const uint64_t frameCount = U32At(header, 4);
    const uint64_t cellCount = U32At(header, 28);
    const bool hasShades = U32At(header, 32) != 0;
    const uint64_t size = stream.GetSize();
    const uint64_t position = stream.Tell();
    const uint64_t remaining = size > position ? size - position : 0;
    const uint64_t needed = frameCount * 8 + cellCount * 4 + (hasShades ? cellCount : 0);
    const uint32_t gridX = U32At(header, 12);
    const uint32_t gridY = U32At(header, 16);
    const uint32_t gridZ = U32At(header, 20);
    if (needed > remaining) {
        ORV_WARNING(kModule) << "Baked surface net counts exceed the file";
        return false;
    }
    if (gridX > kMaxGridSize || gridY > kMaxGridSize || gridZ > kMaxGridSize) {
        ORV_WARNING(kModule) << "Baked surface net grid " << gridX << "x" << gridY << "x" << gridZ
                             << " is larger than 256 a side";
        return false;
    }
    bool ok = ReadStreamArray(stream, m_frames, frameCount) && ReadStreamArray(stream, m_cells, cellCount);
    if (ok && hasShades)
        ok = ReadStreamArray(stream, m_shades, cellCount);
    else if (ok)
        m_shades.assign(static_cast<size_t>(cellCount), 255);
    if (!ok) {
        Clear();
        ORV_WARNING(kModule) << "Baked surface net file is too short";
        return false;
    }
    uint32_t largest = 0;
    for (const Frame& frame : m_frames) {
        if (static_cast<uint64_t>(frame.m_firstCell) + frame.m_cellCount > cellCount) {
            Clear();
            ORV_WARNING(kModule) << "Baked surface net frame reaches past the cells";
            return false;
        }
        largest = std::max(largest, frame.m_cellCount);
    }
    for (uint32_t cell : m_cells) {
        if (CellX(cell) >= gridX || CellY(cell) >= gridY || CellZ(cell) >= gridZ) {
            Clear();
            ORV_WARNING(kModule) << "Baked surface net cell lies outside the grid";
            return false;
        }
    }
    m_frameCount = static_cast<uint32_t>(frameCount);
    m_framesPerSecond = U32At(header, 8);
    m_gridSizeX = gridX;
    m_gridSizeY = gridY;
    m_gridSizeZ = gridZ;
    // The mesher sizes its arrays by this count, so it comes from the frames themselves.
    m_largestCellCount = largest;
    return true;
}

bool BakedSurfaceNet::Write(Core::Stream& stream) const
{
    uint64_t total = 0;
    uint32_t largest = 0;
    for (const Frame& frame : m_frames) {
        total += frame.m_cellCount;
        largest = std::max(largest, frame.m_cellCount);
    }
    const bool hasShades = !m_shades.empty();
    if (total > UINT32_MAX || m_cells.size() < total || (hasShades && m_shades.size() < total)) {
        ORV_WARNING(kModule) << "Baked surface net frames name more cells than the record holds";
        return false;
    }
    const uint32_t header[9] = {static_cast<uint32_t>(kVersion),
                                static_cast<uint32_t>(m_frames.size()),
                                m_framesPerSecond,
                                m_gridSizeX,
                                m_gridSizeY,
                                m_gridSizeZ,
                                largest,
                                static_cast<uint32_t>(total),
                                hasShades ? static_cast<uint32_t>(total) : 0u};
    return WriteBytes(stream, header, 9) && WriteBytes(stream, m_frames.data(), m_frames.size()) &&
           WriteBytes(stream, m_cells.data(), total) && (!hasShades || WriteBytes(stream, m_shades.data(), total));
}

} // namespace Orvane::OrvaneResource
