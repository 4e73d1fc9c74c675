#include "Core/Renderer/EXRLoader.h"

#include "Core/Math/Half.h"
#include "Core/System/Log.h"
#include "Core/System/MemStream.h"

#include <openexr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace Orvane::Core {

namespace {

const char* const kModule = "Renderer\\EXRLoader";

// The image toolkit's limit on either side of an image.
constexpr int64_t kMaxSide = 16384;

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
    case EXRLoader::PIXEL_TYPE_HALF: return 2;
    case EXRLoader::PIXEL_TYPE_UINT:
    case EXRLoader::PIXEL_TYPE_FLOAT: return 4;
    default: return 0;
    }
}

// The most bytes one byte of a chunk can stand for after decompression, by compression:
// run-length packets repeat a byte at most 128 times for two bytes; deflate cannot
// exceed 1032:1 (PXR24 packs 32-bit floats into 24 bits before it); B44 blocks shrink
// 32 bytes to no fewer than 3. PIZ and DWA have no such bound (0).
uint64_t MaxExpansion(uint8_t compression)
{
    switch (compression) {
    case EXR_COMPRESSION_NONE: return 1;
    case EXR_COMPRESSION_RLE: return 128;
    case EXR_COMPRESSION_ZIPS:
    case EXR_COMPRESSION_ZIP:
    case EXR_COMPRESSION_PXR24: return 2048;
    case EXR_COMPRESSION_B44:
    case EXR_COMPRESSION_B44A: return 16;
    default: return 0;
    }
}

// Copies one block of a decoded channel plane into component `component` of the
// interleaved destination, clipped to the image.
void PlaceBlock(const uint8_t* source, uint32_t sourceStride, uint32_t blockWidth, uint32_t blockHeight,
                uint32_t imageWidth, uint32_t imageHeight, uint8_t* destination, uint32_t pitch,
                uint32_t componentSize, int component)
{
    for (uint32_t y = 0; y < blockHeight && y < imageHeight; ++y) {
        const uint8_t* in = source + static_cast<uint64_t>(y) * sourceStride * componentSize;
        uint8_t* out = destination + static_cast<uint64_t>(y) * pitch + static_cast<uint64_t>(component) * componentSize;
        for (uint32_t x = 0; x < blockWidth && x < imageWidth; ++x) {
            std::memcpy(out, in, componentSize);
            in += componentSize;
            out += 4 * componentSize;
        }
    }
}

// Reads one stored element as a float.
float ReadElement(const uint8_t* in, int type)
{
    if (type == EXRLoader::PIXEL_TYPE_FLOAT) {
        float value = 0.0f;
        std::memcpy(&value, in, 4);
        return value;
    }
    if (type == EXRLoader::PIXEL_TYPE_UINT) {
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
    if (type == EXRLoader::PIXEL_TYPE_FLOAT) {
        std::memcpy(out, &value, 4);
    } else if (type == EXRLoader::PIXEL_TYPE_HALF) {
        const uint16_t half = FloatToHalf(value);
        std::memcpy(out, &half, 2);
    } else {
        const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 4294967040.0f);
        const uint32_t number = static_cast<uint32_t>(clamped);
        std::memcpy(out, &number, 4);
    }
}

// PlaceBlock for a channel stored in another type than the destination's.
void PlaceBlockConverted(const uint8_t* source, int sourceType, uint32_t sourceStride, uint32_t imageWidth,
                         uint32_t imageHeight, uint8_t* destination, uint32_t pitch, int destinationType,
                         int component)
{
    const uint32_t sourceSize = PixelTypeSize(sourceType);
    const uint32_t destinationSize = PixelTypeSize(destinationType);
    for (uint32_t y = 0; y < imageHeight; ++y) {
        const uint8_t* in = source + static_cast<uint64_t>(y) * sourceStride * sourceSize;
        uint8_t* out = destination + static_cast<uint64_t>(y) * pitch +
                       static_cast<uint64_t>(component) * destinationSize;
        for (uint32_t x = 0; x < imageWidth; ++x) {
            WriteElement(out, destinationType, ReadElement(in, sourceType));
            in += sourceSize;
            out += 4 * destinationSize;
        }
    }
}

// ---- the library's view of a memory stream ---------------------------------------------

struct Source {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    std::string error; // the library's last message
};

