#pragma once
// The engine node of the "Image 2D" node: one image drawn as a flat quad over the layer's
// view, placed by its world matrix in normalised screen units (the quad -1..1 fills the
// viewport at scale 1). The image is a still image, a video's current frame, or the image
// of a node connected to "Video Node"; it gets colour and alpha, an optional alpha image,
// an optional UV remap image, colour correction, a UV transform, sprite-sheet animation,
// cropping, an aspect-based scale and a blend mode. It draws in front of the scene, behind
// it, or into the layer before compositing (a render job after the alpha pass). Image
// inputs, materials and emitters read its current image through GetImageTexture.
//
// The effect "Image2DShader", the quad, three 1 x 1 textures (opaque black, opaque white,
// transparent black), a disc and a square outline are shared by every 2D image node: the
// first node makes each, the last release clears it. Main thread only.

#include "Core/Math/Matrix.h"
#include "fwd/NodeInput.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/RenderJob.h"
#include "fwd/RenderObjectState.h"
#include "resource/MaterialDescription.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
}
namespace Orvane::D3D11 {
class Texture;
}
namespace Orvane::FXBase {
class PlaybackObject;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class Image2DNode;
class RenderContext;
class RenderManager;

// Draws a 2D image node in "layer background" mode after the alpha pass, from the render
// state its node recorded when it was submitted.
class Image2DBackgroundRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 99900;

    // The render state of one submission, saved and put back with the record operations
    // the render manager's drawcalls use.
    struct Snapshot {
        void Save(const RenderContext& context);
        void Restore(RenderContext& context) const;

        RenderObjectState m_objectState;
        Scenegraph::DrawState m_drawState;
        ObjectDeformContext m_deformContext;
        OrvaneResource::MaterialDescription m_material;
        OrvaneResource::MaterialDescription m_secondMaterial;
    };

    explicit Image2DBackgroundRenderJob(Image2DNode* node)
        : m_node(node)
    {
    }

    int32_t GetPriority() const override { return kPriority; }
    // DrawBackground of the node with the snapshot; nothing without a node.
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    Image2DNode* m_node; // not owned
    Snapshot m_state; // the render state of the submission (the base keeps the transform part)
};

