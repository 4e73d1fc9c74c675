// Surface sub-chunks, texture blocks, node graphs, clips, envelopes and the texture
// lookups and projections.

#include "LwoTestSupport.h"

#include "resource/lightwave/LwoTextures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
namespace {

using ::Orvane::Test::LwoBuilder;
using ::Orvane::Test::LwoRead;

constexpr float kPi = 3.14159265358979f;

// A texture block: header with ordinal and channel (and ENAB when given), then the
// image-map or procedural parts the caller adds before EndBlock.
LwoBuilder& BeginBlock(LwoBuilder& b, const char (&type)[5], const char* ordinal, const char (&channel)[5],
                       int enabled = -1)
{
    b.Sub("BLOK").Sub(type).S0(ordinal).Sub("CHAN").ID(channel).EndSub();
    if (enabled >= 0)
        b.Sub("ENAB").U2(static_cast<uint16_t>(enabled)).EndSub();
    return b.EndSub();
}

std::vector<std::string> Ordinals(const LwoTexture* texture)
{
    std::vector<std::string> out;
    for (; texture != nullptr; texture = texture->m_next)
        out.emplace_back(texture->m_ordinal);
    return out;
}

TEST(LwoSurfaceTest, SubChunksFillTheSurface)
{
    LwoBuilder b;
    b.Begin("SURF").S0("Skin").S0("Base");
    b.Sub("COLR").F4s({0.1f, 0.2f, 0.3f}).VX(4).EndSub();
    b.Sub("SPEC").F4(0.6f).VX(2).EndSub();
    b.Sub("GVAL").F4(0.9f).VX(0).EndSub();
    b.Sub("SIDE").U2(3).EndSub();
    b.Sub("ALPH").U2(2).F4(0.5f).EndSub();
    b.Sub("RIMG").VX(3).EndSub();
    b.Sub("LINE").U2(1).F4(2.5f).EndSub(); // size 6: flags and size, no envelope
    b.Sub("VCOL").F4(0.7f).VX(0).ID("RGBA").S0("paint").EndSub();
    b.Sub("NORM").S0("bumps").EndSub();
    b.Sub("XXXX").U4(1).EndSub();
    b.End();
    LwoRead read(b.Bytes(), "\\a\\body.lwo");
    LwoSurface* s = read.Surface("body.Skin");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->m_sourceName, "Base");
    EXPECT_EQ(s->m_colour.m_value[2], 0.3f);
    EXPECT_EQ(s->m_colour.m_envelope, 4);
    EXPECT_EQ(s->m_specularity.m_value[0], 0.6f);
    EXPECT_EQ(s->m_specularity.m_envelope, 2);
    EXPECT_EQ(s->m_glow.m_value, 0.9f);
    EXPECT_EQ(s->m_sides, 3);
    EXPECT_EQ(s->m_alphaMode, 2);
    EXPECT_EQ(s->m_alpha, 0.5f);
    EXPECT_EQ(s->m_reflectionImage, 3);
    EXPECT_EQ(s->m_lineEnabled, 1);
    EXPECT_EQ(s->m_lineFlags, 1);
    EXPECT_EQ(s->m_lineSize, 2.5f);
    EXPECT_EQ(s->m_lineEnvelope, 0);
    EXPECT_EQ(s->m_vertexColourType, LwoId("RGBA"));
    EXPECT_EQ(s->m_vertexColourIntensity, 0.7f);
    // NORM names the normal map and, coming later, the vertex-colour map.
    EXPECT_STREQ(s->m_normalMapName, "bumps");
    EXPECT_STREQ(s->m_vertexColourName, "bumps");
}