int64_t ReadSource(exr_const_context_t, void* user, void* buffer, uint64_t size, uint64_t offset,
                   exr_stream_error_func_ptr_t)
{
    const auto* source = static_cast<const Source*>(user);
    if (offset >= source->size)
        return 0;
    const uint64_t count = std::min(size, source->size - offset);
    std::memcpy(buffer, source->data + offset, count);
    return static_cast<int64_t>(count);
}

int64_t SourceSize(exr_const_context_t, void* user)
{
    return static_cast<int64_t>(static_cast<const Source*>(user)->size);
}

void KeepError(exr_const_context_t context, exr_result_t, const char* message)
{
    void* user = nullptr;
    if (exr_get_user_data(context, &user) == EXR_ERR_SUCCESS && user)
        static_cast<Source*>(user)->error = message ? message : "";
}

// An open reading context over a stream's bytes, finished when it goes.
class Reader {
public:
    explicit Reader(MemStream& stream)
    {
        m_source.data = stream.GetData();
        m_source.size = stream.GetSize();
    }
    ~Reader()
    {
        if (m_context)
            exr_finish(&m_context);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool Start()
    {
        if (!m_source.data || m_source.size < 8) {
            m_source.error = "Invalid EXR version";
            return false;
        }
        exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
        init.error_handler_fn = &KeepError;
        init.user_data = &m_source;
        init.read_fn = &ReadSource;
        init.size_fn = &SourceSize;
        init.max_image_width = static_cast<int>(kMaxSide);
        init.max_image_height = static_cast<int>(kMaxSide);
        init.max_tile_width = static_cast<int>(kMaxSide);
        init.max_tile_height = static_cast<int>(kMaxSide);
        return Check(exr_start_read(&m_context, "memory", &init));
    }

    // False (the library's text kept) for a failed call.
    bool Check(exr_result_t result)
    {
        if (result == EXR_ERR_SUCCESS)
            return true;
        if (m_source.error.empty())
            m_source.error = exr_get_default_error_message(result);
        return false;
    }
    bool Fail(const char* text)
    {
        m_source.error = text;
        return false;
    }

    exr_context_t Get() const { return m_context; }
    uint64_t Size() const { return m_source.size; }
    const std::string& Error() const { return m_source.error; }

private:
    Source m_source;
    exr_context_t m_context = nullptr;
};

} // namespace

struct EXRLoader::Record {
    struct Channel {
        std::string name;
        int32_t type = PIXEL_TYPE_HALF;
    };

    int64_t minX = 0;
    int64_t minY = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool tiled = false;
    std::vector<Channel> channels;
    // The decoded planes, one per channel (empty for channels not decoded).
    std::vector<std::vector<uint8_t>> planes;

    // The chunks of the first level, each found whole in the file and able to hold the
    // pixels it declares, before anything is allocated for them.
    bool CheckChunks(Reader& reader) const
    {
        exr_context_t context = reader.Get();
        int32_t count = 0;
        if (!reader.Check(exr_get_chunk_count(context, 0, &count)))
            return false;
        // Every chunk has an 8-byte entry in the offset table.
        if (count <= 0 || static_cast<uint64_t>(count) * 8 > reader.Size())
            return reader.Fail("the file is too short for its chunk table");
        uint64_t unpacked = 0;
        uint64_t bound = 0;
        bool bounded = true;
        auto account = [&](const exr_chunk_info_t& chunk) {
            const uint64_t expansion = MaxExpansion(chunk.compression);
            if (chunk.compression == EXR_COMPRESSION_NONE && chunk.packed_size != chunk.unpacked_size)
                return reader.Fail("an uncompressed chunk holds fewer bytes than its pixels");
            unpacked += chunk.unpacked_size;
            if (expansion == 0)
                bounded = false;
            else
                bound += chunk.packed_size * expansion;
            return true;
        };
        exr_chunk_info_t chunk;
        if (!tiled) {
            int32_t lines = 0;
            if (!reader.Check(exr_get_scanlines_per_chunk(context, 0, &lines)) || lines <= 0)
                return reader.Fail("invalid lines per chunk");
            for (int64_t y = minY; y < minY + height; y += lines) {
                if (!reader.Check(exr_read_scanline_chunk_info(context, 0, static_cast<int>(y), &chunk)) ||
                    !account(chunk))
                    return false;
            }
        } else {
            int32_t tileWidth = 0;
            int32_t tileHeight = 0;
            if (!reader.Check(exr_get_tile_sizes(context, 0, 0, 0, &tileWidth, &tileHeight)) || tileWidth <= 0 ||
                tileHeight <= 0)
                return reader.Fail("invalid tile size");
            const int64_t across = (width + int64_t(tileWidth) - 1) / tileWidth;
            const int64_t down = (height + int64_t(tileHeight) - 1) / tileHeight;
            if (across * down > count)
                return reader.Fail("the chunk table misses tiles");
            for (int64_t ty = 0; ty < down; ++ty) {
                for (int64_t tx = 0; tx < across; ++tx) {
                    if (!reader.Check(exr_read_tile_chunk_info(context, 0, static_cast<int>(tx), static_cast<int>(ty),
                                                               0, 0, &chunk)) ||
                        !account(chunk))
                        return false;
                }
            }
        }
        if (bounded && unpacked > bound)
            return reader.Fail("the chunks are too small for the pixels they declare");
        return true;
    }

