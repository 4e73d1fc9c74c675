#pragma once
// Lookups on the surfaces of a parsed LightWave object: filing a texture under its
// channel, picking a channel's texture, projecting texture coordinates for image maps
// without a UV map, and the heading and pitch of a direction.

#include <cstdint>

namespace Orvane::OrvaneResource {

struct LwoFile;
struct LwoSurface;
struct LwoTexture;

// Channels of FindChannelTexture.
enum LwoTextureChannel : int32_t {
    kLwoChannelColour = 0,
    kLwoChannelBump = 1,
    kLwoChannelDiffuse = 2,
    kLwoChannelLuminosity = 3,
    kLwoChannelTransparency = 4,
};

// Files the texture in the list of its channel ID (COLR, LUMI, DIFF, SPEC, GLOS, REFL,
// TRAN, RIND, TRNL, BUMP, NRML), before the first texture whose ordinal compares greater
// byte-wise, so equal ordinals keep reading order. False for any other channel.
bool AddChannelTexture(LwoSurface* surface, LwoTexture* texture);

// The first image map of the channel's list whose clip exists in the file, else the
// last texture of the list; null for an empty list or an unknown channel.
LwoTexture* FindChannelTexture(const LwoFile* file, const LwoSurface* surface, int32_t channel);

// Texture coordinates of a triangle's three positions under an image map's planar,
// cylindrical, spherical, cubic or front projection. UV projections, textures that are
// not image maps and axes other than X, Y, Z write nothing.
void ProjectTriangleUVs(const LwoTexture* texture, const float positions[3][3], float uvs[3][2]);

// Heading and pitch (radians) of the direction (a, b, c).
void VectorToHeadingPitch(float a, float b, float c, float& heading, float& pitch);

} // namespace Orvane::OrvaneResource