TEST(LwoSurfaceTest, ShortSubChunkTakesFollowingBytes)
{
    // SMAN with size 2: the float's last two bytes come from the next sub-chunk's ID.
    LwoBuilder b;
    b.Begin("SURF").S0("S").S0("");
    b.ID("SMAN").U2(2).Raw({0x3F, 0x80});
    b.Sub("SIDE").U2(2).EndSub();
    b.End();
    LwoRead read(b.Bytes(), "o.lwo");
    LwoSurface* s = read.Surface("o.S");
    ASSERT_NE(s, nullptr);
    const uint32_t bits = 0x3F800000u | (LwoId("SIDE") >> 16);
    float expected;
    std::memcpy(&expected, &bits, 4);
    EXPECT_EQ(s->m_smoothingAngle, expected);
    EXPECT_EQ(s->m_sides, 2);
}

TEST(LwoSurfaceTest, TexturesAreOrderedByOrdinalBytes)
{
    LwoBuilder b;
    b.Begin("SURF").S0("S").S0("");
    BeginBlock(b, "PROC", "\x80\x80", "COLR").EndSub();
    BeginBlock(b, "PROC", "\x80", "COLR").EndSub();
    BeginBlock(b, "IMAP", "\x80", "COLR").EndSub();
    BeginBlock(b, "IMAP", "\x7F", "COLR", 0).EndSub(); // disabled: dropped
    BeginBlock(b, "IMAP", "\x10", "ZZZZ").EndSub();    // unknown channel: dropped
    BeginBlock(b, "GRAD", "\x90", "BUMP").EndSub();
    b.End();
    LwoRead read(b.Bytes(), "o.lwo");
    LwoSurface* s = read.Surface("o.S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Ordinals(s->m_colour.m_textures), (std::vector<std::string>{"\x80", "\x80", "\x80\x80"}));
    EXPECT_EQ(s->m_colour.m_textures->m_type, LwoId("PROC"));
    EXPECT_EQ(s->m_colour.m_textures->m_next->m_type, LwoId("IMAP"));
    const LwoTexture* gradient = s->m_bump.m_textures;
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->m_opacity, 1.0f);
    EXPECT_EQ(gradient->m_enabled, 1);
    EXPECT_EQ(gradient->m_mapping.m_size[1], 1.0f);
}

TEST(LwoSurfaceTest, ImageAndProceduralBlocksReadTheirParts)
{
    LwoBuilder b;
    b.Begin("SURF").S0("S").S0("");
    b.Sub("BLOK").Sub("IMAP").S0("\x80").Sub("CHAN").ID("DIFF").EndSub().Sub("OPAC").U2(1).F4(0.5f).VX(2).EndSub()
        .Sub("NEGA").U2(1).EndSub().EndSub();
    b.Sub("TMAP").Sub("CNTR").F4s({1, 2, 3}).VX(0).EndSub().Sub("ROTA").F4s({0.5f, 0, 0}).VX(0).EndSub()
        .Sub("OREF").S0("ref").EndSub().Sub("CSYS").U2(1).EndSub().EndSub();
    b.Sub("PROJ").U2(1).EndSub().Sub("AXIS").U2(2).EndSub().Sub("IMAG").VX(7).EndSub();
    b.Sub("WRAP").U2(1).U2(2).EndSub().Sub("WRPW").F4(3).VX(0).EndSub().Sub("WRPH").F4(4).VX(0).EndSub();
    b.Sub("VMAP").S0("uvs").EndSub().Sub("AAST").U2(1).F4(0.8f).EndSub().Sub("PIXB").U2(1).EndSub();
    b.EndSub();
    b.Sub("BLOK").Sub("PROC").S0("\x81").Sub("CHAN").ID("DIFF").EndSub().EndSub();
    b.Sub("VALU").F4s({1, 2}).EndSub().Sub("FUNC").S0("Turbulence").Raw({9, 8, 7}).EndSub();
    b.EndSub();
    b.End();
    LwoRead read(b.Bytes(), "o.lwo");
    const LwoTexture* image = read.Surface("o.S")->m_diffuse.m_textures;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_opacityType, 1);
    EXPECT_EQ(image->m_opacity, 0.5f);
    EXPECT_EQ(image->m_opacityEnvelope, 2);
    EXPECT_EQ(image->m_negative, 1);
    EXPECT_EQ(image->m_mapping.m_centre[2], 3.0f);
    EXPECT_EQ(image->m_mapping.m_rotation[0], 0.5f);
    EXPECT_EQ(image->m_mapping.m_size[0], 1.0f);
    EXPECT_STREQ(image->m_mapping.m_referenceObject, "ref");
    EXPECT_EQ(image->m_mapping.m_coordinateSystem, 1);
    EXPECT_EQ(image->m_imageMap.m_projection, 1);
    EXPECT_EQ(image->m_imageMap.m_axis, 2);
    EXPECT_EQ(image->m_imageMap.m_clip, 7);
    EXPECT_EQ(image->m_imageMap.m_wrapHeightType, 2);
    EXPECT_EQ(image->m_imageMap.m_wrapWidth, 3.0f);
    EXPECT_EQ(image->m_imageMap.m_wrapHeight, 4.0f);
    EXPECT_STREQ(image->m_imageMap.m_uvMapName, "uvs");
    EXPECT_EQ(image->m_imageMap.m_antialiasStrength, 0.8f);
    const LwoTexture* procedural = image->m_next;
    ASSERT_NE(procedural, nullptr);
    EXPECT_EQ(procedural->m_procedural.m_value[1], 2.0f);
    EXPECT_EQ(procedural->m_procedural.m_value[2], 0.0f);
    EXPECT_STREQ(procedural->m_procedural.m_function, "Turbulence");
    ASSERT_EQ(procedural->m_procedural.m_dataLength, 3);
    EXPECT_EQ(procedural->m_procedural.m_data[2], 7);
}