    bool Parse(Reader& reader)
    {
        if (!reader.Start())
            return false;
        exr_context_t context = reader.Get();
        exr_storage_t storage = EXR_STORAGE_LAST_TYPE;
        if (!reader.Check(exr_get_storage(context, 0, &storage)))
            return false;
        if (storage != EXR_STORAGE_SCANLINE && storage != EXR_STORAGE_TILED)
            return reader.Fail("deep images are not supported");
        tiled = storage == EXR_STORAGE_TILED;

        exr_attr_box2i_t window;
        if (!reader.Check(exr_get_data_window(context, 0, &window)))
            return false;
        // In 64 bits: a window may start at the lowest 32-bit number.
        const int64_t w = int64_t(window.max.x) - window.min.x + 1;
        const int64_t h = int64_t(window.max.y) - window.min.y + 1;
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
            return reader.Fail("image size out of range");
        minX = window.min.x;
        minY = window.min.y;
        width = static_cast<uint32_t>(w);
        height = static_cast<uint32_t>(h);

        const exr_attr_chlist_t* list = nullptr;
        if (!reader.Check(exr_get_channels(context, 0, &list)) || !list || list->num_channels <= 0)
            return reader.Fail("no channels");
        channels.clear();
        for (int c = 0; c < list->num_channels; ++c) {
            const exr_attr_chlist_entry_t& entry = list->entries[c];
            if (entry.x_sampling != 1 || entry.y_sampling != 1)
                return reader.Fail("subsampled channels are not supported");
            if (PixelTypeSize(entry.pixel_type) == 0)
                return reader.Fail("invalid pixel type");
            channels.push_back({std::string(entry.name.str ? entry.name.str : "", std::max(entry.name.length, 0)),
                                static_cast<int32_t>(entry.pixel_type)});
        }
        return CheckChunks(reader);
    }

    // Decodes the wanted channels (all when null) into planes of the image's size, each
    // channel in its stored type. The stream must still hold the image parsed.
    bool Decode(MemStream& stream, const bool* wanted)
    {
        planes.clear();
        Reader reader(stream);
        Record again;
        bool ok = again.Parse(reader);
        if (ok && (again.width != width || again.height != height || again.minX != minX || again.minY != minY ||
                   again.tiled != tiled || again.channels.size() != channels.size()))
            ok = reader.Fail("the stream no longer holds the image parsed");
        for (size_t c = 0; ok && c < channels.size(); ++c) {
            if (again.channels[c].type != channels[c].type)
                ok = reader.Fail("the stream no longer holds the image parsed");
        }
        if (!ok || !DecodeChunks(reader, wanted)) {
            ORV_LOG(1, kModule) << "Load EXR err: " << (reader.Error().empty() ? "cannot decode the image"
                                                                                 : reader.Error());
            planes.clear();
            return false;
        }
        return true;
    }

