#pragma once
// The engine base of the image generators. A generator is a transform node that owns one
// RGBA16F output target and renders its pattern into it on demand: a derived generator
// supplies only the drawing (Generate2D, Generate3D); the base decides when to generate,
// sizes the target, places the node's world matrix in the render context, offers the
// common blend parameters to the derived generator's effect, runs the post effects and
// video-processing nodes that hang under it on the result, hands the output (optionally
// with a mip chain) to consumers and draws the viewport preview.
//
// Consumers set the output-requested latch; from then on the generator generates on every
// Submit or IsActive in which it is enabled. A static image is kept while nothing changed.

#include "fwd/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <memory>

namespace Orvane::D3D11 {
class GenerateMipMaps;
class RenderTarget;
class Texture;
class VolumeTexture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeneratorNode;
class BaseGeometry;
class BaseShader;
class EditorObjectRenderer;
class RenderContext;
class RenderManager;
class VisionProcessingUtils;

// Draws a generator's viewport preview after render pass 1.
class BaseGeneratorPreviewInViewportJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 200000;

    explicit BaseGeneratorPreviewInViewportJob(BaseGeneratorNode* generator) : m_generator(generator) {}

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    BaseGeneratorNode* m_generator; // not owned
};

class BaseGeneratorNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::BaseGeneratorNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    static constexpr uint32_t kMinSize = 4;
    static constexpr uint32_t kMaxSize = 8192;
    // The highest blend mode the render manager knows.
    static constexpr int32_t kMaxBlendMode = 11;

    // Blend modes.
    enum BlendMode : int32_t {
        kSolid,
        kBlend,
        kAdditive,
        kSubtractive,
        kMultiply,
        kMax,
        kMin,
        kScreen,
        kLight,
        kPreMultipliedBlend
    };

    BaseGeneratorNode();
    ~BaseGeneratorNode() override;

    BaseGeneratorNode(const BaseGeneratorNode&) = delete;
    BaseGeneratorNode& operator=(const BaseGeneratorNode&) = delete;

    // --- overrides --------------------------------------------------------------------------
    uint64_t GetTypeId() const override;
    // Called for an active node after its transform: children's needs, then generation and
    // the preview job.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Called for nodes updated outside the transform traversal.
    bool IsActive(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Gives back the output target and the mip-mapped output.
    bool OnInactive() override;
    // "Colour Ramp", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform node's envelopes, then "Active" and "Blend Amount".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    bool HasPreview() override;

    // --- added operations -------------------------------------------------------------------
    virtual void ResetTime() { m_generatorTime = 0.0; }
    // Renders the output when it needs it (see the source).
    virtual void Generate(RenderContext& context);
    // Draws the pattern into the target; nothing here.
    virtual void Generate2D(RenderContext& context, D3D11::RenderTarget* target);
    // Draws the pattern into the volume, one instance per depth slice; nothing here.
    virtual void Generate3D(RenderContext& context, D3D11::VolumeTexture* volume);
    // Shows the output in the viewport as the preview mode asks.
    virtual void DrawPreview(RenderContext& context);

    // Draws the generator over the target that `target` points at (an offscreen layer's
    // output); a generator may replace the target (the caller then owns the new one).
    // Nothing here.
    virtual void DrawOverTarget(RenderContext& context, D3D11::RenderTarget** target);

    // The mip-mapped output when it exists, else the output target's texture, else null.
    D3D11::Texture* GetOutputTexture() const;
    // Makes the mip-mapped copy of the output; false without an output target or mip-map
    // generator.
    virtual bool CreateMipMappedOutput();

    // Sets the base colour, colour ramp and blend parameters on the effect (each only when
    // the effect has it). Derived generators call it first when binding their parameters.
    void SetBlendShaderParameters(RenderContext& context, BaseShader& effect);
    // Runs the enabled, active child post effects on the target, then hands it to the
    // enabled, active video-processing children. Derived Generate2D calls it last.
    void ApplyChildEffects(D3D11::RenderTarget*& target, RenderContext& context);

    bool NeedsRegeneration();
    void ClearChildChangeFlags();

    // Clamps a requested side to 4..8192, compared unsigned (a negative side gives 8192).
    static uint32_t ClampSize(int32_t size);
    // The blend-state index of a blend mode: 0..11.
    static uint32_t BlendStateIndex(int32_t blendMode);
    // 0 for Solid and Multiply to Light, 1 for the rest.
    static int32_t BlendModeUsesAlpha(int32_t blendMode);

    Scenegraph::Envelope& GetActiveEnvelope() { return m_active; }
    Scenegraph::Envelope& GetBlendAmountEnvelope() { return m_blendAmount; }
    Scenegraph::NodeInput& GetColourRampInput() { return m_colourRampInput; }
    BaseGeneratorPreviewInViewportJob* GetPreviewJob() const { return m_previewJob; }
    BaseGeometry* GetQuad() const { return m_quad; }

    // --- data --------------------------------------------------------------------------------
protected:
    Scenegraph::Envelope m_active{"Active", 1.0f};
    Scenegraph::Envelope m_blendAmount{"Blend Amount", 1.0f};
    Scenegraph::NodeInput m_colourRampInput{"Colour Ramp", 1000};

public:
    D3D11::RenderTarget* m_outputTarget = nullptr; // borrowed from the render-target cache
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_blendMode = kBlend;
    // 0 animates with the context time, 1 with the generator time.
    int32_t m_updateTimeMode = 0;
    double m_generatorTime = 0.0;
    int32_t m_staticImage = 0;
    int32_t m_width = 256;
    int32_t m_height = 256;
    int32_t m_depth = 256;
    // Set by consumers and never cleared: from then on the generator keeps its output.
    uint8_t m_outputRequested = 0;
    // Set by the framework node on every synchronisation; cleared after each generation.
    uint8_t m_settingsChanged = 0;
    uint8_t m_enabledAtLastGeneration = 0;
    // True after a generation that redrew the output, false after one that kept it.
    uint8_t m_outputUpdated = 0;
    // 0 off, 1 preview, 2 RGB, 3 alpha.
    int32_t m_previewMode = 0;
    uint8_t m_thumbnail = 0;
    D3D11::Texture* m_mipMappedOutput = nullptr; // borrowed from the render-target cache
    // Not owned: the framework node's "Shader" resource, or a derived generator's own.
    BaseShader* m_effect = nullptr;

protected:
    BaseGeneratorPreviewInViewportJob* m_previewJob = nullptr;
    BaseGeometry* m_quad = nullptr; // shared
    D3D11::GenerateMipMaps* m_mipMaps = nullptr; // shared
    std::unique_ptr<VisionProcessingUtils> m_utils;
    std::unique_ptr<EditorObjectRenderer> m_previewRenderer;

private:
    // The steps after the clean-up of Submit and IsActive: generation and the preview job.
    void GenerateAndQueuePreview(RenderContext& context, RenderManager& manager);
    void ReleaseMipMappedOutput();
    void ReleaseOutputTarget();
};

} // namespace Orvane::Fwd
