#pragma once
// The engine colour ramps. A colour ramp holds up to 16 colour keys, each channel driven by
// an envelope ("Colour 0 Red" ... "Colour 15 Alpha"). It bakes the keys into a 512 x 1
// RGBA8 gradient texture (a quintic smoothstep between neighbouring keys, or one step per
// key) and a one-row float texture of the keys, and picks one current colour by time or by
// index. A texture ramp has an image input of its own, whose first texture image inputs
// prefer to its ramp texture, and a texture set by its framework node.

#include "fwd/NodeInput.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeTypePrimes.h"

#include <array>
#include <cstdint>

namespace Orvane::D3D11 {
class Texture;
}

namespace Orvane::Fwd {

class RenderContext;

class ColourRampNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ColourRampNode");
    static constexpr uint64_t kTypeId = kPrime;

    static constexpr int32_t kMaxKeys = 16;
    static constexpr uint32_t kGradientWidth = 512;

    // Selection modes of the current colour.
    static constexpr int32_t kSelectCycle = 0;      // one key per second of context time
    static constexpr int32_t kSelectBlend = 1;      // 1 and 2: keys blended through each second
    static constexpr int32_t kSelectBlendAlso = 2;
    static constexpr int32_t kSelectSingle = 3;     // the key at "Single Colour Index"
    // Gradient texture modes.
    static constexpr int32_t kGradientSmooth = 0;
    static constexpr int32_t kGradientStepped = 1;

    ColourRampNode();
    ~ColourRampNode() override;

    ColourRampNode(const ColourRampNode&) = delete;
    ColourRampNode& operator=(const ColourRampNode&) = delete;

    uint64_t GetTypeId() const override;
    // The 64 key channel envelopes, then "Single Colour Index".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // Copies the keys from their envelopes, creates the textures on first use (the key
    // texture again when the count changed) and fills the gradient. The gradient texture
    // is written only when its texels differ from what it holds.
    virtual void UpdateRampTextures();
    // The current colour (RGBA) by the selection mode, from the keys' envelopes.
    virtual void GetCurrentColour(float colour[4], RenderContext& context);
    // The same at a time in seconds.
    void GetColourAtTime(float colour[4], double time);

    D3D11::Texture* GetRampTexture() const { return m_rampTexture; }
    D3D11::Texture* GetKeyTexture() const { return m_keyTexture; }
    // The key count clamped to 1..16.
    int32_t GetKeyCount() const;
    // Copies the first GetKeyCount envelopes' values into the keys (reversed when inverted).
    void CopyKeysFromEnvelopes();
    // The gradient texels (RGBA8) of the last fill.
    const std::array<uint8_t, kGradientWidth * 4>& GetGradientPixels() const { return m_gradientPixels; }

    Scenegraph::Envelope& GetKeyEnvelope(int32_t key, int32_t channel) { return m_keyEnvelopes[key][channel]; }
    Scenegraph::Envelope& GetSingleColourIndexEnvelope() { return m_singleColourIndex; }

    // Fills 512 RGBA8 texels from n keys (1..16): smooth mode blends neighbouring keys with
    // the quintic weight, stepped mode takes key min(floor(t n), n - 1).
    static void FillGradient(const float (*keys)[4], int32_t count, int32_t mode, uint8_t* out);

    int32_t m_numKeys = 2;
    int32_t m_selectionMode = kSelectCycle;
    int32_t m_gradientTextureMode = kGradientSmooth;
    int32_t m_invert = 0;
    // 0 none, 1 plain, 2 RGB, 3 alpha.
    int32_t m_previewMode = 0;
    float m_keys[kMaxKeys][4];
    bool m_rebuild = true;

    D3D11::Texture* m_rampTexture = nullptr; // 512 x 1 RGBA8, dynamic; null until built
    D3D11::Texture* m_keyTexture = nullptr;  // count x 1 RGBA32F, dynamic; null until built

private:
    bool UploadGradient();
    bool UploadKeys(int32_t count);

    Scenegraph::Envelope m_keyEnvelopes[kMaxKeys][4];
    Scenegraph::Envelope m_singleColourIndex{"Single Colour Index", 0.0f};
    std::array<uint8_t, kGradientWidth * 4> m_gradientPixels{};
    uint32_t m_keyTextureCount = 0;
    bool m_gradientUploaded = false;
};

class ColourTextureRampNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ColourTextureRampNode");
    static constexpr uint64_t kTypeId = kPrime;

    ColourTextureRampNode();
    ~ColourTextureRampNode() override;

    uint64_t GetTypeId() const override;
    // "Image", then the base's.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // "Colour Selection Position".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    ImageNodeInput& GetImageInput() { return m_imageInput; }
    D3D11::Texture* GetRampTexture() const { return m_rampTexture; }
    Scenegraph::Envelope& GetSelectionPositionEnvelope() { return m_selectionPosition; }

    // Set by the framework node from its image resource; not owned.
    D3D11::Texture* m_rampTexture = nullptr;

private:
    ImageNodeInput m_imageInput{"Image", 1000};
    Scenegraph::Envelope m_selectionPosition{"Colour Selection Position", 0.0f};
};

} // namespace Orvane::Fwd