    // Decodes one chunk whose first pixel lies at (x, y) of the image.
    bool DecodeChunk(Reader& reader, exr_decode_pipeline_t& decoder, bool& started, const exr_chunk_info_t& chunk,
                     int64_t x, int64_t y, const bool* wanted)
    {
        exr_context_t context = reader.Get();
        if (!started) {
            if (!reader.Check(exr_decoding_initialize(context, 0, &chunk, &decoder)))
                return false;
            started = true;
        } else if (!reader.Check(exr_decoding_update(context, 0, &chunk, &decoder))) {
            return false;
        }
        if (x < 0 || y < 0 || x + chunk.width > width || y + chunk.height > height ||
            decoder.channel_count != static_cast<int16_t>(channels.size()))
            return reader.Fail("chunk outside the image");
        for (int c = 0; c < decoder.channel_count; ++c) {
            exr_coding_channel_info_t& info = decoder.channels[c];
            const uint32_t size = PixelTypeSize(channels[c].type);
            if (!planes[c].empty() && (!wanted || wanted[c])) {
                info.decode_to_ptr = planes[c].data() + (static_cast<uint64_t>(y) * width + x) * size;
                info.user_pixel_stride = static_cast<int32_t>(size);
                info.user_line_stride = static_cast<int32_t>(width * size);
                info.user_bytes_per_element = static_cast<int16_t>(size);
                info.user_data_type = info.data_type;
            } else {
                info.decode_to_ptr = nullptr;
            }
        }
        return reader.Check(exr_decoding_choose_default_routines(context, 0, &decoder)) &&
               reader.Check(exr_decoding_run(context, 0, &decoder));
    }

    bool DecodeChunks(Reader& reader, const bool* wanted)
    {
        // The chunks were checked by Parse: only now are the planes allocated.
        planes.assign(channels.size(), {});
        for (size_t c = 0; c < channels.size(); ++c) {
            if (!wanted || wanted[c])
                planes[c].assign(static_cast<size_t>(width) * height * PixelTypeSize(channels[c].type), 0);
        }
        exr_context_t context = reader.Get();
        exr_decode_pipeline_t decoder{}; // all zero, as the library's initializer
        bool started = false;
        bool ok = true;
        exr_chunk_info_t chunk;
        if (!tiled) {
            int32_t lines = 1;
            ok = reader.Check(exr_get_scanlines_per_chunk(context, 0, &lines));
            for (int64_t y = minY; ok && y < minY + height; y += lines) {
                // Scan line blocks count from the window's top.
                ok = reader.Check(exr_read_scanline_chunk_info(context, 0, static_cast<int>(y), &chunk)) &&
                     DecodeChunk(reader, decoder, started, chunk, 0, int64_t(chunk.start_y) - minY, wanted);
            }
        } else {
            int32_t tileWidth = 1;
            int32_t tileHeight = 1;
            ok = reader.Check(exr_get_tile_sizes(context, 0, 0, 0, &tileWidth, &tileHeight));
            const int64_t across = ok ? (width + int64_t(tileWidth) - 1) / tileWidth : 0;
            const int64_t down = ok ? (height + int64_t(tileHeight) - 1) / tileHeight : 0;
            for (int64_t ty = 0; ok && ty < down; ++ty) {
                for (int64_t tx = 0; ok && tx < across; ++tx) {
                    // Tiles count from the image's corner in whole tiles.
                    ok = reader.Check(exr_read_tile_chunk_info(context, 0, static_cast<int>(tx),
                                                               static_cast<int>(ty), 0, 0, &chunk)) &&
                         DecodeChunk(reader, decoder, started, chunk, tx * tileWidth, ty * tileHeight, wanted);
                }
            }
        }
        if (started)
            exr_decoding_destroy(context, &decoder);
        return ok;
    }
};

EXRLoader::EXRLoader() = default;
EXRLoader::~EXRLoader() = default;