TEST(LwoSurfaceTest, ShadersAreOrderedByOrdinal)
{
    LwoBuilder b;
    b.Begin("SURF").S0("S").S0("");
    b.Sub("BLOK").Sub("SHDR").S0("\x82").Sub("ENAB").U2(1).EndSub().EndSub();
    b.Sub("FUNC").S0("Second").Raw({1, 2}).EndSub().EndSub();
    b.Sub("BLOK").Sub("SHDR").S0("\x81").EndSub().Sub("FUNC").S0("First").EndSub().EndSub();
    b.End();
    LwoRead read(b.Bytes(), "o.lwo");
    LwoSurface* s = read.Surface("o.S");
    ASSERT_EQ(s->m_shaderCount, 2);
    EXPECT_STREQ(s->m_shaders->m_name, "First");
    EXPECT_STREQ(s->m_shaders->m_next->m_name, "Second");
    EXPECT_EQ(s->m_shaders->m_next->m_flags, 1);
    EXPECT_EQ(s->m_shaders->m_next->m_dataLength, 2);
}

// A surface whose node graph holds image nodes "Image (1)" (with an embedded clip) and
// "Image (2)", and one connection from the given node into the given input.
std::vector<uint8_t> NodeGraphFile(const char* inputNode, const char* inputName, bool nested)
{
    LwoBuilder b;
    b.Begin("CLIP").U4(1).Sub("STIL").S0("a.png").EndSub().End();
    b.Begin("CLIP").U4(2).Sub("STIL").S0("b.png").EndSub().End();
    b.Begin("SURF").S0("S").S0("").Sub("NODS").Sub("NNDS");
    b.Sub("NRSV").S0("Image").EndSub();
    b.Sub("NTAG").Sub("NNME").S0("Image (1)").EndSub();
    if (nested)
        b.Sub("NDTA").Sub("NDTA");
    b.Sub("IPIX").U4(0).EndSub();
    b.Sub("IIMG").Sub("CLIP").U4(99).Sub("STIL").S0("embedded.png").EndSub().EndSub().EndSub();
    b.Sub("IUVI").S0("uv").EndSub().Sub("PROJ").U2(5).EndSub();
    if (nested)
        b.EndSub().EndSub();
    b.EndSub();
    b.Sub("NRSV").S0("Image").EndSub();
    b.Sub("NTAG").Sub("NNME").S0("Image (2)").EndSub().Sub("IPIX").U4(0).EndSub().EndSub();
    b.EndSub(); // NNDS
    for (int twice = 0; twice < 2; ++twice) {
        b.Sub("NCON").Sub("INME").S0("Surface").EndSub().Sub("IINN").S0(inputNode).EndSub();
        b.Sub("IINM").S0(inputName).EndSub().Sub("IONM").S0("Color").EndSub().EndSub();
    }
    b.EndSub().End();
    return b.Bytes();
}

