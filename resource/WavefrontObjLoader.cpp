#include "resource/WavefrontObjLoader.h"

#include "Core/System/Log.h"
#include "Core/System/MemStream.h"
#include "resource/TextNumbers.h"
#include "resource/WholeFile.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace Orvane::OrvaneResource {

namespace {
constexpr const char* kModule = "WavefrontObjLoader";
} // namespace

namespace WavefrontObjRead {

constexpr size_t kMaxNumberToken = 127;
constexpr const char* kDefaultMaterial = "DefaultMaterial";

bool IsTerminator(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// A bad face line ends the read.
bool BadFace()
{
    ORV_LOG_AT(2, kModule, __LINE__, "false") << "";
    return false;
}

void AddGroup(WavefrontObjData& data)
{
    WavefrontObjGroup group;
    group.m_firstFace = data.m_faces.GetCount();
    group.m_materialName = kDefaultMaterial;
    data.m_groups.PushBack(group);
}

// One face vertex as written: position, texture index, normal index.
struct FaceVertex {
    int32_t m_fields[3] = {0, 0, 0};
    uint32_t m_field = 0;   // the field the next token goes to
    bool m_started = false; // some field has been ended
};

// Stores the token in the current field and moves to the next. An empty token leaves the
// field absent (0) except for the position, which must be given; a non-empty one must be a
// non-zero number.
bool EndField(FaceVertex& vertex, std::string_view token)
{
    vertex.m_started = true;
    if (vertex.m_field <= 2) {
        const int32_t value = token.empty() ? 0 : TextToInt(token);
        if ((!token.empty() && value == 0) || (vertex.m_field == 0 && token.empty()))
            return false;
        vertex.m_fields[vertex.m_field] = value;
    }
    ++vertex.m_field;
    return true;
}

// Resolves the position, finds or makes the vertex in the position's chain and appends the
// corner. False for a position outside those read so far.
bool EndVertex(WavefrontObjData& data, const FaceVertex& vertex)
{
    const int64_t count = data.m_positions.GetCount();
    const int64_t p = vertex.m_fields[0];
    const int64_t position = p >= 1 ? p - 1 : count + p;
    if (position < 0 || position >= count)
        return false;
    const uint32_t index = static_cast<uint32_t>(position);
    const int32_t normal = vertex.m_fields[2];
    const int32_t texture = vertex.m_fields[1];
    const uint32_t groupOrdinal = data.m_groups.GetCount();

    int32_t* head = data.m_positionChains.At(index + 1);
    int32_t found = -1;
    for (int32_t v = *head; v >= 0; v = data.m_vertices.At(static_cast<uint32_t>(v))->m_next) {
        const WavefrontObjVertex& candidate = *data.m_vertices.At(static_cast<uint32_t>(v));
        if (candidate.m_normalIndex == normal && candidate.m_textureIndex == texture &&
            candidate.m_groupOrdinal == groupOrdinal) {
            found = v;
            break;
        }
    }
    if (found < 0) {
        WavefrontObjVertex made;
        made.m_normalIndex = normal;
        made.m_textureIndex = texture;
        made.m_groupOrdinal = groupOrdinal;
        made.m_next = *head;
        found = static_cast<int32_t>(data.m_vertices.GetCount());
        data.m_vertices.PushBack(made);
        *head = found;
    }
    WavefrontObjCorner corner;
    corner.m_vertex = static_cast<uint32_t>(found);
    corner.m_position = index;
    corner.m_normalIndex = normal;
    corner.m_textureIndex = texture;
    data.m_corners.PushBack(corner);
    return true;
}

// A face line: its corners from the third character to the line's end.
bool ReadFace(WavefrontObjData& data, const char* line, size_t length)
{
    if (data.m_groups.GetCount() == 0)
        AddGroup(data);
    WavefrontObjFace face;
    face.m_firstCorner = data.m_corners.GetCount();
    FaceVertex vertex;
    std::string token;
    for (size_t i = 2; i < length; ++i) {
        const char c = line[i];
        const bool last = i + 1 == length;
        if (c != '/' && c != ' ' && !IsTerminator(c)) {
            if (token.size() >= WavefrontObjLoader::kMaxFaceToken)
                return BadFace();
            token.push_back(c);
        }
        if (c == '/') {
            if (!EndField(vertex, token))
                return BadFace();
            token.clear();
        }
        if (c == ' ' || last) {
            if (!token.empty() && !EndField(vertex, token))
                return BadFace();
            token.clear();
            if (vertex.m_started) {
                if (!EndVertex(data, vertex))
                    return BadFace();
                ++face.m_cornerCount;
            }
            vertex = FaceVertex();
        }
    }
    data.m_faces.PushBack(face);
    return true;
}

// Counts, then one run of faces per distinct material name.
void Regroup(WavefrontObjData& data)
{
    const uint32_t groupCount = data.m_groups.GetCount();
    for (uint32_t g = 0; g < groupCount; ++g) {
        WavefrontObjGroup& group = *data.m_groups.At(g);
        const uint32_t end = g + 1 < groupCount ? data.m_groups.At(g + 1)->m_firstFace : data.m_faces.GetCount();
        group.m_faceCount = static_cast<int32_t>(end - group.m_firstFace);
    }
    data.m_materialNames.Free();
    for (uint32_t g = 0; g < groupCount; ++g) {
        const std::string& name = data.m_groups.At(g)->m_materialName;
        bool known = false;
        for (uint32_t m = 0; m < data.m_materialNames.GetCount() && !known; ++m)
            known = *data.m_materialNames.At(m) == name;
        if (!known)
            data.m_materialNames.PushBack(name);
    }
    Core::DynamicArray<WavefrontObjGroup> runs;
    Core::DynamicArray<WavefrontObjFace> faces;
    faces.Reserve(std::max(data.m_faces.GetCount(), 1u));
    for (uint32_t m = 0; m < data.m_materialNames.GetCount(); ++m) {
        WavefrontObjGroup run;
        run.m_firstFace = faces.GetCount();
        run.m_materialName = *data.m_materialNames.At(m);
        for (uint32_t g = 0; g < groupCount; ++g) {
            const WavefrontObjGroup& group = *data.m_groups.At(g);
            if (group.m_faceCount == 0 || group.m_materialName != run.m_materialName)
                continue;
            for (int32_t f = 0; f < group.m_faceCount; ++f)
                faces.PushBack(*data.m_faces.At(group.m_firstFace + static_cast<uint32_t>(f)));
        }
        run.m_faceCount = static_cast<int32_t>(faces.GetCount() - run.m_firstFace);
        runs.PushBack(run);
    }
    data.m_groups = std::move(runs);
    data.m_faces = std::move(faces);
}

} // namespace WavefrontObjRead

WavefrontObjVector3 WavefrontObjLoader::ParseVector3(const char* first, const char* last)
{
    WavefrontObjVector3 result;
    int component = 0;
    const char* at = first;
    while (at <= last && component < 3) {
        while (at <= last && *at == ' ')
            ++at;
        const char* start = at;
        while (at <= last && *at != ' ')
            ++at;
        if (at == start)
            break;
        const size_t length = std::min(static_cast<size_t>(at - start), WavefrontObjRead::kMaxNumberToken);
        result.m_v[component++] = static_cast<float>(TextToDouble(std::string_view(start, length)));
    }
    return result;
}

bool WavefrontObjLoader::Load(WavefrontObjData& data, const std::string& fileName)
{
    data.m_path = fileName;
    Core::MemStream file;
    if (!ReadWholeFile(fileName, file))
        return false;
    return Parse(data, fileName, reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetSize()));
}

