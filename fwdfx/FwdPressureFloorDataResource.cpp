#include "fwdfx/FwdPressureFloorDataResource.h"

#include "Core/Math/PressureFloor.h"
#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"

#include <cstring>

namespace Orvane::FwdFX {

FwdPressureFloorDataResource::~FwdPressureFloorDataResource() { Free(); }

std::string FwdPressureFloorDataResource::GetName() const { return Core::GetPathWithoutDrive(m_path); }

void FwdPressureFloorDataResource::Free()
{
    // The processor refers to the arrays without owning them: it lets go first.
    Core::PressureFloor* floor = Core::PressureFloor::GetInstance();
    if (floor && !m_cells.empty() && floor->GetRecordingFrames() == m_cells.data())
        floor->SetRecording(nullptr, nullptr, 0, 0, 0);
    m_cells = std::vector<float>();
    m_times = std::vector<double>();
    m_width = 0;
    m_height = 0;
    m_frameCount = 0;
}

bool FwdPressureFloorDataResource::Load(const std::string& path)
{
    Free();
    m_path = path;
    Core::FileStream file;
    if (!file.Open(path))
        return true;
    uint8_t header[kHeaderSize] = {};
    int32_t width = 0, height = 0;
    uint32_t frames = 0;
    if (file.Read(header, kHeaderSize) == kHeaderSize) {
        std::memcpy(&width, header + 8, 4);
        std::memcpy(&height, header + 12, 4);
        std::memcpy(&frames, header + 16, 4);
    }
    // The header must describe frames that the file holds before anything is allocated.
    const uint64_t size = file.GetSize();
    const uint64_t cellsPerFrame = width > 0 && height > 0 ? static_cast<uint64_t>(width) * height : 0;
    const uint64_t frameBytes = 8 + cellsPerFrame * 4;
    if (cellsPerFrame == 0 || size < kHeaderSize || (size - kHeaderSize) / frameBytes < frames || frames == 0) {
        file.Close();
        return true;
    }
    std::vector<float> cells(static_cast<size_t>(cellsPerFrame * frames));
    std::vector<double> times(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        file.Read(&times[i], 8);
        file.Read(cells.data() + cellsPerFrame * i, cellsPerFrame * 4);
    }
    file.Close();
    // The stored time stamps are not used: recordings play at 60 frames a second.
    for (uint32_t i = 0; i < frames; ++i)
        times[i] = static_cast<double>(i) / 60.0;
    m_cells = std::move(cells);
    m_times = std::move(times);
    m_width = width;
    m_height = height;
    m_frameCount = frames;
    if (Core::PressureFloor* floor = Core::PressureFloor::GetInstance())
        floor->SetRecording(m_cells.data(), m_times.data(), m_frameCount, m_width, m_height);
    return true;
}

} // namespace Orvane::FwdFX
