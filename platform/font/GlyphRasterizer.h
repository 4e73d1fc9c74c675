#pragma once
// Draws single characters of a font as 8-bit coverage images, in place of the platform's
// text drawing into a memory bitmap. A face name is matched through fontconfig when the
// font is built (falling back to DejaVu Sans), and the face is sized so that its ascent plus
// descent equals the requested height, the way a positive font height means the character
// cell height. Byte codes are Windows-1252 characters.
//
// One object is used by one thread at a time; separate objects may be used concurrently.
#include <cstdint>
#include <memory>
#include <string>

namespace Orvane::Platform {

class GlyphRasterizer {
public:
    GlyphRasterizer();
    ~GlyphRasterizer();
    GlyphRasterizer(const GlyphRasterizer&) = delete;
    GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

    // Finds and loads the face of faceName (DejaVu Sans when no usable face matches) and
    // sizes it to a cell of height pixels. A height below 1, or no loadable face at all,
    // is refused with a warning and false; an earlier font is released either way.
    bool Create(const char* faceName, int32_t height);
    bool IsCreated() const;

    // Clears the width x height image (rows pitch bytes apart, row 0 on top) to 0 and draws
    // the character white on black as coverage: its line's top on row 0, the pen starting at
    // column 0, clipped to the image. False, with the image left clear, when the font is not
    // built or the code has no glyph in the face; a glyph without ink (a space) answers true.
    bool DrawCharacter(uint8_t code, uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch);

    // The cell height and its split at the baseline (ascent + descent == height).
    int32_t GetHeight() const { return m_height; }
    int32_t GetAscent() const { return m_ascent; }
    int32_t GetDescent() const { return m_height - m_ascent; }
    // The requested name, and the family and file of the face actually loaded.
    const std::string& GetFaceName() const { return m_faceName; }
    const std::string& GetFamilyName() const { return m_familyName; }
    const std::string& GetFilePath() const { return m_filePath; }

    // The Unicode code point of a Windows-1252 byte; 0 for the five unassigned codes and
    // for code 0.
    static uint32_t Windows1252ToUnicode(uint8_t code);

private:
    struct Impl;
    bool LoadFace(const std::string& file, int32_t index);
    void Release();

    std::unique_ptr<Impl> m_impl;
    std::string m_faceName;
    std::string m_familyName;
    std::string m_filePath;
    int32_t m_height = 0;
    int32_t m_ascent = 0;
};

} // namespace Orvane::Platform