bool WavefrontObjLoader::Parse(WavefrontObjData& data, const std::string& fileName, const char* text, size_t size)
{
    data.m_path = fileName;
    data.m_positions.Reserve(kReserveEntries);
    data.m_positionChains.Reserve(kReserveEntries);
    data.m_normals.Reserve(kReserveEntries);
    data.m_textureCoordinates.Reserve(kReserveEntries);
    data.m_faces.Reserve(kReserveEntries);
    data.m_positionChains.PushBack(-1);
    data.m_normals.PushBack(WavefrontObjVector3());
    data.m_textureCoordinates.PushBack(WavefrontObjVector2());

    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && !WavefrontObjRead::IsTerminator(text[end]))
            ++end;
        const bool terminated = end < size;
        const size_t length = (terminated ? end + 1 : end) - start; // terminator included
        const char* line = text + start;
        start += length;
        if (length < 4)
            continue;
        const size_t content = terminated ? length - 1 : length; // terminator excluded
        switch (line[0]) {
        case 'g':
            WavefrontObjRead::AddGroup(data);
            break;
        case 'u':
            if (data.m_groups.GetCount() > 0 && content > 7 &&
                std::equal(line, line + 6, "usemtl", [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == b;
                })) {
                std::string name(line + 7, std::min(content - 7, kMaxMaterialName));
                if (!name.empty())
                    data.m_groups.At(data.m_groups.GetCount() - 1)->m_materialName = std::move(name);
            }
            break;
        case 'v':
            if (line[1] == ' ') {
                data.m_positions.PushBack(ParseVector3(line + 2, line + content - 1));
                data.m_positionChains.PushBack(-1);
            } else if (line[1] == 't') {
                const WavefrontObjVector3 v = ParseVector3(line + 3, line + content - 1);
                WavefrontObjVector2 uv;
                uv.m_v[0] = v.m_v[0];
                uv.m_v[1] = v.m_v[1];
                data.m_textureCoordinates.PushBack(uv);
            } else if (line[1] == 'n') {
                data.m_normals.PushBack(ParseVector3(line + 3, line + content - 1));
            }
            break;
        case 'f':
            if (!WavefrontObjRead::ReadFace(data, line, length))
                return false;
            break;
        default:
            break;
        }
    }
    WavefrontObjRead::Regroup(data);
    return true;
}

} // namespace Orvane::OrvaneResource
