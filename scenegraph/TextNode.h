#pragma once
// The 3D text object: a transform node that holds a text, the font it is set in and the
// values its layout reads (point size, kerning, spacings, size scale, justification,
// axis, write-on and write-off animation, circular layout, text box), and the envelopes
// of the animatable ones. The renderer's text node turns it into geometry.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {
class Font;
class FontResource;
} // namespace Orvane::Core

namespace Orvane::Scenegraph {

// A node that supplies a text node's text through "Text String Nodes": its text at a time
// and an alpha the text node's input alpha is multiplied by.
class TextStringSource {
public:
    virtual ~TextStringSource();
    virtual std::wstring GetTextString(double time) = 0;
    virtual float GetTextAlpha(double time) = 0;
};

class TextNode : public Node {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::TextNode");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;

    TextNode();
    ~TextNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // The transform node's envelopes, then "Box X0", "Box Y0", "Box X1", "Box Y1",
    // "Alpha", "Write On Time", "Write Off Time", "Write Off - On Offset", "Extrude
    // Amount", "Visible", "Seen By Rays", "Write On Space Duration" and "Per Object
    // Composite Alpha".
    uint32_t GetEnvelopes(EnvelopeList& out) override;

    // Selects the font (not owned: the project's font resource keeps it) and stores the
    // layout values and the text, which becomes the text and the target text. Without a
    // font, or with one that holds no bytes, there is nothing to set the text in: both
    // texts become empty.
    void SetFontAndText(const Core::FontResource* font, int32_t pointSize, int32_t face, float sizeFactor,
                        int32_t style, float kerning, float letterSpacingScale, float letterGap, float wordSpacing,
                        float lineSpacing, const std::wstring& text);

    const Core::FontResource* GetFont() const { return m_font; }
    const std::wstring& GetText() const { return m_text; }
    const std::wstring& GetTargetText() const { return m_targetText; }
    // The alpha the text string nodes gave at the last UpdateTextFromInputs (1 without).
    float GetInputAlpha() const { return m_inputAlpha; }

    // "Text String Nodes", then the transform node's inputs and the envelopes' inputs.
    uint32_t GetInputs(InputList& out) override;

    // Text = target text and input alpha = 1; then every enabled text string node of
    // "Text String Nodes" active at the time replaces the text with its own and multiplies
    // the input alpha by its alpha.
    void UpdateTextFromInputs(double time);

    // Width of a line of text in glyph units, spaced as the text layout spaces it: leading
    // spaces skipped, 0, line feed and carriage return ignored, a space advances by point
    // size x word spacing x 16, a glyph with outline points advances as in the layout and
    // extends the width to its right edge. With breakIndex, when maxWidth exceeds the whole
    // width the break index is the text's length; otherwise the width returned is the pen
    // at the last space that still fitted, and the break index that space's index (0 when
    // none did).
    float MeasureLine(const std::wstring& text, const Core::Font& font, float maxWidth,
                      uint32_t* breakIndex = nullptr) const;

    // Copies the transform, the envelopes, the layout values, the font and the texts into
    // the other node.
    void CopyFrom(TextNode& other);

    Envelope& GetBoxX0Envelope() { return m_boxX0; }
    Envelope& GetBoxY0Envelope() { return m_boxY0; }
    Envelope& GetBoxX1Envelope() { return m_boxX1; }
    Envelope& GetBoxY1Envelope() { return m_boxY1; }
    Envelope& GetAlphaEnvelope() { return m_alpha; }
    Envelope& GetWriteOnTimeEnvelope() { return m_writeOnTime; }
    Envelope& GetWriteOffTimeEnvelope() { return m_writeOffTime; }
    Envelope& GetWriteOffOnOffsetEnvelope() { return m_writeOffOnOffset; }
    Envelope& GetExtrudeAmountEnvelope() { return m_extrudeAmount; }
    Envelope& GetVisibleEnvelope() { return m_visible; }
    Envelope& GetSeenByRaysEnvelope() { return m_seenByRays; }
    Envelope& GetWriteOnSpaceDurationEnvelope() { return m_writeOnSpaceDuration; }
    Envelope& GetPerObjectCompositeAlphaEnvelope() { return m_perObjectCompositeAlpha; }

    // --- layout values ---------------------------------------------------------------------
    std::wstring m_wordSeparator = L" ";
    int32_t m_pointSize = 64;
    // The face of the font file (0 from the framework).
    int32_t m_face = 0;
    // 1.0 from the framework.
    float m_sizeFactor = 1.0f;
    int32_t m_style = 0;
    float m_kerningScale = 1.0f;
    float m_letterSpacingScale = 1.0f;
    float m_letterGap = 0.0f;
    float m_wordSpacing = 1.0f;
    float m_lineSpacing = 1.0f;
    float m_sizeScale = 0.01f;
    // 0 left, 1 right, 2 centre.
    int32_t m_justification = 0;
    // 0 X, 1 Y, 2 Z.
    int32_t m_axis = 2;
    // 0 the font's kerning table, 1 optical kerning.
    int32_t m_kerningMode = 0;
    int32_t m_staticGeometry = 0;
    int32_t m_fitToBox = 0;
    int32_t m_rightToLeft = 0;
    // 0 none, 1 words, 2 letters, 3 words normalised, 4 letters normalised.
    int32_t m_writeOnOffMode = 0;
    // 0 its own envelope, 1 the write-on time offset.
    int32_t m_writeOffFunction = 0;
    int32_t m_circular = 0;
    float m_circularRadius = 15.0f;
    // The text the last geometry was generated from.
    std::wstring m_lastGeneratedText;
    // Colour of the extruded faces.
    float m_extrudedMaterialColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    NodeInput m_textStringNodesInput{"Text String Nodes", 1000};

protected:
    const Core::FontResource* m_font = nullptr;
    std::wstring m_text;
    std::wstring m_targetText;
    float m_inputAlpha = 1.0f;

    Envelope m_boxX0{"Box X0", 0.0f};
    Envelope m_boxY0{"Box Y0", 0.0f};
    Envelope m_boxX1{"Box X1", 1.0f};
    Envelope m_boxY1{"Box Y1", 1.0f};
    Envelope m_alpha{"Alpha", 1.0f};
    Envelope m_writeOnTime{"Write On Time", 0.0f};
    Envelope m_writeOffTime{"Write Off Time", 0.0f};
    Envelope m_writeOffOnOffset{"Write Off - On Offset", 0.0f};
    Envelope m_extrudeAmount{"Extrude Amount", 0.0f};
    Envelope m_visible{"Visible", 1.0f};
    Envelope m_seenByRays{"Seen By Rays", 1.0f};
    Envelope m_writeOnSpaceDuration{"Write On Space Duration", 1.0f};
    Envelope m_perObjectCompositeAlpha{"Per Object Composite Alpha", 1.0f};
};

} // namespace Orvane::Scenegraph
