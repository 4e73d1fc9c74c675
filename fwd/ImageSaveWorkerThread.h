#pragma once
// A worker that encodes one queued RGBA image at a time (PNG, JPEG, TGA or OpenEXR, by the
// path's extension) and writes it to its file, so that saving frames never stalls the
// render thread. The render thread queues an image on an idle worker; the worker turns it
// into a file and becomes idle again. A worker asked to stop writes the image it holds
// before it ends.
#include "Core/System/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Core {
class FileStream;
}

namespace Orvane::Fwd {

class ImageSaveWorkerThread : public Core::Thread {
public:
    // Images of up to width x height x 32 bytes are accepted; the pixel buffer grows to the
    // images queued instead of being taken at once.
    ImageSaveWorkerThread(uint32_t width, uint32_t height, uint32_t unused, int32_t jpegQuality);
    ~ImageSaveWorkerThread() override;

    // Copies height rows of width x 4 bytes (source rows `rowPitch` bytes apart) and opens
    // the file for writing. False, the worker staying idle, when the image is larger than
    // the worker's capacity, the pixels or path are missing, or the file cannot be opened;
    // false, the pending image kept, while an image waits. Render thread; waits while the
    // worker writes an image.
    bool QueueImage(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t unused1, uint32_t unused2,
                    const char* path, uint32_t rowPitch);

    // No image waits.
    bool IsIdle() const { return m_idle.load(); }
    // Waits until the image in hand is written (at once when idle).
    void WaitUntilIdle();

    uint64_t GetCapacity() const { return m_capacity; }
    int32_t GetJpegQuality() const { return m_jpegQuality; }

protected:
    void Run() override;

private:
    // Encodes the held image into its file and closes it.
    void WriteImage();

    std::vector<uint8_t> m_pixels;
    uint64_t m_capacity = 0;
    std::vector<uint8_t> m_output;
    int32_t m_jpegQuality = 100;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_channels = 4;
    uint32_t m_bitsPerChannel = 32;
    std::unique_ptr<Core::FileStream> m_file;
    std::string m_path;
    std::atomic<bool> m_idle{true};
    std::unique_ptr<Core::Event> m_idleEvent;
};

} // namespace Orvane::Fwd
