#include "Core/Renderer/EXRLoader.h"

#include "Core/Math/Half.h"
#include "Core/System/Log.h"
#include "Core/System/MemStream.h"

#include <tinyexr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Orvane::Core {

namespace {

const char* const kModule = "Renderer\\EXRLoader";

// The library's error text, released after use.
std::string TakeError(const char* error, const char* fallback)
{
    if (error == nullptr)
        return fallback;
    std::string text = error;
    FreeEXRErrorMessage(error);
    return text;
}

// Component index of a channel from its name's first letter; -1 for other names.
int ComponentOfName(const char* name)
{
    switch (name[0]) {
    case 'R': case 'r': return 0;
    case 'G': case 'g': return 1;
    case 'B': case 'b': return 2;
    case 'A': case 'a': return 3;
    default: return -1;
    }
}

uint32_t PixelTypeSize(int type)
{
    switch (type) {
    case TINYEXR_PIXELTYPE_HALF: return 2;
    case TINYEXR_PIXELTYPE_UINT:
    case TINYEXR_PIXELTYPE_FLOAT: return 4;
    default: return 0;
    }
}

// Copies one block of a decoded channel (a whole scanline image or one tile) into
// component `component` of the interleaved destination, clipped to the image.
void PlaceBlock(const uint8_t* source, uint32_t sourceStride, uint32_t blockX, uint32_t blockY, uint32_t blockWidth,
                uint32_t blockHeight, uint32_t imageWidth, uint32_t imageHeight, uint8_t* destination, uint32_t pitch,
                uint32_t componentSize, int component)
{
    for (uint32_t y = 0; y < blockHeight && blockY + y < imageHeight; ++y) {
        const uint8_t* in = source + static_cast<uint64_t>(y) * sourceStride * componentSize;
        uint8_t* out = destination + static_cast<uint64_t>(blockY + y) * pitch +
                       (static_cast<uint64_t>(blockX) * 4 + component) * componentSize;
        for (uint32_t x = 0; x < blockWidth && blockX + x < imageWidth; ++x) {
            std::memcpy(out, in, componentSize);
            in += componentSize;
            out += 4 * componentSize;
        }
    }
}

// Reads one stored element as a float.
float ReadElement(const uint8_t* in, int type)
{
    if (type == TINYEXR_PIXELTYPE_FLOAT) {
        float value = 0.0f;
        std::memcpy(&value, in, 4);
        return value;
    }
    if (type == TINYEXR_PIXELTYPE_UINT) {
        uint32_t value = 0;
        std::memcpy(&value, in, 4);
        return static_cast<float>(value);
    }
    uint16_t half = 0;
    std::memcpy(&half, in, 2);
    return HalfToFloat(half);
}

// Writes a float as one element of the type (unsigned: the number, clamped to its range).
void WriteElement(uint8_t* out, int type, float value)
{
    if (type == TINYEXR_PIXELTYPE_FLOAT) {
        std::memcpy(out, &value, 4);
    } else if (type == TINYEXR_PIXELTYPE_HALF) {
        const uint16_t half = FloatToHalf(value);
        std::memcpy(out, &half, 2);
    } else {
        const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 4294967040.0f);
        const uint32_t number = static_cast<uint32_t>(clamped);
        std::memcpy(out, &number, 4);
    }
}

// PlaceBlock for a channel stored in another type than the destination's.
void PlaceBlockConverted(const uint8_t* source, int sourceType, uint32_t sourceStride, uint32_t blockX,
                         uint32_t blockY, uint32_t blockWidth, uint32_t blockHeight, uint32_t imageWidth,
                         uint32_t imageHeight, uint8_t* destination, uint32_t pitch, int destinationType,
                         int component)
{
    const uint32_t sourceSize = PixelTypeSize(sourceType);
    const uint32_t destinationSize = PixelTypeSize(destinationType);
    for (uint32_t y = 0; y < blockHeight && blockY + y < imageHeight; ++y) {
        const uint8_t* in = source + static_cast<uint64_t>(y) * sourceStride * sourceSize;
        uint8_t* out = destination + static_cast<uint64_t>(blockY + y) * pitch +
                       (static_cast<uint64_t>(blockX) * 4 + component) * destinationSize;
        for (uint32_t x = 0; x < blockWidth && blockX + x < imageWidth; ++x) {
            WriteElement(out, destinationType, ReadElement(in, sourceType));
            in += sourceSize;
            out += 4 * destinationSize;
        }
    }
}

} // namespace

