#pragma once
// The "Text" node type: a 3D text placed in the scene. It declares the text's
// properties (string, font, spacing, write-on and write-off animation, extrusion,
// circular layout, text box, geometry type) and drives the renderer's text node it owns:
// settings are copied, animatable values bound as envelopes, and font and text are set
// again whenever the text or a value of its layout changes.
//
// The "Lines" and "Material" groups a project stores for the node are kept as loaded, so
// they survive a save, until the node declares them itself.

#include "fwd/TextNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>
#include <string>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdTextNode : public FwdBaseNode {
public:
    FwdTextNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Text"; }
    bool KeepsUnknownProperties() const override { return true; }

    // " <empty>" for an empty text; ": <unicode>" for text stored as UTF-16 code units;
    // otherwise ": " and the text's first line.
    std::string GetInfoText() override;
    // The base sync; the settings into the target when it is a text node, else into the
    // own engine node; the envelopes bound; then the own engine node's fit-to-box value
    // and its font and text.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // Evaluates every property; a change of the font, the text or a value of its layout
    // sets font and text again; then the base (which re-syncs once initialised).
    void OnPropertyChanged(FXBase::Property* property) override;
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    // Sets the own engine node's font and text from the "Font", "Text String" and layout
    // properties.
    void RebuildText();

protected:
    ~FwdTextNode() override;

private:
    FXBase::Resource* m_font = nullptr;
    float m_visible = 1.0f;
    float m_seenByRays = 1.0f;
    float m_perObjectCompositeAlpha = 1.0f;
    int32_t m_renderZOnly = 0;
    int32_t m_renderToShadowsOnly = 0;
    FXBase::Resource* m_shader = nullptr;
    std::string m_textString;
    int32_t m_geometryType = 0;
    int32_t m_wordsToClones = 0;
    std::string m_wordSeparatorString = " ";
    float m_kerning = 1.0f;
    float m_letterSpacingScale = 1.0f;
    float m_letterGap = 0.0f;
    float m_wordSpacing = 1.0f;
    float m_lineSpacing = 1.0f;
    int32_t m_pointSize = 64;
    int32_t m_rightToLeft = 0;
    int32_t m_writeOnOffMode = 0;
    int32_t m_writeOffFunction = 0;
    float m_writeOnTime = 0.0f;
    float m_writeOffTime = 0.0f;
    float m_writeOffTimeOffset = 1.0f;
    float m_writeOnSpaceDuration = 1.0f;
    float m_writeOnOffFadeTime = 1.0f;
    int32_t m_justification = 0;
    int32_t m_kerningMode = 0;
    int32_t m_axis = 2;
    float m_sizeScale = 0.01f;
    float m_extrudeAmount = 0.1f;
    int32_t m_staticGeometry = 0;
    int32_t m_circular = 0;
    float m_circularRadius = 15.0f;
    int32_t m_deformerChunksMode = 0;
    int32_t m_fitToBox = 0;
    float m_box[4] = {-5.0f, -5.0f, 5.0f, 5.0f};
    FXBase::Resource* m_generatorShader = nullptr;
    Fwd::TextNode m_engineNode;
};

} // namespace Orvane::FwdFX
