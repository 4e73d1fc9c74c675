#pragma once
// The Wavefront OBJ reader: the geometry of an OBJ text file (positions, texture
// coordinates, normals and faces) read into one in-memory record, with the faces grouped by
// material name. Material libraries are not opened; only the names of "usemtl" lines are
// kept. The mesh object's OBJ load and the numbered-sequence reader both build on it.
//
// Vertices are the distinct combinations of position, texture index, normal index and group
// ordinal, found by walking a chain per position, so welding costs grow only with the
// vertices that share a position. Point numbers follow the file's "v" order (unused
// positions included): point caches and morphs address points in that order.

#include "Core/System/DynamicArray.h"

#include <cstdint>
#include <string>

namespace Orvane::OrvaneResource {

// While reading, one entry per "g" group; after reading, one per distinct material name,
// each a contiguous run of faces.
struct WavefrontObjGroup {
    uint32_t m_firstFace = 0;
    int32_t m_faceCount = 0;
    std::string m_materialName;
};

struct WavefrontObjFace {
    uint32_t m_cornerCount = 0;
    uint32_t m_firstCorner = 0; // index into the corners
};

struct WavefrontObjCorner {
    uint32_t m_vertex = 0;       // index into the vertices
    uint32_t m_position = 0;     // 0-based
    int32_t m_normalIndex = 0;   // as written, 0 when absent
    int32_t m_textureIndex = 0;  // as written, 0 when absent
};

struct WavefrontObjVertex {
    int32_t m_normalIndex = 0;
    int32_t m_textureIndex = 0;
    uint32_t m_groupOrdinal = 0;
    int32_t m_next = -1; // next vertex of the same position, -1 at the end
};

struct WavefrontObjVector3 {
    float m_v[3] = {0.0f, 0.0f, 0.0f};
};

struct WavefrontObjVector2 {
    float m_v[2] = {0.0f, 0.0f};
};

struct WavefrontObjData {
    std::string m_path;
    Core::DynamicArray<WavefrontObjGroup> m_groups;
    Core::DynamicArray<WavefrontObjFace> m_faces;
    Core::DynamicArray<std::string> m_materialNames; // distinct, in order of first use
    Core::DynamicArray<WavefrontObjVector3> m_positions;
    // One chain head per position behind one leading entry (so position p's head is entry
    // p + 1); -1 when the position has no vertex yet.
    Core::DynamicArray<int32_t> m_positionChains;
    // Entry 0 is the missing normal (0, 0, 0) and the missing coordinate (0, 0), so a file
    // index n is entry n.
    Core::DynamicArray<WavefrontObjVector3> m_normals;
    Core::DynamicArray<WavefrontObjVector2> m_textureCoordinates;
    Core::DynamicArray<WavefrontObjCorner> m_corners;
    Core::DynamicArray<WavefrontObjVertex> m_vertices;

    // The chain head of a 0-based position.
    int32_t GetChainHead(uint32_t position) const { return *m_positionChains.At(position + 1); }
};

class WavefrontObjLoader {
public:
    // The entries reserved up front for positions, chains, normals, coordinates and faces.
    static constexpr uint32_t kReserveEntries = 0x40000;
    // Longest face token and material name kept.
    static constexpr size_t kMaxFaceToken = 255;
    static constexpr size_t kMaxMaterialName = 255;

    // Reads the file (search paths and the mounted archive apply) into the record. False
    // when the file does not open (nothing logged) or a face is bad: a token that is not a
    // non-zero number, longer than 255 characters, or a position index outside the
    // positions read so far (an assertion "false" is logged). What was read before the bad
    // line stays in the record; the caller discards it. A file without faces is read.
    static bool Load(WavefrontObjData& data, const std::string& fileName);
    // The same on text already in memory, under the given name.
    static bool Parse(WavefrontObjData& data, const std::string& fileName, const char* text, size_t size);

    // The first three space-separated numbers of text[first..last] (inclusive), each
    // converted as the C library converts text to double, without regard to the locale;
    // missing components are 0, further ones ignored, tokens cut at 127 characters.
    static WavefrontObjVector3 ParseVector3(const char* first, const char* last);
};

} // namespace Orvane::OrvaneResource
