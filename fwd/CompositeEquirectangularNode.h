#pragma once
// The engine node behind "Image 2D Equirectangular": six images, one per cube face, drawn
// as one equirectangular (360) or fisheye picture on a quad placed in normalised screen
// coordinates by the node's transform. A pre-render job copies the six images into the
// slices of a cube array each frame; the quad's drawcall samples that cube in the direction
// of each pixel of the chosen layout. The built-in effect is
// "CompositeEquirectangularShader", unless the framework node chose a custom one.

#include "Core/Math/Matrix.h"
#include "fwd/NodeInput.h"
#include "fwd/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class TextureArray;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class CompositeEquirectangularNode;
class RenderContext;

// Runs the node's face copy before the passes.
class CompositeEquirectangularJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 25000;

    explicit CompositeEquirectangularJob(CompositeEquirectangularNode* node) : m_node(node) {}
    ~CompositeEquirectangularJob() override;

    int32_t GetPriority() const override { return m_priority; }
    // The node's face copy, when the job still has a node.
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    CompositeEquirectangularNode* m_node = nullptr; // back pointer, not owned
    int32_t m_priority = 0;                         // set at each submission
};

class CompositeEquirectangularNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::CompositeEquirectangularNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    // Added to the sort bias of a background picture, behind every ordinary drawcall.
    static constexpr float kBackgroundSortBias = 1e8f;

    enum Mode : int32_t {
        kModeEquirectangular = 0,
        kModeFishEye = 1,
    };

    // Inputs in member order; the cube slices take them as +X, -X, +Y, -Y, +Z, -Z.
    enum Face : uint32_t {
        kNegativeX,
        kPositiveX,
        kNegativeY,
        kPositiveY,
        kNegativeZ,
        kPositiveZ,
        kFaceCount
    };

    CompositeEquirectangularNode();
    ~CompositeEquirectangularNode() override;

    uint64_t GetTypeId() const override;
    // Draws the quad with the chosen layout and queues the face copy before the passes.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // The six image inputs, then the node's own inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The node's envelopes, then "Fish Eye Angle", the four colour channels, "Colour",
    // "Alpha" and "Alpha Sort Bias".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // Gives back last run's cube array and fills a new one from the six inputs (a slice
    // whose input has no image reads 0). Without the copy technique the new array is
    // cleared to 0, so the quad never shows stale texels.
    void FillCubeFaces(RenderContext& context);
    // The drawcall's callback: binds the cube array to "SOURCECUBEMAP" and draws the quad
    // with the technique the drawcall selected.
    static void BindCubeMap(RenderContext& context, void* node);

    // The custom effect when set, else the shared built-in one (null when it cannot be made).
    BaseShader* GetActiveEffect();
    void SetCustomEffect(BaseShader* effect) { m_customEffect = effect; }
    D3D11::TextureArray* GetCubeArray() const { return m_cubeArray; }
    CompositeEquirectangularJob* GetJob() const { return m_job; }
    ImageNodeInput& GetFaceInput(Face face) { return m_faceInputs[face]; }

    // --- written by the framework node ------------------------------------------------------
    Scenegraph::Envelope m_colourR{"Colour R", 1.0f};
    Scenegraph::Envelope m_colourG{"Colour G", 1.0f};
    Scenegraph::Envelope m_colourB{"Colour B", 1.0f};
    Scenegraph::Envelope m_colourA{"Colour A", 1.0f};
    Scenegraph::ColourEnvelope m_colour;
    Scenegraph::Envelope m_fishEyeAngle{"Fish Eye Angle", 180.0f};
    Scenegraph::Envelope m_alpha{"Alpha", 1.0f};
    Scenegraph::Envelope m_alphaSortBias{"Alpha Sort Bias", 0.0f};
    int32_t m_blendMode = 2;
    int32_t m_setAsBackground = 0;
    int32_t m_faceSize = 1024; // not clamped
    int32_t m_invertX = 0;
    int32_t m_invertY = 0;
    int32_t m_mode = kModeEquirectangular;
    int32_t m_textureFilterMode = 2;

private:
    void AcquireSharedObjects();

    ImageNodeInput m_faceInputs[kFaceCount] = {
        {"Cube Negative X Image", 1}, {"Cube Positive X Image", 1}, {"Cube Negative Y Image", 1},
        {"Cube Positive Y Image", 1}, {"Cube Negative Z Image", 1}, {"Cube Positive Z Image", 1}};
    BaseShader* m_customEffect = nullptr;  // not owned
    BaseShader* m_builtInEffect = nullptr; // shared
    D3D11::TextureArray* m_cubeArray = nullptr; // borrowed from one job run to the next
    CompositeEquirectangularJob* m_job = nullptr;
    BaseGeometry* m_quad = nullptr; // shared
};

} // namespace Orvane::Fwd