TEST(LwoSurfaceTest, ImageNodeFeedingNormalJoinsNormalMaps)
{
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "tags inside NDTA" : "plain tags");
        LwoRead read(NodeGraphFile("Image (1)", "normal", nested), "o.lwo");
        LwoFile* file = read.File();
        ASSERT_EQ(file->m_clipCount, 3);
        const LwoClip* embedded = file->m_clips->m_next->m_next;
        EXPECT_EQ(embedded->m_index, 10002);
        EXPECT_STREQ(embedded->m_fileName, "embedded.png");
        LwoSurface* s = read.Surface("o.S");
        const LwoTexture* normal = s->m_normalMaps;
        ASSERT_NE(normal, nullptr);
        // Filed once although two connections name the node.
        EXPECT_EQ(normal->m_next, nullptr);
        EXPECT_EQ(normal->m_channel, LwoId("NRML"));
        EXPECT_EQ(normal->m_imageMap.m_clip, 10002);
        EXPECT_EQ(normal->m_imageMap.m_projection, 5);
        EXPECT_STREQ(normal->m_imageMap.m_uvMapName, "uv");
    }
    // Another input, or a node name that matches no node, adds nothing.
    for (const char* other : {"Color", "Normals"}) {
        LwoRead read(NodeGraphFile("Image (1)", other, false), "o.lwo");
        EXPECT_EQ(read.Surface("o.S")->m_normalMaps, nullptr) << other;
    }
    LwoRead missing(NodeGraphFile("Image (3)", "Normal", false), "o.lwo");
    EXPECT_EQ(missing.Surface("o.S")->m_normalMaps, nullptr);
}

TEST(LwoSurfaceTest, ChannelLookupPrefersImageMapsWithClips)
{
    const auto file = [](uint32_t clip) {
        LwoBuilder b;
        b.Begin("CLIP").U4(3).Sub("STIL").S0("c.png").EndSub().End();
        b.Begin("SURF").S0("S").S0("");
        BeginBlock(b, "IMAP", "\x80", "COLR", 0).Sub("IMAG").VX(3).EndSub().EndSub();
        BeginBlock(b, "PROC", "\x81", "COLR").EndSub();
        BeginBlock(b, "IMAP", "\x82", "COLR").Sub("IMAG").VX(clip).EndSub().EndSub();
        BeginBlock(b, "PROC", "\x83", "COLR").EndSub();
        b.End();
        return b.Bytes();
    };
    {
        LwoRead read(file(3), "o.lwo");
        LwoSurface* s = read.Surface("o.S");
        const LwoTexture* found = FindChannelTexture(read.File(), s, kLwoChannelColour);
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->m_ordinal, "\x82");
        EXPECT_EQ(FindChannelTexture(read.File(), s, kLwoChannelBump), nullptr);
        EXPECT_EQ(FindChannelTexture(read.File(), s, 9), nullptr);
    }
    {
        LwoRead read(file(4), "o.lwo");
        const LwoTexture* found = FindChannelTexture(read.File(), read.Surface("o.S"), kLwoChannelColour);
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->m_ordinal, "\x83");
    }
}

