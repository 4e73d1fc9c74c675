#pragma once
// The engine base of the video-processing nodes: video sources and the processing steps that
// follow them. Processing nodes form chains in the scene graph: a source is the root of a
// chain and each processing node is a child of the node whose image it processes. Once per
// frame the source's processing job runs ProcessFrame on the source; the base then runs the
// node's own operation, writes the "Alpha Image" input into the alpha channel, applies the
// post effects and generators hanging below the node (optionally limited by "Effect Mask"),
// keeps a copy for consumers once one asked for it, and hands the result to each processing
// child in turn. Every intermediate image is borrowed from the render-target cache and given
// back as soon as it is no longer the chain's result.

#include "fwd/NodeInput.h"
#include "fwd/RenderJob.h"
#include "fwd/VisionProcessingUtils.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace Orvane::D3D11 {
class GenerateMipMaps;
class RenderTarget;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class EditorObjectRenderer;
class RenderContext;
class VideoProcessingBaseNode;

// Draws a video-processing node's viewport preview after pass 1.
class VideoProcessingPreviewInViewportJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 200000;

    explicit VideoProcessingPreviewInViewportJob(VideoProcessingBaseNode* node)
        : m_node(node)
    {
    }

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    VideoProcessingBaseNode* m_node; // not owned
};

class VideoProcessingBaseNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::VideoProcessingBaseNode");
    static constexpr uint64_t kTypeId = kPrime; // the base node answers 1

    // Preview modes set by the framework node.
    enum PreviewMode : int32_t { kPreviewOff = 0, kPreviewBlend = 1, kPreviewRGB = 2, kPreviewAlpha = 3 };

    // Capacity of the lists taken from GetSourceNodes and GetEnvelopes here.
    static constexpr uint32_t kMaxListedNodes = 1024;

    VideoProcessingBaseNode();
    ~VideoProcessingBaseNode() override;

    // --- overrides of the scene-graph node -----------------------------------------------
    uint64_t GetTypeId() const override;
    // Sets the settings-changed flag, resets the transforms, then orders the children by
    // their sources.
    void ResetTransforms(Scenegraph::BaseNode* parent) override;
    // For an enabled node: queues the preview and marks the input sources used.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Gives back the outputs of an inactive node; an enabled node queues its preview and
    // marks its input sources used.
    bool IsActive(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Gives back the output copy, the depth copy and the mip-mapped output.
    bool OnInactive() override;
    // The first video-processing node of "Effect Mask" and of "Alpha Image", then the
    // sources of every child.
    uint32_t GetSourceNodes(Scenegraph::NodeList& out) override;
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    bool HasPreview() override;

    // --- the node's own slots ------------------------------------------------------------
    // Draws the viewport preview of the output by the preview mode.
    virtual void DrawPreview(RenderContext& context);
    // Processes one frame: `source`/`sourceDepth` come from the parent (null for a source
    // node); the chain's result goes to `*result`/`*depthResult` when they are still empty.
    // The caller gives back what it finds in the slots other than its own source targets.
    virtual void ProcessFrame(RenderContext& context, D3D11::RenderTarget** result, D3D11::RenderTarget** depthResult,
                              D3D11::RenderTarget* source, D3D11::RenderTarget* sourceDepth);
    // The node's own operation with depth; here ProcessImage on the colour.
    virtual void ProcessWithDepth(RenderContext& context, D3D11::RenderTarget** colourOut,
                                  D3D11::RenderTarget** depthOut, D3D11::RenderTarget* source,
                                  D3D11::RenderTarget* sourceDepth);
    // The node's own operation: writes into the slot a target borrowed from the cache, the
    // source itself, or nothing. The base gives back what nobody takes further.
    virtual void ProcessImage(RenderContext& context, D3D11::RenderTarget** colourOut, D3D11::RenderTarget* source);
    // True when a video-export post effect below the chain captures.
    virtual bool HasActiveExport();
    // True when an envelope of the node, of a post effect below it or of a processing node
    // it takes images from is animated (keys, a DMX channel or a driver).
    virtual bool IsAnimated();
    // True when the node's settings, its enabled state or anything it takes images from
    // changed since the last ClearChangeFlags; guarded by the visit flags.
    virtual bool HasChanged();
    // The mip-mapped output if made, else the output copy's texture, else null.
    virtual D3D11::Texture* GetOutputTexture() const;
    virtual int32_t GetSourceKind() { return 0; }
    virtual float GetDepthScale() { return 0.0f; }
    virtual float GetDepthRange() { return 1.0f; }
    virtual uint32_t GetDepthWidth() { return 0; }
    virtual uint32_t GetDepthHeight() { return 0; }
    // Horizontal and vertical field of view in degrees.
    virtual std::pair<int32_t, int32_t> GetFieldOfView() { return {0, 0}; }
    // Gives back the outputs of this node and of every processing node below it.
    virtual void ReleaseChainTargets();

    // --- chain ----------------------------------------------------------------------------
    // Hands `child` the working images; the first result reaches `*result`/`*depthResult`.
    void ProcessChild(Scenegraph::BaseNode* child, RenderContext& context, D3D11::RenderTarget* colour,
                      D3D11::RenderTarget* depth, D3D11::RenderTarget** result, D3D11::RenderTarget** depthResult);
    void SetChainSource(VideoProcessingBaseNode* node);
    void SetChainActive(bool active);
    VideoProcessingBaseNode* GetChainSource() const { return m_chainSource; }
    bool IsChainActive() const { return m_chainActive; }
    // True when the output is requested here or by an enabled processing node or video
    // export below.
    bool IsOutputNeeded();
    // Makes the mip-mapped copy of the output copy that materials sample; false without an
    // output copy or when it could not be made.
    virtual bool CreateMipMappedOutput();
    void ClearVisitFlags();
    void ClearChangeFlags();
    // Moves a child in front of the sibling that takes images from it.
    void OrderChildrenBySources();

    uint32_t GetOutputWidth() const { return m_outputWidth; }
    uint32_t GetOutputHeight() const { return m_outputHeight; }
    D3D11::RenderTarget* GetOutputCopy() const { return m_outputCopy; }
    D3D11::Texture* GetMipMappedOutput() const { return m_mipMappedOutput; }
    VideoProcessingPreviewInViewportJob* GetPreviewJob() const { return m_previewJob; }
    VisionProcessingUtils& GetVisionUtils() { return m_visionUtils; }

    // Levels of the mip-mapped output of a width x height image.
    static uint32_t MipLevelCount(uint32_t width, uint32_t height);

    // --- data -------------------------------------------------------------------------------
    ImageNodeInput m_effectMask;
    ImageNodeInput m_alphaImage;
    Scenegraph::Envelope m_imageWidth;
    Scenegraph::Envelope m_imageHeight;

    // Copies of the last colour and depth outputs, kept while the output is requested; the
    // depth copy is read by inputs that take depth with its placement.
    D3D11::RenderTarget* m_outputCopy = nullptr;
    D3D11::RenderTarget* m_depthCopy = nullptr;
    D3D11::Texture* m_mipMappedOutput = nullptr;

    // Set by consumers (image inputs, previews, materials, video exports) and never
    // cleared: from then on the node keeps its output each frame.
    uint8_t m_outputRequested = 0;
    // Set by the framework node on every synchronisation and by ResetTransforms; cleared by
    // ClearChangeFlags.
    uint8_t m_settingsChanged = 0;
    uint8_t m_enabledAtLastClear = 1;
    // Set by the framework node: 0 writes the alpha image before the child effects,
    // otherwise after them ("Apply PostFX Before Alpha Image Input (Legacy)").
    int32_t m_alphaAfterEffects = 0;
    int32_t m_previewMode = kPreviewOff;
    // The editor's node thumbnail needs the output.
    uint8_t m_thumbnailFlag = 0;

protected:
    // True when the node is enabled and inside its time range at the context's time.
    bool IsRunningAt(double time) const;
    // Queues the preview after pass 1 and marks the input sources used.
    void SubmitPreviewAndSources(RenderContext& context, RenderManager& renderManager);
    // Gives back the output copy, the depth copy and the mip-mapped output.
    void ReleaseOutputs();

    VisionProcessingUtils m_visionUtils;
    VideoProcessingBaseNode* m_chainSource = nullptr;
    VideoProcessingPreviewInViewportJob* m_previewJob = nullptr;
    std::unique_ptr<EditorObjectRenderer> m_previewRenderer;
    uint8_t m_chainActive = 0;
    uint8_t m_visitGuard = 0;
    uint8_t m_animatedGuard = 0;
    // Whether the node holds a reference on the shared mip-map generator.
    uint8_t m_holdsMipMapGenerator = 0;
    uint32_t m_outputWidth = 0;
    uint32_t m_outputHeight = 0;
};

} // namespace Orvane::Fwd
