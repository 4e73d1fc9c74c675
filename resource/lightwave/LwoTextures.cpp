#include "resource/lightwave/LwoTextures.h"

#include "resource/lightwave/LwoFile.h"

#include <cmath>
#include <cstring>

namespace Orvane::OrvaneResource {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;

LwoTexture** ListOfChannel(LwoSurface* surface, uint32_t channel)
{
    switch (channel) {
    case LwoId("COLR"):
        return &surface->m_colour.m_textures;
    case LwoId("LUMI"):
        return &surface->m_luminosity.m_textures;
    case LwoId("DIFF"):
        return &surface->m_diffuse.m_textures;
    case LwoId("SPEC"):
        return &surface->m_specularity.m_textures;
    case LwoId("GLOS"):
        return &surface->m_glossiness.m_textures;
    case LwoId("REFL"):
        return &surface->m_reflection.m_textures;
    case LwoId("TRAN"):
        return &surface->m_transparency.m_textures;
    case LwoId("RIND"):
        return &surface->m_refractionIndex.m_textures;
    case LwoId("TRNL"):
        return &surface->m_translucency.m_textures;
    case LwoId("BUMP"):
        return &surface->m_bump.m_textures;
    case LwoId("NRML"):
        return &surface->m_normalMaps;
    default:
        return nullptr;
    }
}

const char* OrdinalOf(const LwoTexture* texture)
{
    return texture->m_ordinal != nullptr ? texture->m_ordinal : "";
}

float Fraction(float value)
{
    return value - std::trunc(value);
}

// The seam of a wrapped mapping: when the three coordinates spread over more than one
// unit, they are brought back to their fractional parts.
void FoldSeam(float& a, float& b, float& c)
{
    if (std::fabs(a - b) + std::fabs(c - a) + std::fabs(c - b) > 1.0f) {
        a = Fraction(a);
        b = Fraction(b);
        c = Fraction(c);
    }
}

void ProjectCylindrical(const LwoTexture* texture, const float relative[3][3], float uvs[3][2])
{
    const LwoImageMap& map = texture->m_imageMap;
    const float* size = texture->m_mapping.m_size;
    float angles[3];
    for (int i = 0; i < 3; ++i) {
        const float x = relative[i][0], y = relative[i][1], z = relative[i][2];
        float angle;
        float v;
        switch (map.m_axis) {
        case 0:
            angle = std::atan2(z, -y);
            v = 0.5f - x / size[0];
            break;
        case 1:
            angle = std::atan2(-x, z);
            v = 0.5f - y / size[1];
            break;
        case 2:
            angle = std::atan2(-x, -y);
            v = 0.5f - z / size[2];
            break;
        default:
            return;
        }
        angles[i] = angle / kTwoPi;
        uvs[i][1] = v;
    }
    // A triangle across the seam: every angle is 0 or far from it, and one is far.
    bool allZeroOrFar = true;
    bool anyFar = false;
    for (float a : angles) {
        const bool far = std::fabs(a) > 0.25f;
        allZeroOrFar = allZeroOrFar && (a == 0.0f || far);
        anyFar = anyFar || far;
    }
    if (allZeroOrFar && anyFar) {
        for (float& a : angles) {
            if (a < 0.0f)
                a += 1.0f;
        }
    }
    for (int i = 0; i < 3; ++i)
        uvs[i][0] = map.m_wrapWidth * angles[i];
}

void ProjectSpherical(const LwoTexture* texture, const float relative[3][3], float uvs[3][2])
{
    const LwoImageMap& map = texture->m_imageMap;
    for (int i = 0; i < 3; ++i) {
        const float x = relative[i][0], y = relative[i][1], z = relative[i][2];
        float heading = 0.0f, pitch = 0.0f;
        switch (map.m_axis) {
        case 0:
            VectorToHeadingPitch(z, x, -y, heading, pitch);
            break;
        case 1:
            VectorToHeadingPitch(-x, y, z, heading, pitch);
            break;
        case 2:
            VectorToHeadingPitch(-x, z, -y, heading, pitch);
            break;
        default:
            return;
        }
        float u = 1.0f - heading / kTwoPi;
        float v = 0.5f - pitch / kPi;
        if (map.m_wrapWidth != 1.0f)
            u = map.m_wrapWidth * Fraction(u);
        if (map.m_wrapHeight != 1.0f)
            v = map.m_wrapHeight * Fraction(v);
        uvs[i][0] = u;
        uvs[i][1] = v;
    }
    FoldSeam(uvs[0][0], uvs[1][0], uvs[2][0]);
    FoldSeam(uvs[0][1], uvs[1][1], uvs[2][1]);
    for (int i = 0; i < 3; ++i)
        uvs[i][1] = -uvs[i][1];
}

void ProjectCubic(const LwoTexture* texture, const float relative[3][3], float uvs[3][2])
{
    const float* size = texture->m_mapping.m_size;
    const float e1[3] = {relative[1][0] - relative[0][0], relative[1][1] - relative[0][1],
                         relative[1][2] - relative[0][2]};
    const float e2[3] = {relative[2][0] - relative[0][0], relative[2][1] - relative[0][1],
                         relative[2][2] - relative[0][2]};
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length != 0.0f) {
        n[0] /= length;
        n[1] /= length;
        n[2] /= length;
    }
    // The face normal turned by the mapping's heading, pitch and bank picks the face.
    const float* rotation = texture->m_mapping.m_rotation;
    const float ch = std::cos(rotation[0]), sh = std::sin(rotation[0]);
    const float cp = std::cos(rotation[1]), sp = std::sin(rotation[1]);
    const float cb = std::cos(rotation[2]), sb = std::sin(rotation[2]);
    const float x = std::fabs(n[0] * cb * ch + n[1] * (sh * sp * cb - sb * cp) + n[2] * (sh * cp * cb + sb * sp));
    const float y = std::fabs(n[0] * sb * ch + n[1] * (sh * sp * sb + cb * cp) + n[2] * (sh * cp * sb - cb * sp));
    const float z = std::fabs(-n[0] * sh + n[1] * ch * sp + n[2] * ch * cp);
    for (int i = 0; i < 3; ++i) {
        const float* r = relative[i];
        if (x > y && x > z) {
            uvs[i][0] = r[2] / size[2] + 0.5f;
            uvs[i][1] = r[1] / size[1] + 0.5f;
        } else if (y > x && y > z) {
            uvs[i][0] = r[2] / size[2] + 0.5f;
            uvs[i][1] = 0.5f - r[0] / size[0];
        } else {
            uvs[i][0] = r[0] / size[0] + 0.5f;
            uvs[i][1] = r[1] / size[1] + 0.5f;
        }
    }
}