class Image2DNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::Image2DNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    // A corner is picked within this distance (normalised screen units).
    static constexpr float kCornerPickDistance = 0.02f;
    // Sort key added for the background modes, which draw behind everything else.
    static constexpr float kBackgroundSortKey = 1e8f;
    // The size assumed for the aspect fit without an image.
    static constexpr uint32_t kDefaultImageSize = 256;

    enum AspectMode : int32_t { kAspectDisabled, kAspectScaleX, kAspectScaleY, kAspectLarger, kAspectSmaller, kAspectAuto };
    enum NoImageBehaviour : int32_t { kNoImageWhite = 0, kNoImageBlack = 1, kNoImageTransparent = 2 };
    enum BackgroundMode : int32_t { kForeground = 0, kBackground = 1, kLayerBackground = 2 };

    // The two scale matrices of the aspect fit: with the apply-aspect-before-rotation flag
    // the image is shaped by B before the node's rotation and squeezed to the screen by A
    // after it; without the flag only A applies, before the node's matrix.
    struct AspectFit {
        Core::Matrix4 m_a;
        Core::Matrix4 m_b;
    };
    // The UV transform of one frame: the sprite-sheet cell, then "UV Scale" and "UV Offset".
    struct UVTransform {
        float m_scale[2] = {1.0f, 1.0f};
        float m_offset[2] = {0.0f, 0.0f};
    };

    // Takes a reference on each shared object once a render device exists.
    Image2DNode();
    // Deletes the background job and gives back the references on the shared objects.
    ~Image2DNode() override;

    // --- overrides of the transform node ---------------------------------------------------
    uint64_t GetTypeId() const override;
    // The crop rectangle, the image outline and a disc at each corner, in the editor.
    void DrawGizmo(Scenegraph::RenderContext& context) override;
    // Records the frame's draw of an enabled node (see the source for the steps).
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // "Video Node", "Alpha Image", "UV Remap Image", "Colour Correction", then the
    // transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform envelopes, then Colour R, G, B, A, Colour, Alpha, Alpha Sort Bias,
    // Frame, UV Offset X, UV Offset Y, UV Scale X, UV Scale Y, Frame Rate, Frame Offset,
    // Loop End Frame, Crop Left, Crop Right, Crop Top, Crop Bottom.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // --- the node's own operations -----------------------------------------------------------
    // The texture of the first active node connected to "Video Node", else the image
    // texture (null when neither).
    virtual Core::BaseTexture* GetImageTexture() const;
    // Clears the image texture and the playback object; with an object, keeps it and takes
    // its current texture as the image texture.
    void SetPlaybackObject(FXBase::PlaybackObject* object);
    // Evaluates the envelopes at time 0 and the transform (as a node without parent), then
    // recomposes the final world matrix with the stored aspect-fit matrices.
    void UpdateWorldMatrices();
    // The index of the image corner (0 (-1, 1), 1 (1, 1), 2 (-1, -1), 3 (1, -1) in image
    // space, through the final world matrix) nearest to the point within 0.02; the lower
    // index on equal distances; -1 when none is that near.
    int32_t HitTestCorner(float x, float y) const;
    // Draws the node into the bound target from a snapshot of its submission (layer
    // background mode).
    void DrawBackground(RenderContext& context, RenderManager& renderManager,
                        const Image2DBackgroundRenderJob::Snapshot& snapshot);

    // The aspect fit for the image (256 x 256 without one) on the render device's current
    // viewport; identity, with an assertion, without a render device.
    AspectFit ComputeAspectFit(const Core::BaseTexture* image) const;
    // The final world matrix from the aspect fit and the node's world matrix; the partial
    // matrices and the result are kept.
    const Core::Matrix4& ComputeImageWorldMatrix(const Core::BaseTexture* image);
    // The UV transform at the frame number "Frame Rate" x time + "Frame Offset"; frames X
    // and Y are raised to at least 1 and kept.
    UVTransform ComputeUVTransform(double time);

    // The table index of a sampler: ((wrap U mod 4) + (wrap V mod 4) x 4) x 3 + filter,
    // with a mod that never goes negative and the filter held to 0..2.
    static uint32_t SamplerIndex(int32_t wrapU, int32_t wrapV, int32_t filter);
    // The blend mode held to the render manager's modes 0..11.
    static uint32_t ClampBlendMode(int32_t mode);
    // "Alpha", "AlphaUvRemap" (filtered) or "AlphaUvRemapNoFilter", with "Background"
    // appended for the background forms.
    static const char* TechniqueName(bool uvRemap, bool uvRemapFiltering, bool background);

    // --- access ------------------------------------------------------------------------------
    ImageNodeInput& GetVideoNodeInput() { return m_videoNodeInput; }
    ImageNodeInput& GetAlphaImageInput() { return m_alphaImageInput; }
    ImageNodeInput& GetUVRemapImageInput() { return m_uvRemapImageInput; }
    Scenegraph::NodeInput& GetColourCorrectionInput() { return m_colourCorrectionInput; }
    BaseShader* GetSharedEffect() const { return m_sharedEffect; }
    BaseGeometry* GetQuad() const { return m_quad; }
    // By no-image behaviour: 0 opaque white, 1 opaque black, anything else transparent.
    D3D11::Texture* GetDefaultTexture(int32_t noImageBehaviour) const;
    Image2DBackgroundRenderJob* GetBackgroundJob() const { return m_backgroundJob; }
    FXBase::PlaybackObject* GetPlaybackObject() const { return m_playbackObject; }
    const Core::Matrix4& GetFinalWorldMatrix() const { return m_finalWorld; }
    const Core::Matrix4& GetAspectA() const { return m_aspectA; }
    const Core::Matrix4& GetAspectB() const { return m_aspectB; }
    // The node's world matrix without its translation, as last composed.
    const Core::Matrix4& GetRotationPart() const { return m_rotationPart; }
    const float* GetLastUVCrop() const { return m_lastUVCrop; }

    // --- envelopes -----------------------------------------------------------------------------
    Scenegraph::Envelope m_colourR{"Colour R", 1.0f};
    Scenegraph::Envelope m_colourG{"Colour G", 1.0f};
    Scenegraph::Envelope m_colourB{"Colour B", 1.0f};
    Scenegraph::Envelope m_colourA{"Colour A", 1.0f};
    Scenegraph::ColourEnvelope m_colour;
    Scenegraph::Envelope m_alpha{"Alpha", 1.0f};
    Scenegraph::Envelope m_frame{"Frame", 0.0f}; // evaluated; nothing reads it
    Scenegraph::Envelope m_alphaSortBias{"Alpha Sort Bias", 0.0f};
    Scenegraph::Envelope m_uvOffsetX{"UV Offset X", 0.0f};
    Scenegraph::Envelope m_uvOffsetY{"UV Offset Y", 0.0f};
    Scenegraph::Envelope m_uvScaleX{"UV Scale X", 1.0f};
    Scenegraph::Envelope m_uvScaleY{"UV Scale Y", 1.0f};
    Scenegraph::Envelope m_cropLeft{"Crop Left", 0.0f};
    Scenegraph::Envelope m_cropRight{"Crop Right", 1.0f};
    Scenegraph::Envelope m_cropTop{"Crop Top", 0.0f};
    Scenegraph::Envelope m_cropBottom{"Crop Bottom", 1.0f};
    Scenegraph::Envelope m_frameOffset{"Frame Offset", 0.0f};
    Scenegraph::Envelope m_frameRate{"Frame Rate", 25.0f};
    Scenegraph::Envelope m_loopEndFrame{"Loop End Frame", 10000.0f};

    // --- written by the framework node ----------------------------------------------------
    Core::BaseTexture* m_imageTexture = nullptr;        // not owned
    Core::BaseTexture* m_defaultAlphaTexture = nullptr; // not owned
    Core::BaseTexture* m_defaultUVRemapTexture = nullptr; // not owned
    BaseShader* m_customEffect = nullptr;               // not owned; the shared effect when null
    int32_t m_aspectMode = kAspectDisabled;
    int32_t m_applyAspectBeforeRotation = 1;
    int32_t m_blendMode = 2;
    int32_t m_uvRemapFiltering = 0;
    int32_t m_textureAnimation = 0;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
    int32_t m_noImageBehaviour = kNoImageWhite;
    int32_t m_backgroundMode = kForeground;
    float m_editorColour[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    int32_t m_textureFilterMode = 2;
    int32_t m_wrapModeU = 0;
    int32_t m_wrapModeV = 0;
    int32_t m_cropInPixels = 0;
    int32_t m_selectedCorner = -1;

private:
    // The shared objects, once a render device exists.
    void AcquireSharedObjects();
    // The final matrix from the stored A and B and the node's world matrix.
    void ComposeFinalWorld();
    // The frame number "Frame Rate" x time + "Frame Offset".
    double FrameAt(double time) const;
    // The material colour and colour matrix after the "Colour Correction" connections.
    void ApplyColourCorrection(RenderContext& context, float colour[4], Core::Matrix4& matrix);
    // The image of step 2 of the submission: the image texture or the no-image default.
    Core::BaseTexture* ImageOrDefault() const;

    ImageNodeInput m_videoNodeInput{"Video Node", 1};
    ImageNodeInput m_alphaImageInput{"Alpha Image", 1000};
    ImageNodeInput m_uvRemapImageInput{"UV Remap Image", 1000};
    Scenegraph::NodeInput m_colourCorrectionInput{"Colour Correction", 1000};

    FXBase::PlaybackObject* m_playbackObject = nullptr; // not owned
    Image2DBackgroundRenderJob* m_backgroundJob = nullptr; // one reference held

    Core::Matrix4 m_finalWorld;
    Core::Matrix4 m_aspectA;
    Core::Matrix4 m_aspectB;
    Core::Matrix4 m_rotationPart;
    float m_lastUVCrop[4] = {0.0f, 1.0f, 0.0f, 1.0f};

    BaseShader* m_sharedEffect = nullptr;
    BaseGeometry* m_quad = nullptr;
    BaseGeometry* m_disc = nullptr;
    BaseGeometry* m_outline = nullptr;
    D3D11::Texture* m_blackTexture = nullptr;
    D3D11::Texture* m_whiteTexture = nullptr;
    D3D11::Texture* m_transparentTexture = nullptr;
};

} // namespace Orvane::Fwd
