#include "platform/font/GlyphRasterizer.h"

#include "Core/System/Log.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace Orvane::Platform {

namespace {

constexpr const char* kModule = "Platform\\Font";
constexpr const char* kFallbackFamily = "DejaVu Sans";

// Code points of 0x80..0x9F; 0 where the code page leaves the code unassigned.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Fontconfig's configuration is shared by the process; its lookups are serialised.
std::mutex g_fontconfigMutex;

struct FaceFile {
    std::string path;
    std::string family;
    int32_t index = 0;
};

// The file of the face fontconfig picks for a family name. The name is added as a plain
// family value (not parsed as a pattern), so its characters cannot change the query.
bool MatchFamily(const char* family, FaceFile& out)
{
    std::lock_guard<std::mutex> lock(g_fontconfigMutex);
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    bool found = false;
    if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (match) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                out.path = reinterpret_cast<const char*>(file);
                int index = 0;
                if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
                    out.index = index;
                FcChar8* name = nullptr;
                if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
                    out.family = reinterpret_cast<const char*>(name);
                found = true;
            }
            FcPatternDestroy(match);
        }
    }
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

struct GlyphRasterizer::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

GlyphRasterizer::GlyphRasterizer() : m_impl(std::make_unique<Impl>()) {}

GlyphRasterizer::~GlyphRasterizer()
{
    Release();
}

void GlyphRasterizer::Release()
{
    if (m_impl->face)
        FT_Done_Face(m_impl->face);
    m_impl->face = nullptr;
    if (m_impl->library)
        FT_Done_FreeType(m_impl->library);
    m_impl->library = nullptr;
    m_familyName.clear();
    m_filePath.clear();
    m_height = 0;
    m_ascent = 0;
}

bool GlyphRasterizer::IsCreated() const
{
    return m_impl->face != nullptr;
}

uint32_t GlyphRasterizer::Windows1252ToUnicode(uint8_t code)
{
    if (code >= 0x80 && code < 0xA0)
        return kWindows1252High[code - 0x80];
    return code;
}

bool GlyphRasterizer::LoadFace(const std::string& file, int32_t index)
{
    FT_Face face = nullptr;
    if (FT_New_Face(m_impl->library, file.c_str(), index, &face) != 0 || !face)
        return false;
    // Sizing needs outlines measured in font units.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return false;
    }
    m_impl->face = face;
    return true;
}

bool GlyphRasterizer::Create(const char* faceName, int32_t height)
{
    Release();
    m_faceName = faceName ? faceName : "";
    if (height < 1) {
        ORV_LOG(1, kModule) << "Font height " << height << " refused for \"" << m_faceName << "\"";
        return false;
    }
    if (FT_Init_FreeType(&m_impl->library) != 0) {
        m_impl->library = nullptr;
        ORV_LOG(1, kModule) << "FreeType could not start";
        return false;
    }

    FaceFile file;
    bool loaded = !m_faceName.empty() && MatchFamily(m_faceName.c_str(), file) && LoadFace(file.path, file.index);
    if (!loaded) {
        file = FaceFile();
        loaded = MatchFamily(kFallbackFamily, file) && LoadFace(file.path, file.index);
    }
    if (!loaded) {
        ORV_LOG(1, kModule) << "No font face found for \"" << m_faceName << "\"";
        Release();
        return false;
    }
    m_familyName = file.family;
    m_filePath = file.path;

    FT_Face face = m_impl->face;
    // The cell is the font's ascent plus descent; the Windows metrics of the OS/2 table are
    // the ones a cell height refers to, the horizontal header's serve fonts without them.
    double ascent = face->ascender;
    double descent = -static_cast<double>(face->descender);
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    if (ascent + descent <= 0.0) {
        ascent = face->units_per_EM * 0.8;
        descent = face->units_per_EM * 0.2;
    }
    const double pixelsPerEm = height * face->units_per_EM / (ascent + descent);
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixelsPerEm * 64.0)), 72, 72) != 0) {
        ORV_LOG(1, kModule) << "Font \"" << m_familyName << "\" cannot be sized to " << height;
        Release();
        return false;
    }
    // TrueType faces round their size to whole pixels per em; the transform makes up the
    // remainder, so that ascent plus descent comes out at exactly the cell height.
    const double applied = face->size->metrics.y_scale / 65536.0 * face->units_per_EM / 64.0;
    if (applied > 0.0) {
        const auto scale = static_cast<FT_Fixed>(std::lround(pixelsPerEm / applied * 65536.0));
        FT_Matrix matrix{scale, 0, 0, scale};
        FT_Set_Transform(face, &matrix, nullptr);
    }
    m_height = height;
    m_ascent = std::clamp(static_cast<int32_t>(std::lround(height * ascent / (ascent + descent))), 0, height);
    return true;
}

bool GlyphRasterizer::DrawCharacter(uint8_t code, uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch)
{
    if (!pixels)
        return false;
    for (uint32_t y = 0; y < height; ++y)
        std::memset(pixels + static_cast<size_t>(y) * pitch, 0, width);
    FT_Face face = m_impl->face;
    if (!face)
        return false;
    const uint32_t codePoint = Windows1252ToUnicode(code);
    if (codePoint == 0)
        return false;
    const FT_UInt glyph = FT_Get_Char_Index(face, codePoint);
    if (glyph == 0)
        return false;
    // Unhinted outlines: hinting snaps to the rounded size, which the transform then
    // stretches; the plain outline keeps the proportions of the cell.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer)
        return true; // nothing inked (a space renders to an empty bitmap)

    // The line's top is row 0, so the baseline sits at the ascent.
    const int64_t left = face->glyph->bitmap_left;
    const int64_t top = static_cast<int64_t>(m_ascent) - face->glyph->bitmap_top;
    const int64_t levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (uint32_t row = 0; row < bitmap.rows; ++row) {
        const int64_t y = top + row;
        if (y < 0 || y >= static_cast<int64_t>(height))
            continue;
        const unsigned char* source = bitmap.buffer + static_cast<int64_t>(row) * bitmap.pitch;
        uint8_t* target = pixels + static_cast<size_t>(y) * pitch;
        for (uint32_t column = 0; column < bitmap.width; ++column) {
            const int64_t x = left + column;
            if (x < 0 || x >= static_cast<int64_t>(width))
                continue;
            target[x] = static_cast<uint8_t>(source[column] * 255 / levels);
        }
    }
    return true;
}

} // namespace Orvane::Platform
