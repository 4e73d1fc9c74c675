#pragma once
// The colour nodes that other nodes read their colours from: the colour ramp (up to 16
// colour keys, used as a gradient, as a palette or as one selected colour), the colour
// image ramp (colours taken from an image) and the plain colour. Each owns its engine node
// and copies its settings into it; the ramp grows and shrinks its list of colour
// properties with "Num Control Points", keeps its viewport previews exclusive across the
// layer and exports its keys or its gradient as PNG images.

#include "FXBase/Resource/Resource.h"
#include "fwd/ColourRampNode.h"
#include "fwdfx/FwdBaseModifier.h"
#include "scenegraph/ColourNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::D3D11 {
class DrawTexturedQuad;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::FwdFX {

class FwdColourRamp : public FwdBaseModifier {
public:
    static constexpr uint32_t kClassColour = 0xE6DC8A;
    static constexpr int32_t kMaxSlots = Fwd::ColourRampNode::kMaxKeys;

    FwdColourRamp();

    const char* GetTypeName() const override { return "Colour Ramp"; }
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    // Previews kept exclusive in the node and the layer, the colour list resized for
    // "Num Control Points", then the base's handling.
    void OnPropertyChanged(FXBase::Property* property) override;
    // The base sync; the preview mode into a given ramp; modes, keys and the colour
    // envelopes into the own ramp.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // "Export Palette As Image", "Export Gradient As Image".
    void GetActions(std::vector<FXBase::NodeAction>& list) override;
    void ExecuteAction(const std::string& name) override;
    void DrawPreview(const FXBase::GraphRect& rect) override;

    Fwd::ColourRampNode& GetRamp() { return m_engineNode; }

    // Writes the keys as 16 x 16 squares side by side (alpha 255) to a PNG file at a path
    // asked from the save dialog; a cancelled dialog or a failure writes nothing.
    void ExportPalette();
    // Rebuilds the engine gradient and writes its 512 x 1 texels the same way.
    void ExportGradient();
    // The palette pixels (RGBA8, 16n x 16) of the engine's current keys.
    std::vector<uint8_t> BuildPalettePixels() const;

protected:
    ~FwdColourRamp() override;

private:
    // Asks the save dialog for the target path; false when cancelled.
    static bool AskExportPath(std::string& path);
    // Reads the texture back and writes it as PNG; nothing on a failure.
    static void WriteTexturePng(D3D11::Texture* texture, const std::string& path);
    // The three preview properties of the node of those names (group "Attributes") that
    // exist set to "0" except `keep`, each evaluated at time 0 without notification.
    static void ClearPreviews(FXBase::Node* node, const FXBase::Property* keep);
    void ResizeColourList();

    int32_t m_preview = 0;
    int32_t m_previewRGB = 0;
    int32_t m_previewAlpha = 0;
    float m_slots[kMaxSlots][4];
    int32_t m_numControlPoints = 2;
    int32_t m_selectionMode = 0;
    float m_singleColourIndex = 0.0f;
    int32_t m_gradientTextureMode = 0;
    int32_t m_invertOrder = 0;
    D3D11::DrawTexturedQuad* m_previewQuad = nullptr;
    Fwd::ColourRampNode m_engineNode;
};

class FwdColourTextureRamp : public FwdBaseModifier {
public:
    static constexpr uint32_t kClassColour = 0xE6DC8A;

    FwdColourTextureRamp();

    const char* GetTypeName() const override { return "Colour Image Ramp"; }
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    // The base sync; the image's texture (null without an image) into the engine node;
    // "Colour Selection Position" bound to its envelope.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;

    Fwd::ColourTextureRampNode& GetRamp() { return m_engineNode; }

protected:
    ~FwdColourTextureRamp() override;

private:
    FXBase::Resource* m_image = nullptr;
    float m_selectionPosition = 0.0f;
    Fwd::ColourTextureRampNode m_engineNode;
};

class FwdColourNode : public FwdBaseModifier {
public:
    static constexpr uint32_t kClassColour = 0xE6DC8A;
    static constexpr int32_t kNodeKindColour = 5;

    FwdColourNode();

    int32_t GetNodeKind() const override { return kNodeKindColour; }
    const char* GetTypeName() const override { return "Colour"; }
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    // The base sync; "Colour" into the colour envelopes of a given colour modifier, else
    // of the own engine node; "Brightness" into the own engine node.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // Fills the rectangle with the engine node's current colour.
    void DrawPreview(const FXBase::GraphRect& rect) override;

    // The engine node's current colour: red, green and blue times the brightness, alpha
    // as it is.
    void GetPreviewColour(float out[4]);

    Scenegraph::ColourNode& GetColourNode() { return m_engineNode; }

protected:
    ~FwdColourNode() override;

private:
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_brightness = 1.0f;
    D3D11::DrawTexturedQuad* m_previewQuad = nullptr;
    Scenegraph::ColourNode m_engineNode;
};

} // namespace Orvane::FwdFX