bool EXRLoader::ParseInto(Record& record, MemStream& stream)
{
    Reader reader(stream);
    bool parsed = false;
    try {
        parsed = record.Parse(reader);
    } catch (const std::exception& error) {
        reader.Fail(error.what());
    }
    if (!parsed) {
        ORV_LOG(1, kModule) << "Parse EXR err: " << (reader.Error().empty() ? "Invalid EXR header" : reader.Error());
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
    try {
        return m_record->Decode(stream, nullptr);
    } catch (const std::exception& error) {
        ORV_LOG(1, kModule) << "Load EXR err: " << error.what();
        m_record->planes.clear();
        return false;
    }
}

bool EXRLoader::LoadInto(MemStream& stream, void* destination, uint32_t pitch, uint32_t width, uint32_t height)
{
    if (destination == nullptr || (!m_record && !ParseHeader(stream)))
        return false;
    Record& record = *m_record;
    const auto channelCount = static_cast<int>(record.channels.size());

    // One component size for the whole pixel: every channel must share its type.
    const int type = record.channels[0].type;
    for (int c = 1; c < channelCount; ++c) {
        if (record.channels[c].type != type)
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
    std::vector<char> wanted(record.channels.size(), 0);
    for (int c = 0; c < channelCount && placed < 4; ++c) {
        int component = ComponentOfName(record.channels[c].name.c_str());
        if (component < 0)
            component = c;
        if (component < 4 && placement[component] < 0) {
            placement[component] = c;
            wanted[c] = 1;
            ++placed;
        }
    }

    auto* out = static_cast<uint8_t*>(destination);
    const uint32_t imageWidth = record.width;
    const uint32_t imageHeight = record.height;
    if ((width != 0 && width != imageWidth) || (height != 0 && height != imageHeight)) {
        const uint64_t components = channelCount < 4 ? static_cast<uint64_t>(channelCount) : 4;
        const uint64_t rowBytes = componentSize * components * width;
        for (uint32_t y = 0; y < height; ++y)
            std::memset(out + static_cast<uint64_t>(y) * pitch, 0, rowBytes);
        return true;
    }

    // The library decodes into planes of the channels placed; they are copied into the
    // destination at its pitch and released again.
    std::unique_ptr<bool[]> flags(new bool[record.channels.size()]());
    for (size_t c = 0; c < record.channels.size(); ++c)
        flags[c] = wanted[c] != 0;
    bool decoded = false;
    try {
        decoded = record.Decode(stream, flags.get());
    } catch (const std::exception& error) {
        ORV_LOG(1, kModule) << "Load EXR err: " << error.what();
    }
    if (!decoded) {
        record.planes.clear();
        return false;
    }
    for (int component = 0; component < 4; ++component) {
        const int c = placement[component];
        if (c >= 0)
            PlaceBlock(record.planes[c].data(), imageWidth, imageWidth, imageHeight, imageWidth, imageHeight, out,
                       pitch, componentSize, component);
    }
    record.planes.clear();
    return true;
}

bool EXRLoader::LoadChannelsInto(MemStream& stream, const int32_t channels[4], int32_t pixelType, void* destination,
                                 uint32_t pitch)
{
    if (destination == nullptr || channels == nullptr || (!m_record && !ParseHeader(stream)))
        return false;
    Record& record = *m_record;
    const uint32_t componentSize = PixelTypeSize(pixelType);
    if (componentSize == 0)
        return false;
    const auto channelCount = static_cast<int32_t>(record.channels.size());
    std::unique_ptr<bool[]> wanted(new bool[record.channels.size()]());
    for (int component = 0; component < 4; ++component) {
        const int32_t c = channels[component];
        if (c >= channelCount)
            return false;
        if (c >= 0)
            wanted[c] = true;
    }
    bool decoded = false;
    try {
        decoded = record.Decode(stream, wanted.get());
    } catch (const std::exception& error) {
        ORV_LOG(1, kModule) << "Load EXR err: " << error.what();
    }
    if (!decoded) {
        record.planes.clear();
        return false;
    }
    const uint32_t imageWidth = record.width;
    const uint32_t imageHeight = record.height;
    auto* out = static_cast<uint8_t*>(destination);
    for (int component = 0; component < 4; ++component) {
        const int c = channels[component];
        if (c < 0)
            continue;
        const int type = record.channels[c].type;
        if (type == pixelType)
            PlaceBlock(record.planes[c].data(), imageWidth, imageWidth, imageHeight, imageWidth, imageHeight, out,
                       pitch, componentSize, component);
        else
            PlaceBlockConverted(record.planes[c].data(), type, imageWidth, imageWidth, imageHeight, out, pitch,
                                pixelType, component);
    }
    record.planes.clear();
    return true;
}

uint32_t EXRLoader::GetWidth() const
{
    return m_record ? m_record->width : 0;
}

uint32_t EXRLoader::GetHeight() const
{
    return m_record ? m_record->height : 0;
}

uint32_t EXRLoader::GetNumChannels() const
{
    return m_record ? static_cast<uint32_t>(m_record->channels.size()) : 0;
}

const char* EXRLoader::GetChannelName(uint32_t index) const
{
    return m_record && index < GetNumChannels() ? m_record->channels[index].name.c_str() : nullptr;
}

int32_t EXRLoader::GetChannelPixelType(uint32_t index) const
{
    return m_record && index < GetNumChannels() ? m_record->channels[index].type : -1;
}

} // namespace Orvane::Core