TEST(LwoSurfaceTest, ClipsReadTheirKindAndAdjustments)
{
    LwoBuilder b;
    b.Begin("CLIP").U4(5).Sub("ISEQ").Raw({3, 1}).U2(0xFFFE).U2(0).U2(1).U2(40).S0("shot").S0(".png").EndSub();
    b.Sub("TIME").F4s({1, 2, 25}).EndSub().Sub("GAMM").F4(2.2f).VX(1).EndSub().Sub("NEGA").U2(1).EndSub();
    b.Sub("IFLT").S0("Blur").U2(0).Raw({1, 2}).EndSub().Sub("PFLT").S0("Empty").U2(0).EndSub();
    b.End();
    b.Begin("CLIP").U4(6).Sub("XREF").U4(5).S0("copy").EndSub().End();
    b.Begin("CLIP").U4(7).Sub("ANIM").S0("a.avi").S0("server").Raw({4, 4, 4}).EndSub().End();
    LwoRead read(b.Bytes());
    const LwoClip* clip = read.File()->m_clips;
    ASSERT_EQ(read.File()->m_clipCount, 3);
    EXPECT_EQ(clip->m_index, 5);
    EXPECT_EQ(clip->m_kind, LwoId("ISEQ"));
    EXPECT_EQ(clip->m_digits, 3);
    EXPECT_EQ(clip->m_sequenceOffset, -2);
    EXPECT_EQ(clip->m_sequenceEnd, 40);
    EXPECT_STREQ(clip->m_prefix, "shot");
    EXPECT_STREQ(clip->m_suffix, ".png");
    EXPECT_EQ(clip->m_frameRate, 25.0f);
    EXPECT_EQ(clip->m_gamma.m_value, 2.2f);
    EXPECT_EQ(clip->m_contrast.m_value, 1.0f);
    EXPECT_EQ(clip->m_hue.m_value, 0.0f);
    EXPECT_EQ(clip->m_negative, 1);
    EXPECT_EQ(clip->m_imageFilterCount, 1);
    EXPECT_EQ(clip->m_pixelFilterCount, 0); // no data: not kept
    EXPECT_EQ(clip->m_next->m_referenceIndex, 5);
    EXPECT_STREQ(clip->m_next->m_referenceName, "copy");
    const LwoClip* anim = clip->m_next->m_next;
    EXPECT_STREQ(anim->m_serverName, "server");
    EXPECT_EQ(anim->m_dataLength, 3);
}

