#include "FXBase/Resource/BakedLightmapAnimation.h"

#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"
#include "resource/BakedLightmapAnimationData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orvane::FXBase {

BakedLightmapAnimation::BakedLightmapAnimation(ResourceImporter* importer) : Resource(importer) {}

BakedLightmapAnimation::~BakedLightmapAnimation()
{
    delete m_data;
}

std::string BakedLightmapAnimation::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

bool BakedLightmapAnimation::Load(const std::string& path)
{
    m_path = path;
    delete m_data;
    m_data = nullptr;
    Core::FileStream file;
    if (!file.Open(path, true))
        return false;
    auto* data = new OrvaneResource::BakedLightmapAnimationData();
    const bool read = data->Read(file);
    file.Close();
    if (!read) {
        delete data;
        return false;
    }
    m_data = data;
    return true;
}

uint32_t BakedLightmapAnimation::GetWidth() const
{
    return m_data ? m_data->GetWidth() : m_width;
}

uint32_t BakedLightmapAnimation::GetHeight() const
{
    return m_data ? m_data->GetHeight() : m_height;
}

uint32_t BakedLightmapAnimation::GetFrameCount() const
{
    if (m_data)
        return m_data->GetFrameCount();
    const size_t frameSize = static_cast<size_t>(m_width) * m_height;
    return frameSize ? static_cast<uint32_t>(m_pixels.size() / frameSize) : 0;
}

bool BakedLightmapAnimation::SetFrames(uint32_t width, uint32_t height, float framesPerSecond,
                                       std::vector<uint8_t> pixels, const Core::Matrix4& projection)
{
    if (width == 0 || height == 0 || !(framesPerSecond > 0.0f)) {
        m_width = m_height = 0;
        m_pixels.clear();
        return false;
    }
    m_width = width;
    m_height = height;
    m_framesPerSecond = framesPerSecond;
    const size_t frameSize = static_cast<size_t>(width) * height;
    pixels.resize(pixels.size() / frameSize * frameSize);
    m_pixels = std::move(pixels);
    m_projection = projection;
    return true;
}

void BakedLightmapAnimation::WriteFrame(void* mapped, uint32_t rowPitch, double time, Core::Matrix4& projection) const
{
    if (m_data) {
        m_data->Sample(static_cast<uint8_t*>(mapped), rowPitch, static_cast<float>(time), &projection);
        return;
    }
    projection = m_projection;
    const uint32_t frames = GetFrameCount();
    if (!mapped || frames == 0 || rowPitch < m_width)
        return;
    const double position = std::floor(time * static_cast<double>(m_framesPerSecond));
    const uint32_t frame =
        position <= 0.0 ? 0u : static_cast<uint32_t>(std::min(position, static_cast<double>(frames - 1)));
    const uint8_t* source = m_pixels.data() + static_cast<size_t>(frame) * m_width * m_height;
    auto* destination = static_cast<uint8_t*>(mapped);
    for (uint32_t row = 0; row < m_height; ++row)
        std::memcpy(destination + static_cast<size_t>(row) * rowPitch, source + static_cast<size_t>(row) * m_width,
                    m_width);
}

} // namespace Orvane::FXBase