struct EXRLoader::Record {
    EXRHeader header;
    EXRImage image;
    bool imageLoaded = false;

    Record()
    {
        InitEXRHeader(&header);
        InitEXRImage(&image);
    }
    ~Record()
    {
        if (imageLoaded)
            FreeEXRImage(&image);
        FreeEXRHeader(&header);
    }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    uint32_t Width() const { return static_cast<uint32_t>(header.data_window.max_x - header.data_window.min_x + 1); }
    uint32_t Height() const { return static_cast<uint32_t>(header.data_window.max_y - header.data_window.min_y + 1); }

    void ReleaseImage()
    {
        if (imageLoaded)
            FreeEXRImage(&image);
        InitEXRImage(&image);
        imageLoaded = false;
    }

    // Decodes with every channel kept in its stored type.
    bool Decode(MemStream& stream)
    {
        ReleaseImage();
        for (int c = 0; c < header.num_channels; ++c)
            header.requested_pixel_types[c] = header.pixel_types[c];
        // On corrupt scanline data the library releases the image by its channel count
        // before it has set that count; stating it up front lets the planes be freed.
        image.num_channels = header.num_channels;
        const char* error = nullptr;
        if (LoadEXRImageFromMemory(&image, &header, stream.GetData(), stream.GetSize(), &error) != TINYEXR_SUCCESS) {
            ORV_LOG(1, kModule) << "Load EXR err: " << TakeError(error, "cannot decode the image");
            InitEXRImage(&image);
            return false;
        }
        imageLoaded = true;
        return true;
    }
};

EXRLoader::EXRLoader() = default;
EXRLoader::~EXRLoader() = default;

bool EXRLoader::ParseInto(Record& record, MemStream& stream)
{
    const unsigned char* data = stream.GetData();
    const uint64_t size = stream.GetSize();
    EXRVersion version;
    if (data == nullptr || ParseEXRVersionFromMemory(&version, data, size) != TINYEXR_SUCCESS) {
        ORV_LOG(1, kModule) << "Parse EXR err: " << "Invalid EXR version";
        return false;
    }
    const char* error = nullptr;
    if (ParseEXRHeaderFromMemory(&record.header, &version, data, size, &error) != TINYEXR_SUCCESS) {
        ORV_LOG(1, kModule) << "Parse EXR err: " << TakeError(error, "Invalid EXR header");
        return false;
    }
    return true;
}

bool EXRLoader::ParseHeader(MemStream& stream)
{
    if (m_record) {
        ORV_LOG(1, kModule) << "Already inited";
        return false;
    }
    auto record = std::make_unique<Record>();
    if (!ParseInto(*record, stream))
        return false;
    m_record = std::move(record);
    return true;
}

bool EXRLoader::Load(MemStream& stream)
{
    if (!m_record && !ParseHeader(stream))
        return false;
    return m_record->Decode(stream);
}

bool EXRLoader::LoadInto(MemStream& stream, void* destination, uint32_t pitch, uint32_t width, uint32_t height)
{
    if (destination == nullptr || (!m_record && !ParseHeader(stream)))
        return false;
    Record& record = *m_record;
    const EXRHeader& header = record.header;

    // One component size for the whole pixel: every channel must share its type.
    if (header.num_channels <= 0)
        return false;
    const int type = header.pixel_types[0];
    for (int c = 1; c < header.num_channels; ++c) {
        if (header.pixel_types[c] != type)
            return false;
    }
    const uint32_t componentSize = PixelTypeSize(type);
    if (componentSize == 0) {
        ORV_LOG_AT(2, kModule, __LINE__, "0");
        return false;
    }

    // Channel placement: names first, then positions; at most four channels placed.
    int placement[4] = {-1, -1, -1, -1}; // channel index per component
    int placed = 0;
    for (int c = 0; c < header.num_channels && placed < 4; ++c) {
        int component = ComponentOfName(header.channels[c].name);
        if (component < 0)
            component = c;
        if (component < 4 && placement[component] < 0) {
            placement[component] = c;
            ++placed;
        }
    }

    auto* out = static_cast<uint8_t*>(destination);
    const uint32_t imageWidth = record.Width();
    const uint32_t imageHeight = record.Height();
    if ((width != 0 && width != imageWidth) || (height != 0 && height != imageHeight)) {
        const uint64_t components = header.num_channels < 4 ? static_cast<uint64_t>(header.num_channels) : 4;
        const uint64_t rowBytes = componentSize * components * width;
        for (uint32_t y = 0; y < height; ++y)
            std::memset(out + static_cast<uint64_t>(y) * pitch, 0, rowBytes);
        return true;
    }

    // The library decodes into its own planes; they are copied into the destination at
    // its pitch and released again.
    if (!record.Decode(stream))
        return false;
    const EXRImage& image = record.image;
    const bool fits = static_cast<uint32_t>(image.width) == imageWidth &&
                      static_cast<uint32_t>(image.height) == imageHeight;
    if (fits) {
        for (int component = 0; component < 4; ++component) {
            const int c = placement[component];
            if (c < 0)
                continue;
            if (image.images != nullptr) {
                PlaceBlock(image.images[c], imageWidth, 0, 0, imageWidth, imageHeight, imageWidth, imageHeight, out,
                           pitch, componentSize, component);
                continue;
            }
            for (int t = 0; image.tiles != nullptr && t < image.num_tiles; ++t) {
                const EXRTile& tile = image.tiles[t];
                PlaceBlock(tile.images[c], static_cast<uint32_t>(header.tile_size_x),
                           static_cast<uint32_t>(tile.offset_x * header.tile_size_x),
                           static_cast<uint32_t>(tile.offset_y * header.tile_size_y),
                           static_cast<uint32_t>(tile.width), static_cast<uint32_t>(tile.height), imageWidth,
                           imageHeight, out, pitch, componentSize, component);
            }
        }
    }
    record.ReleaseImage();
    return fits;
}

