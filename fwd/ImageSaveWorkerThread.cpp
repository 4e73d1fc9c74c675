#include "fwd/ImageSaveWorkerThread.h"

#include "Core/Renderer/JPEGFile.h"
#include "Core/Renderer/SaveImageFile.h"
#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"

#include <cstring>
#include <new>

namespace Orvane::Fwd {

ImageSaveWorkerThread::ImageSaveWorkerThread(uint32_t width, uint32_t height, uint32_t /*unused*/,
                                             int32_t jpegQuality)
    : m_capacity(static_cast<uint64_t>(width) * height * 32),
      m_jpegQuality(jpegQuality),
      m_width(width),
      m_height(height),
      m_file(std::make_unique<Core::FileStream>()),
      m_idleEvent(std::make_unique<Core::Event>(true))
{
    m_idleEvent->Set();
}

ImageSaveWorkerThread::~ImageSaveWorkerThread() = default;

bool ImageSaveWorkerThread::QueueImage(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t /*unused1*/,
                                       uint32_t /*unused2*/, const char* path, uint32_t rowPitch)
{
    if (!pixels || !path || width == 0 || height == 0)
        return false;
    Lock();
    const uint64_t rowBytes = static_cast<uint64_t>(width) * 4;
    const uint64_t bytes = rowBytes * height;
    // A pending image is never replaced: its file was promised to someone.
    if (!m_idle || bytes > m_capacity || rowPitch < rowBytes) {
        Unlock();
        return false;
    }
    try {
        m_pixels.resize(bytes);
    } catch (const std::bad_alloc&) {
        Unlock();
        return false;
    }
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(m_pixels.data() + row * rowBytes, pixels + static_cast<uint64_t>(row) * rowPitch, rowBytes);
    m_path = path;
    m_file->Close();
    if (!m_file->Create(m_path)) {
        m_path.clear();
        Unlock();
        return false;
    }
    m_width = width;
    m_height = height;
    m_channels = 4;
    m_bitsPerChannel = 8;
    m_idleEvent->Reset();
    m_idle = false;
    Unlock();
    return true;
}

void ImageSaveWorkerThread::WaitUntilIdle()
{
    if (!m_idle)
        m_idleEvent->Wait(true);
}

void ImageSaveWorkerThread::WriteImage()
{
    const std::string extension = Core::GetExtension(m_path);
    if (Core::StrICmp(extension, ".jpg") == 0) {
        // The worker's own JPEG quality; the encoded bytes go to the file opened at queueing.
        Core::JPEGFile jpeg;
        jpeg.SetPixels(m_pixels.data(), m_width, m_height, 8, 4);
        bool encoded = false;
        uint64_t capacity = static_cast<uint64_t>(m_width) * m_height * 4 + 4096;
        for (int attempt = 0; attempt < 4 && !encoded; ++attempt, capacity *= 2) {
            try {
                m_output.resize(capacity);
            } catch (const std::bad_alloc&) {
                break;
            }
            uint64_t size = capacity;
            encoded = jpeg.Encode(m_output.data(), size, m_jpegQuality, Core::JPEGFile::SUBSAMPLING_H2V2, true);
            if (encoded)
                m_output.resize(size);
        }
        if (encoded)
            m_file->Write(m_output.data(), m_output.size());
        m_file->Close();
    } else {
        // PNG, TGA and EXR through the image writer, which writes the file itself; a failed
        // encoding leaves the file empty.
        m_file->Close();
        Core::SaveImageFile(m_path, extension, m_pixels.data(), m_width, m_height, nullptr, 0, true);
    }
    m_path.clear();
}

void ImageSaveWorkerThread::Run()
{
    for (;;) {
        Lock();
        if (!m_idle) {
            WriteImage();
            m_idle = true;
            m_idleEvent->Set();
        }
        Unlock();
        // A stop request ends the loop only once no image waits.
        if (m_stop.load() && m_idle.load())
            break;
        GetStopEvent().WaitFor(1);
    }
}

} // namespace Orvane::Fwd
