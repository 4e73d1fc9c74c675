#pragma once
// The engine node of the "Image File Loader": a still image file at the root of a
// video-processing chain. It loads the file named by its file name (or by the current item
// of a connected RSS feed) into a texture, reloads it when the name changes or when
// "Force Reload" rises through 0.5, and each frame queues its processing job, which runs the
// chain with the image as its source.
//
// A file that cannot be loaded leaves the node without texture and is tried again at every
// update until it loads or the name changes.

#include "fwd/RenderJob.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <string>

namespace Orvane::D3D11 {
class RenderTarget;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class ImageFileLoaderNode;
class RenderContext;
class RenderManager;

// Runs the loader's chain before the frame's passes (priority 1).
class ImageFileProcessingJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 1;

    explicit ImageFileProcessingJob(ImageFileLoaderNode* node) : m_node(node) {}

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    ImageFileLoaderNode* m_node; // not owned
};

class ImageFileLoaderNode : public VideoProcessingBaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ImageFileLoaderNode");
    static constexpr uint64_t kTypeId = VideoProcessingBaseNode::kTypeId * kPrime;

    ImageFileLoaderNode();
    ~ImageFileLoaderNode() override;

    ImageFileLoaderNode(const ImageFileLoaderNode&) = delete;
    ImageFileLoaderNode& operator=(const ImageFileLoaderNode&) = delete;

    uint64_t GetTypeId() const override;
    // UpdateImage when enabled; the base's Submit is not run.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // The base's IsActive, then UpdateImage when enabled.
    bool IsActive(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // "Filename Source Node", then the base's ("Effect Mask", "Alpha Image", ...).
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The base's ("Image Width", "Image Height"), then "Force Reload".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // A copy of the texture in a target borrowed from the cache: RGBA16F for 16-bit float
    // RGBA images, RG16F for 16-bit float two-channel ones, RGBA8 for everything else.
    void ProcessImage(RenderContext& context, D3D11::RenderTarget** colourOut, D3D11::RenderTarget* source) override;

    // The job's work: the chain from this node, its results given back.
    void ProcessChain(RenderContext& context);
    // Loads the file when the name changed, there is no texture or "Force Reload" rose;
    // queues the processing job while there is a texture.
    void UpdateImage(RenderContext& context, RenderManager& renderManager);

    // The name to load now: the connected RSS feed's current item or selected item, else
    // the file name.
    std::string GetRequestedName() const;

    D3D11::Texture* GetTexture() const { return m_texture; }
    D3D11::Texture* GetPreviousTexture() const { return m_previousTexture; }
    const std::string& GetLoadedName() const { return m_loadedName; }
    const std::string& GetPreviousName() const { return m_previousName; }
    Scenegraph::NodeInput& GetFilenameSourceInput() { return m_filenameSource; }
    Scenegraph::Envelope& GetForceReloadEnvelope() { return m_forceReload; }
    ImageFileProcessingJob* GetJob() const { return m_job; }
    // Loads made so far (a failed attempt counts).
    uint32_t GetLoadCount() const { return m_loadCount; }

    // Written by the framework node.
    std::string m_fileName;

private:
    // A new texture of the file, or null when the name is empty, the file is missing or it
    // does not load. The file is read from the file system, never from the mounted project
    // archive, which is in place again afterwards.
    static D3D11::Texture* LoadTexture(const std::string& name);

    Scenegraph::NodeInput m_filenameSource{"Filename Source Node", 1};
    std::string m_loadedName;
    std::string m_previousName;
    D3D11::Texture* m_texture = nullptr;
    D3D11::Texture* m_previousTexture = nullptr;
    Scenegraph::Envelope m_forceReload{"Force Reload", 0.0f};
    float m_lastForce = 0.0f;
    ImageFileProcessingJob* m_job = nullptr;
    uint32_t m_loadCount = 0;
};

} // namespace Orvane::Fwd