TEST(LwoSurfaceTest, EnvelopeKeysAndSpans)
{
    LwoBuilder b;
    b.Begin("ENVL").VX(3);
    b.Sub("SPAN").ID("STEP").EndSub(); // before any key: ignored
    b.Sub("TYPE").U2(0x0201).EndSub().Sub("PRE ").U2(1).EndSub().Sub("POST").U2(4).EndSub();
    b.Sub("NAME").S0("Position.X").EndSub();
    b.Sub("KEY ").F4(2).F4(20).EndSub();
    b.Sub("SPAN").ID("TCB ").F4s({0.1f, 0.2f, 0.3f}).EndSub();
    b.Sub("KEY ").F4(1).F4(10).EndSub();
    b.Sub("SPAN").ID("BEZI").F4s({1, 2, 3, 4}).EndSub();
    b.Sub("KEY ").F4(2).F4(21).EndSub(); // same time: after the first
    b.Sub("SPAN").ID("LINE").EndSub();
    b.Sub("KEY ").F4(0).F4(0).EndSub();
    b.Sub("SPAN").ID("HERM").F4s({5, 6}).EndSub();
    b.Sub("KEY ").F4(3).F4(30).EndSub();
    b.Sub("SPAN").ID("ABCD").EndSub();
    b.Sub("CHAN").S0("Noise").U2(1).Raw({1, 2, 3, 4}).EndSub();
    b.End();
    LwoRead read(b.Bytes());
    const LwoEnvelope* envelope = read.File()->m_envelopes;
    ASSERT_EQ(read.File()->m_envelopeCount, 1);
    EXPECT_EQ(envelope->m_index, 3);
    EXPECT_EQ(envelope->m_type, 0x0201u);
    EXPECT_EQ(envelope->m_preBehaviour, 1u);
    EXPECT_EQ(envelope->m_postBehaviour, 4u);
    EXPECT_STREQ(envelope->m_name, "Position.X");
    ASSERT_EQ(envelope->m_keyCount, 5);
    std::vector<float> values;
    std::vector<uint32_t> shapes;
    for (const LwoKey* key = envelope->m_keys; key != nullptr; key = key->m_next) {
        values.push_back(key->m_value);
        shapes.push_back(key->m_shape);
    }
    EXPECT_EQ(values, (std::vector<float>{0, 10, 20, 21, 30}));
    EXPECT_EQ(shapes, (std::vector<uint32_t>{1, 5, 0, 3, LwoId("ABCD")}));
    const LwoKey* tcb = envelope->m_keys->m_next->m_next;
    EXPECT_EQ(tcb->m_tension, 0.1f);
    EXPECT_EQ(tcb->m_continuity, 0.2f);
    EXPECT_EQ(tcb->m_bias, 0.3f);
    EXPECT_EQ(envelope->m_keys->m_next->m_parameters[3], 4.0f);
    EXPECT_EQ(envelope->m_keys->m_parameters[1], 6.0f);
    EXPECT_EQ(envelope->m_keys->m_parameters[2], 0.0f);
    ASSERT_EQ(envelope->m_pluginCount, 1);
    EXPECT_STREQ(envelope->m_plugins->m_name, "Noise");
    EXPECT_EQ(envelope->m_plugins->m_dataLength, 4);
}

// ---- Projections -----------------------------------------------------------------------

LwoTexture ImageMap(int projection, int axis)
{
    LwoTexture texture{};
    texture.m_type = LwoId("IMAP");
    texture.m_imageMap.m_projection = projection;
    texture.m_imageMap.m_axis = axis;
    texture.m_imageMap.m_wrapWidth = 1.0f;
    texture.m_imageMap.m_wrapHeight = 1.0f;
    for (float& v : texture.m_mapping.m_size)
        v = 1.0f;
    return texture;
}

// A position on axis Z's cylinder whose angle, in turns, is `turns`.
void AtCylinderAngle(float turns, float* p)
{
    const float angle = turns * 2.0f * kPi;
    p[0] = -std::sin(angle);
    p[1] = -std::cos(angle);
    p[2] = 0.0f;
}

TEST(LwoProjectionTest, CylindricalAnglesWrapOnlyAcrossTheSeam)
{
    const LwoTexture texture = ImageMap(1, 2);
    struct Case {
        float in[3];
        float out[3];
    };
    const Case cases[] = {{{-0.45f, 0.48f, 0.0f}, {0.55f, 0.48f, 0.0f}}, {{-0.1f, 0.3f, 0.4f}, {-0.1f, 0.3f, 0.4f}}};
    for (const Case& c : cases) {
        float positions[3][3];
        for (int i = 0; i < 3; ++i)
            AtCylinderAngle(c.in[i], positions[i]);
        float uvs[3][2] = {};
        ProjectTriangleUVs(&texture, positions, uvs);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(uvs[i][0], c.out[i], 1e-5f) << "angle " << c.in[i];
            EXPECT_NEAR(uvs[i][1], 0.5f, 1e-6f);
        }
    }
}

