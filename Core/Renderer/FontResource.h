#pragma once
// The bytes of a font file (TrueType or OpenType) that a project carries. The resource
// keeps them for its whole life; the text renderer builds its fonts from them. The bytes
// are not examined here: a file that is no font fails only when a font is built from it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Orvane::Core {

class Font;

class FontResource {
public:
    FontResource();
    virtual ~FontResource();
    FontResource(const FontResource&) = delete;
    FontResource& operator=(const FontResource&) = delete;

    // Keeps a copy of the font file's bytes, replacing any earlier ones.
    void SetData(const void* bytes, size_t size);

    const uint8_t* GetData() const { return m_data.data(); }
    size_t GetSize() const { return m_data.size(); }
    bool HasData() const { return !m_data.empty(); }

    // The font of the resource at character height pointSize x 64 x sizeFactor glyph
    // units, made on first use and kept (one per point size, face and size factor). Null
    // when the resource holds no bytes, the face is not one the file holds, or the size is
    // not positive. New bytes drop every font made from the old ones.
    Font* GetFont(int32_t pointSize, int32_t face, float sizeFactor) const;

private:
    struct CachedFont {
        int32_t m_pointSize;
        int32_t m_face;
        float m_sizeFactor;
        std::unique_ptr<Font> m_font;
    };
    std::vector<uint8_t> m_data;
    mutable std::vector<CachedFont> m_fonts;
};

} // namespace Orvane::Core