bool EXRLoader::LoadChannelsInto(MemStream& stream, const int32_t channels[4], int32_t pixelType, void* destination,
                                 uint32_t pitch)
{
    if (destination == nullptr || channels == nullptr || (!m_record && !ParseHeader(stream)))
        return false;
    Record& record = *m_record;
    const EXRHeader& header = record.header;
    const uint32_t componentSize = PixelTypeSize(pixelType);
    if (componentSize == 0)
        return false;
    for (int component = 0; component < 4; ++component) {
        const int32_t c = channels[component];
        if (c >= header.num_channels || (c >= 0 && PixelTypeSize(header.pixel_types[c]) == 0))
            return false;
    }
    if (!record.Decode(stream))
        return false;
    const EXRImage& image = record.image;
    const uint32_t imageWidth = record.Width();
    const uint32_t imageHeight = record.Height();
    const bool fits = static_cast<uint32_t>(image.width) == imageWidth &&
                      static_cast<uint32_t>(image.height) == imageHeight;
    auto* out = static_cast<uint8_t*>(destination);
    for (int component = 0; fits && component < 4; ++component) {
        const int c = channels[component];
        if (c < 0)
            continue;
        const int type = header.pixel_types[c];
        auto place = [&](const uint8_t* source, uint32_t stride, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
            if (type == pixelType)
                PlaceBlock(source, stride, x, y, w, h, imageWidth, imageHeight, out, pitch, componentSize, component);
            else
                PlaceBlockConverted(source, type, stride, x, y, w, h, imageWidth, imageHeight, out, pitch, pixelType,
                                    component);
        };
        if (image.images != nullptr) {
            place(image.images[c], imageWidth, 0, 0, imageWidth, imageHeight);
            continue;
        }
        for (int t = 0; image.tiles != nullptr && t < image.num_tiles; ++t) {
            const EXRTile& tile = image.tiles[t];
            place(tile.images[c], static_cast<uint32_t>(header.tile_size_x),
                  static_cast<uint32_t>(tile.offset_x * header.tile_size_x),
                  static_cast<uint32_t>(tile.offset_y * header.tile_size_y), static_cast<uint32_t>(tile.width),
                  static_cast<uint32_t>(tile.height));
        }
    }
    record.ReleaseImage();
    return fits;
}

uint32_t EXRLoader::GetWidth() const
{
    return m_record ? m_record->Width() : 0;
}

uint32_t EXRLoader::GetHeight() const
{
    return m_record ? m_record->Height() : 0;
}

uint32_t EXRLoader::GetNumChannels() const
{
    return m_record ? static_cast<uint32_t>(m_record->header.num_channels) : 0;
}

const char* EXRLoader::GetChannelName(uint32_t index) const
{
    return m_record && index < GetNumChannels() ? m_record->header.channels[index].name : nullptr;
}

int32_t EXRLoader::GetChannelPixelType(uint32_t index) const
{
    return m_record && index < GetNumChannels() ? m_record->header.pixel_types[index] : -1;
}

} // namespace Orvane::Core