TEST(LwoProjectionTest, SphericalWrapAmountOfOneLeavesUUnwrapped)
{
    // Heading -90 degrees on axis Y: u = 1.25 for all three corners.
    LwoTexture texture = ImageMap(2, 1);
    const float positions[3][3] = {{-1, 0, 0}, {-2, 0, 0}, {-3, 0, 0}};
    float uvs[3][2] = {};
    ProjectTriangleUVs(&texture, positions, uvs);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(uvs[i][0], 1.25f, 1e-6f);
        EXPECT_NEAR(uvs[i][1], -0.5f, 1e-6f);
    }
    texture.m_imageMap.m_wrapWidth = 2.0f;
    ProjectTriangleUVs(&texture, positions, uvs);
    EXPECT_NEAR(uvs[0][0], 0.5f, 1e-6f);
}

TEST(LwoProjectionTest, PlanarCubicAndFront)
{
    LwoTexture planar = ImageMap(0, 1);
    planar.m_mapping.m_size[0] = 2.0f;
    planar.m_mapping.m_centre[2] = 1.0f;
    const float positions[3][3] = {{1, 5, 2}, {0, 0, 1}, {-1, 0, 0}};
    float uvs[3][2] = {};
    ProjectTriangleUVs(&planar, positions, uvs);
    EXPECT_FLOAT_EQ(uvs[0][0], 1.0f);
    EXPECT_FLOAT_EQ(uvs[0][1], 1.5f);
    EXPECT_FLOAT_EQ(uvs[2][1], -0.5f);

    // A triangle facing z on a cubic map takes x and y.
    LwoTexture cubic = ImageMap(3, 0);
    const float flat[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ProjectTriangleUVs(&cubic, flat, uvs);
    EXPECT_FLOAT_EQ(uvs[1][0], 1.5f);
    EXPECT_FLOAT_EQ(uvs[2][1], 1.5f);
    // Facing x: z and y.
    const float side[3][3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ProjectTriangleUVs(&cubic, side, uvs);
    EXPECT_FLOAT_EQ(uvs[2][0], 1.5f);
    EXPECT_FLOAT_EQ(uvs[1][1], 1.5f);

    LwoTexture front = ImageMap(4, 0);
    front.m_mapping.m_centre[0] = 100.0f;
    ProjectTriangleUVs(&front, positions, uvs);
    EXPECT_EQ(uvs[0][0], 1.0f);
    EXPECT_EQ(uvs[0][1], 5.0f);

    // UV projections, procedural textures and unknown axes write nothing.
    for (LwoTexture texture : {ImageMap(5, 0), ImageMap(1, 3), ImageMap(0, 7)}) {
        float untouched[3][2] = {{9, 9}, {9, 9}, {9, 9}};
        ProjectTriangleUVs(&texture, positions, untouched);
        EXPECT_EQ(untouched[0][0], 9.0f);
    }
    LwoTexture procedural = ImageMap(0, 0);
    procedural.m_type = LwoId("PROC");
    float untouched[3][2] = {{9, 9}, {9, 9}, {9, 9}};
    ProjectTriangleUVs(&procedural, positions, untouched);
    EXPECT_EQ(untouched[2][1], 9.0f);
}

TEST(LwoProjectionTest, HeadingAndPitch)
{
    struct Case {
        float a, b, c, heading, pitch;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},           {0, -1, 0, 0, -kPi / 2},      {0, 2, 0, 0, kPi / 2},
        {1, 0, 1, -kPi / 4, 0},    {1, 0, -1, kPi + kPi / 4, 0}, {-1, 0, 0, kPi / 2, 0},
        {1, 0, 0, -kPi / 2, 0},    {0, 1, 1, 0, kPi / 4},
    };
    for (const Case& c : cases) {
        float heading = 99, pitch = 99;
        VectorToHeadingPitch(c.a, c.b, c.c, heading, pitch);
        EXPECT_NEAR(heading, c.heading, 1e-6f) << c.a << " " << c.b << " " << c.c;
        EXPECT_NEAR(pitch, c.pitch, 1e-6f) << c.a << " " << c.b << " " << c.c;
    }
}

} // namespace
} // namespace Orvane::OrvaneResource