void ProjectPlanar(const LwoTexture* texture, const float relative[3][3], float uvs[3][2])
{
    const float* size = texture->m_mapping.m_size;
    for (int i = 0; i < 3; ++i) {
        const float* r = relative[i];
        switch (texture->m_imageMap.m_axis) {
        case 0:
            uvs[i][0] = r[2] / size[2] + 0.5f;
            uvs[i][1] = 0.5f + r[1] / size[1];
            break;
        case 1:
            uvs[i][0] = r[0] / size[0] + 0.5f;
            uvs[i][1] = 0.5f + r[2] / size[2];
            break;
        case 2:
            uvs[i][0] = r[0] / size[0] + 0.5f;
            uvs[i][1] = 0.5f + r[1] / size[1];
            break;
        default:
            return;
        }
    }
}

} // namespace

bool AddChannelTexture(LwoSurface* surface, LwoTexture* texture)
{
    if (surface == nullptr || texture == nullptr)
        return false;
    LwoTexture** link = ListOfChannel(surface, texture->m_channel);
    if (link == nullptr)
        return false;
    // strcmp orders bytes as unsigned characters.
    while (*link != nullptr && std::strcmp(OrdinalOf(*link), OrdinalOf(texture)) <= 0)
        link = &(*link)->m_next;
    texture->m_next = *link;
    *link = texture;
    return true;
}

LwoTexture* FindChannelTexture(const LwoFile* file, const LwoSurface* surface, int32_t channel)
{
    if (surface == nullptr)
        return nullptr;
    const LwoTexture* list = nullptr;
    switch (channel) {
    case kLwoChannelColour:
        list = surface->m_colour.m_textures;
        break;
    case kLwoChannelBump:
        list = surface->m_bump.m_textures;
        break;
    case kLwoChannelDiffuse:
        list = surface->m_diffuse.m_textures;
        break;
    case kLwoChannelLuminosity:
        list = surface->m_luminosity.m_textures;
        break;
    case kLwoChannelTransparency:
        list = surface->m_transparency.m_textures;
        break;
    default:
        return nullptr;
    }
    const LwoTexture* last = nullptr;
    for (const LwoTexture* texture = list; texture != nullptr; texture = texture->m_next) {
        last = texture;
        if (texture->m_type != LwoId("IMAP") || file == nullptr)
            continue;
        for (const LwoClip* clip = file->m_clips; clip != nullptr; clip = clip->m_next) {
            if (clip->m_index == texture->m_imageMap.m_clip)
                return const_cast<LwoTexture*>(texture);
        }
    }
    return const_cast<LwoTexture*>(last);
}

void ProjectTriangleUVs(const LwoTexture* texture, const float positions[3][3], float uvs[3][2])
{
    if (texture == nullptr || texture->m_type != LwoId("IMAP"))
        return;
    const float* centre = texture->m_mapping.m_centre;
    float relative[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int axis = 0; axis < 3; ++axis)
            relative[i][axis] = positions[i][axis] - centre[axis];
    }
    switch (texture->m_imageMap.m_projection) {
    case 0:
        ProjectPlanar(texture, relative, uvs);
        break;
    case 1:
        ProjectCylindrical(texture, relative, uvs);
        break;
    case 2:
        ProjectSpherical(texture, relative, uvs);
        break;
    case 3:
        ProjectCubic(texture, relative, uvs);
        break;
    case 4:
        for (int i = 0; i < 3; ++i) {
            uvs[i][0] = positions[i][0];
            uvs[i][1] = positions[i][1];
        }
        break;
    default:
        break;
    }
}

void VectorToHeadingPitch(float a, float b, float c, float& heading, float& pitch)
{
    if (a == 0.0f && c == 0.0f) {
        heading = 0.0f;
        pitch = b == 0.0f ? 0.0f : (b < 0.0f ? -kPi / 2.0f : kPi / 2.0f);
        return;
    }
    if (c < 0.0f)
        heading = kPi - std::atan(a / c);
    else if (c > 0.0f)
        heading = -std::atan(a / c);
    else
        heading = a < 0.0f ? kPi / 2.0f : -kPi / 2.0f;
    const float d = std::sqrt(a * a + c * c);
    if (d != 0.0f)
        pitch = std::atan(b / d);
    else
        pitch = b < 0.0f ? -kPi / 2.0f : kPi / 2.0f;
}

} // namespace Orvane::OrvaneResource
