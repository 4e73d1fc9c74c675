// Malformed LightWave files: seeded truncations and byte mutations of files made by the
// writer must read to their end without leaving the file's bytes (the hook hands out an
// exactly sized copy, so the sanitizer build catches any read outside it).

#include "LwoTestSupport.h"

#include "resource/lightwave/LwoTextures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace Orvane::OrvaneResource {
namespace {

using ::Orvane::Test::LwoBuilder;

// Touches every part of the model, so pointers that lead outside it are noticed.
uint64_t Walk(const LwoFile* file)
{
    uint64_t sum = 0;
    for (const LwoLayer* layer = file->m_layers; layer != nullptr; layer = layer->m_next) {
        for (int32_t i = 0; i < layer->m_pointCount; ++i) {
            const LwoPoint& point = layer->m_points[i];
            for (int32_t j = 0; j < point.m_polygonCount; ++j)
                sum += static_cast<uint64_t>(point.m_polygons[j]);
            for (int32_t j = 0; j < point.m_mapRefCount; ++j)
                sum += point.m_mapRefs[j].m_map->m_dimension;
        }
        for (int32_t k = 0; k < layer->m_polygonCount; ++k) {
            const LwoPolygon& polygon = layer->m_polygons[k];
            if (polygon.m_surface != nullptr)
                sum += polygon.m_surface->m_sides;
            for (int32_t c = 0; c < polygon.m_cornerCount; ++c) {
                const LwoCorner& corner = polygon.m_corners[c];
                sum += static_cast<uint64_t>(layer->m_points[corner.m_point].m_polygonCount);
                for (int32_t j = 0; j < corner.m_mapRefCount; ++j)
                    sum += corner.m_mapRefs[j].m_map->m_recordCount;
            }
        }
        for (const LwoVertexMap* map = layer->m_vertexMaps; map != nullptr; map = map->m_next) {
            for (int32_t r = 0; r < map->m_recordCount; ++r) {
                sum += layer->m_points[map->m_points[r]].m_polygonCount;
                if (map->m_perPolygon != 0)
                    sum += layer->m_polygons[map->m_polygons[r]].m_cornerCount;
            }
        }
    }
    for (const LwoSurface* surface = file->m_surfaces; surface != nullptr; surface = surface->m_next) {
        for (int channel = 0; channel < 5; ++channel) {
            if (const LwoTexture* texture = FindChannelTexture(file, surface, channel)) {
                const float positions[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
                float uvs[3][2] = {};
                ProjectTriangleUVs(texture, positions, uvs);
                sum += texture->m_enabled;
            }
        }
        for (const LwoTexture* t = surface->m_normalMaps; t != nullptr; t = t->m_next)
            sum += t->m_imageMap.m_clip;
    }
    for (const LwoEnvelope* envelope = file->m_envelopes; envelope != nullptr; envelope = envelope->m_next) {
        for (const LwoKey* key = envelope->m_keys; key != nullptr; key = key->m_next)
            sum += key->m_shape;
    }
    for (const LwoClip* clip = file->m_clips; clip != nullptr; clip = clip->m_next)
        sum += static_cast<uint64_t>(clip->m_dataLength);
    return sum;
}

std::vector<uint8_t> RichFile()
{
    LwoBuilder b;
    b.Tags({"Body", "Glass", "Chrome"});
    b.Begin("CLIP").U4(1).Sub("STIL").S0("a.png").EndSub().Sub("IFLT").S0("f").U2(0).Raw({1, 2}).EndSub().End();
    b.Begin("ENVL").VX(1).Sub("KEY ").F4(1).F4(2).EndSub().Sub("SPAN").ID("TCB ").F4s({1, 2, 3}).EndSub();
    b.Sub("KEY ").F4(0).F4(1).EndSub().Sub("CHAN").S0("c").U2(0).Raw({5}).EndSub().End();
    b.Layer(0, "main");
    b.Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1});
    b.Faces({{0, 1, 2, 3}, {0, 1, 5, 4}, {2, 3, 4}});
    b.Faces({{0, 2}}, "CURV");
    b.Begin("BBOX").F4s({0, 0, 0, 0, 0, 0}).End();
    b.PolygonTags("SURF", {{0, 1}});
    b.PolygonTags("SMGP", {{0, 2}});
    b.Begin("VMAP").ID("TXUV").U2(2).S0("uv").VX(0).F4s({0, 0}).VX(5).F4s({1, 1}).End();
    b.Begin("VMAD").ID("TXUV").U2(2).S0("uv").VX(4).VX(1).F4s({0, 0}).End();
    b.Layer(1, "second");
    b.Points({0, 0, 0, 2, 0, 0, 0, 2, 0});
    b.Faces({{0, 1, 2}});
    b.Begin("SURF").S0("Body").S0("").Sub("SMAN").F4(1.5f).EndSub().Sub("COLR").F4s({1, 0, 0}).VX(0).EndSub();
    b.Sub("BLOK").Sub("IMAP").S0("\x80").Sub("CHAN").ID("COLR").EndSub().EndSub();
    b.Sub("TMAP").Sub("SIZE").F4s({1, 1, 1}).VX(0).EndSub().EndSub().Sub("PROJ").U2(1).EndSub().Sub("IMAG").VX(1)
        .EndSub().Sub("WRPW").F4(1).VX(0).EndSub().EndSub();
    b.Sub("BLOK").Sub("PROC").S0("\x81").Sub("CHAN").ID("BUMP").EndSub().EndSub().Sub("FUNC").S0("n").Raw({1})
        .EndSub().EndSub();
    b.Sub("BLOK").Sub("SHDR").S0("\x80").EndSub().Sub("FUNC").S0("s").EndSub().EndSub();
    b.Sub("NODS").Sub("NNDS").Sub("NRSV").S0("Image").EndSub().Sub("NTAG").Sub("NNME").S0("I").EndSub();
    b.Sub("NDTA").Sub("IPIX").U4(0).EndSub().Sub("IIMG").Sub("CLIP").U4(3).Sub("STIL").S0("e.png").EndSub()
        .EndSub().EndSub().EndSub();
    b.EndSub().EndSub();
    b.Sub("NCON").Sub("INME").S0("S").EndSub().Sub("IINN").S0("I").EndSub().Sub("IINM").S0("Normal").EndSub()
        .Sub("IONM").S0("C").EndSub().EndSub();
    b.EndSub().End();
    b.Begin("SURF").S0("Glass").S0("").Sub("SPEC").F4(1).VX(0).EndSub().End();
    return b.Bytes();
}

void ReadAndWalk(const std::vector<uint8_t>& bytes)
{
    ::Orvane::Test::LwoRead read(bytes);
    ASSERT_TRUE(read.Ok());
    Walk(read.File());
}

TEST(LwoHostileInputTest, TruncatedCopiesReadToTheirEnd)
{
    const std::vector<uint8_t> file = RichFile();
    // Every length, including the empty file and a bare header.
    for (size_t length = 0; length <= file.size(); ++length) {
        SCOPED_TRACE(length);
        ReadAndWalk(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
    }
}

TEST(LwoHostileInputTest, MutatedCopiesReadToTheirEnd)
{
    const std::vector<uint8_t> file = RichFile();
    std::mt19937 random(20261217);
    const uint8_t extremes[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> copy = file;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes; ++i) {
            const size_t at = random() % copy.size();
            copy[at] = (random() % 2 == 0) ? static_cast<uint8_t>(random()) : extremes[random() % 6];
        }
        if (round % 4 == 0)
            copy.resize(random() % copy.size());
        SCOPED_TRACE(round);
        ReadAndWalk(copy);
    }
}

} // namespace
} // namespace Orvane::OrvaneResource
