#pragma once
// The CPU step of text geometry: walks a text node's text line by line and writes one
// character record per generated glyph and one word record per word, with kerning,
// letter and word spacing, justification, word wrap inside the text box, right-to-left
// order and the write-on/write-off window. Positions are in glyph units.
//
// The layout runs in two passes: the counting pass sizes the buffers and yields the
// totals; the layout pass writes the records and yields the sums and the bounds.

#include <cstdint>
#include <string>

namespace Orvane::Core {
class Font;
}
namespace Orvane::Scenegraph {
class TextNode;
}

namespace Orvane::Fwd {

// "CHARACTERBUFFER": one per generated character, in layout order.
struct TextCharacterRecord {
    uint32_t m_glyphIndex;         // index of the glyph in the font's glyph list
    float m_x;                     // glyph origin: pen x after kerning and letter scale, minus minimum x
    float m_y;                     // the line's baseline
    uint32_t m_firstVertex;        // running sum of glyph vertex counts
    uint32_t m_firstTriangle;      // running sum of glyph triangle counts
    float m_characterIndex;        // write-on index (spaces count "Write On Space Duration")
    float m_wordIndex;             // write-on word index
    float m_glyphWidth;            // |maximum x - minimum x|
    uint32_t m_firstFrontTriangle; // running sum of front-triangle counts
    uint32_t m_firstBackTriangle;  // running sum of back-or-side triangle counts
    uint32_t m_firstEdge;          // running sum of winged-edge counts
    uint32_t m_wordNumber;         // index into the word records
};
// "WORDOFFSETCOUNTBUFFER": one per word.
struct TextWordRecord {
    uint32_t m_firstCharacter;
    uint32_t m_characterCount;
};
static_assert(sizeof(TextCharacterRecord) == 48, "a character record is 48 bytes");
static_assert(sizeof(TextWordRecord) == 8, "a word record is 8 bytes");

// The layout's inputs beyond the node's own fields: the envelopes evaluated at the
// generation time and the generation's choices.
struct TextLayoutInputs {
    uint32_t m_separator = L' ';
    bool m_wordsToClones = false;
    float m_boxX0 = 0.0f;
    float m_boxY0 = 0.0f;
    float m_boxX1 = 1.0f;
    float m_boxY1 = 1.0f;
    float m_writeOnTime = 0.0f;
    float m_writeOffTime = 0.0f;
    float m_writeOffOnOffset = 0.0f;
    float m_writeOnSpaceDuration = 1.0f;
    float m_fadeTime = 0.0f; // "Write On/Off Fade Time"
};

// Totals of the counting pass.
struct TextLayoutCounts {
    uint32_t m_frontTotal = 0;
    uint32_t m_glyphCharacters = 0;
    uint32_t m_triangleTotal = 0;
    uint32_t m_vertexTotal = 0;
    uint32_t m_wordCount = 0;
    uint32_t m_characterCount = 0;
};

// Results of the layout pass.
struct TextLayoutResult {
    uint32_t m_characters = 0; // f: character records written
    uint32_t m_words = 0;      // w: word records written
    uint32_t m_vertices = 0;   // running sums over the generated characters
    uint32_t m_triangles = 0;
    uint32_t m_frontTriangles = 0;
    uint32_t m_backTriangles = 0; // back-or-side
    uint32_t m_edges = 0;
    // Bounds in glyph units; min > max when nothing was measured.
    float m_minX = 0.0f;
    float m_minY = 0.0f;
    float m_maxX = 0.0f;
    float m_maxY = 0.0f;
    // The write-on window (scaled by the counts in the normalised modes).
    float m_on = 0.0f;
    float m_off = 0.0f;
    float m_fade = 0.0f;
};

// The counting pass over the node's text (its current text).
TextLayoutCounts CountText(const Scenegraph::TextNode& node, const Core::Font& font, const std::wstring& text,
                           uint32_t separator);

// The layout pass: writes at most characterCapacity character records and wordCapacity
// word records; records beyond are dropped. Entries past the f and w written are left as
// they were (the GPU buffers are zero-filled when the records are copied into them).
TextLayoutResult LayOutText(const Scenegraph::TextNode& node, const Core::Font& font, const std::wstring& text,
                            const TextLayoutInputs& inputs, const TextLayoutCounts& counts,
                            TextCharacterRecord* characters, uint32_t characterCapacity, TextWordRecord* words,
                            uint32_t wordCapacity);

// A copy of the text with its characters in reverse order.
std::wstring ReverseText(const std::wstring& text);

} // namespace Orvane::Fwd
