#include "resource/CubeLUTFile.h"

#include "resource/TextNumbers.h"
#include "resource/WholeFile.h"

#include "Core/System/Log.h"
#include "Core/System/MemStream.h"
#include "Core/System/StringUtils.h"
#include "Core/System/Tokenizer.h"

#include <cstdlib>

namespace Orvane::OrvaneResource {

namespace {

constexpr const char* kModule = "CubeLUTFile";

bool StartsWith(const std::string& line, const char* keyword, size_t length)
{
    return line.size() >= length && Core::StrNICmp(line, keyword, length) == 0;
}

} // namespace

CubeLUTFile::~CubeLUTFile()
{
    std::free(m_entries);
}

bool CubeLUTFile::OnLoaded()
{
    return true;
}

bool CubeLUTFile::Load(const std::string& path)
{
    Core::MemStream stream;
    if (!ReadWholeFile(path, stream))
        return false;
    if (Core::StrICmp(Core::GetExtension(path), ".3dl") == 0)
        return Read3DL(stream);
    return ReadCube(stream);
}

bool CubeLUTFile::SetSize(uint32_t dimension, uint32_t size, uint64_t fileSize)
{
    if (size > kMaxSize)
        size = kMaxSize;
    if (dimension == 3 && size > kMax3DSize) {
        ORV_WARNING(kModule) << "CUBE Lut: 3D size " << size << " is too large";
        return false;
    }
    const uint32_t count = dimension == 3 ? size * size * size : size;
    // Every data line takes at least two bytes: a 3D table with more entries than the
    // file has bytes could not even be half there, and its users would still touch
    // every entry (a few hundred bytes must not make gigabytes of table).
    if (dimension == 3 && count > fileSize) {
        ORV_WARNING(kModule) << "CUBE Lut: 3D size " << size << " is too large for a file of " << fileSize
                             << " bytes";
        return false;
    }
    // Zeroed pages come from the system as they are touched; a table the file only
    // partly fills costs no more than that.
    auto* entries = static_cast<Entry*>(std::calloc(count, sizeof(Entry)));
    if (entries == nullptr) {
        ORV_WARNING(kModule) << "CUBE Lut: unable to allocate " << count << " entries";
        return false;
    }
    std::free(m_entries);
    m_entries = entries;
    m_dimension = dimension;
    m_size = size;
    m_entryCount = count;
    return true;
}

bool CubeLUTFile::ReadCube(Core::Stream& stream)
{
    std::string line;
    std::string token;
    uint32_t filled = 0;
    while (!stream.IsEOF()) {
        stream.ReadLine(line);
        if (line.empty() || (line.size() >= 2 && line[0] == '#'))
            continue;
        // The input domain is always 0 to 1.
        if (StartsWith(line, "DOMAIN", 6))
            continue;
        if (m_size == 0) {
            if (StartsWith(line, "TITLE", 5)) {
                m_title = Core::Mid(line, 6, line.size());
            } else if (StartsWith(line, "LUT_1D_SIZE", 11) || StartsWith(line, "LUT_3D_SIZE", 11)) {
                const int32_t value = TextToInt(Core::Mid(line, 12, line.size()));
                if (value == 0)
                    return false;
                if (!SetSize(line[4] == '3' ? 3 : 1, static_cast<uint32_t>(value), stream.GetSize()))
                    return false;
            }
            continue;
        }
        if (filled >= m_entryCount)
            continue;
        Core::Tokenizer tokens(line, " \t");
        float values[3] = {0.0f, 0.0f, 0.0f};
        int converted = 0;
        while (converted < 3 && tokens.Next(token))
            values[converted++] = static_cast<float>(TextToDouble(token));
        if (converted < 2)
            continue;
        m_entries[filled++] = {values[0], values[1], values[2], 1.0f};
    }
    if (filled != m_entryCount)
        ORV_LOG_AT(1, kModule, 168, "") << "CUBE Lut: Point count mismatch";
    OnLoaded();
    return true;
}

bool CubeLUTFile::Read3DL(Core::Stream& stream)
{
    std::string line;
    std::string token;
    uint32_t filled = 0;
    while (!stream.IsEOF()) {
        stream.ReadLine(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (m_size == 0) {
            if (StartsWith(line, "3DMESH", 6) || StartsWith(line, "LUT8", 4) || StartsWith(line, "gamma", 5) ||
                StartsWith(line, "Mesh", 4))
                continue;
            // The input shaper line: its value count is the mesh size; the values
            // themselves are not needed.
            Core::Tokenizer tokens(line, " ");
            uint32_t count = 0;
            while (count <= kMax3DSize && tokens.Next(token))
                ++count;
            if (count != 0 && !SetSize(3, count, stream.GetSize()))
                return false;
            continue;
        }
        if (filled >= m_entryCount)
            continue;
        // 12-bit output values.
        Core::Tokenizer tokens(line, " ");
        int32_t values[3] = {0, 0, 0};
        for (int i = 0; i < 3 && tokens.Next(token); ++i)
            values[i] = TextToInt(token);
        constexpr float kScale = 1.0f / 4096.0f;
        m_entries[filled++] = {static_cast<float>(values[0]) * kScale, static_cast<float>(values[1]) * kScale,
                               static_cast<float>(values[2]) * kScale, 1.0f};
    }
    if (filled != m_entryCount)
        ORV_LOG_AT(1, kModule, 290, "") << "CUBE Lut: Point count mismatch";
    OnLoaded();
    return true;
}

} // namespace Orvane::OrvaneResource
