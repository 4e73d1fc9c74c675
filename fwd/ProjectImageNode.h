#pragma once
// The engine node behind the "Project Image" node: a transform node whose box (its world
// matrix applied to -1..1) projects an image onto the scene's surfaces. It works with
// deferred rendering only: after the G-buffer pass (-5) its job draws a full-screen pass
// over the first used layer's composition target that reads the layer's depth (or world
// positions), keeps the surface points inside the box and blends the image over them.
//
// The shared effect "ProjectImageShader" and the shared quad serve every project-image node:
// the first node makes them, the last release clears them. Every missing piece (effect,
// image, used layer, technique, composition target) ends the projection silently for that
// frame. Main thread only.

#include "fwd/NodeInput.h"
#include "fwd/RenderJob.h"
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

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class ObjectLoaderHandler;
class ProjectImageNode;
class RenderContext;
class RenderManager;

// Runs the node's projection; queued after pass -5.
class ProjectImageRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 45000;

    explicit ProjectImageRenderJob(ProjectImageNode& node);
    ~ProjectImageRenderJob() override;

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

private:
    ProjectImageNode& m_node;
};

class ProjectImageNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ProjectImageNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    // Blend modes above this use it.
    static constexpr int32_t kMaxBlendMode = 11;

    ProjectImageNode();
    // Releases the shared quad and effect (clearing each when last), the job, the default
    // texture and the loader handler.
    ~ProjectImageNode() override;

    uint64_t GetTypeId() const override;
    // With the node enabled and pass -5 in the frame, queues the job after that pass.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // The transform envelopes, then "Alpha", "UV Offset X", "UV Offset Y", "UV Scale X",
    // "UV Scale Y".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // "Video Node", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;

    // The job's work (see the header comment).
    void RunProjection(RenderContext& context, RenderManager& renderManager);

    // The image of this frame: the last "Video Node" connection that yields a texture, else
    // the own image; null when neither.
    Core::BaseTexture* FindImage(RenderContext& context) const;

    ImageNodeInput& GetVideoNodeInput() { return m_videoNodeInput; }
    ProjectImageRenderJob* GetJob() const { return m_job; }
    BaseShader* GetCurrentShader() const { return m_shader; }
    // The framework node's custom effect; null goes back to the shared effect at the next
    // submit. Not owned.
    void SetCustomShader(BaseShader* shader) { m_shader = shader; }
    BaseShader* GetDefaultShader() const { return m_defaultShader; }
    D3D11::Texture* GetDefaultTexture() const { return m_defaultTexture; }

    // --- written by the framework node ------------------------------------------------------
    Core::BaseTexture* m_image = nullptr; // "Image"; not owned
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_flipImage = 1;
    int32_t m_blendMode = 0;
    int32_t m_wrapModeU = 0;
    int32_t m_wrapModeV = 0;
    int32_t m_uvCropEnabled = 0;

private:
    // The shared effect and quad, once a render device exists.
    void AcquireSharedObjects();

    ImageNodeInput m_videoNodeInput{"Video Node", 1000};
    BaseShader* m_shader = nullptr;
    BaseShader* m_defaultShader = nullptr;
    D3D11::Texture* m_defaultTexture = nullptr;
    Scenegraph::Envelope m_alpha{"Alpha", 1.0f};
    Scenegraph::Envelope m_uvOffsetX{"UV Offset X", 0.0f};
    Scenegraph::Envelope m_uvOffsetY{"UV Offset Y", 0.0f};
    Scenegraph::Envelope m_uvScaleX{"UV Scale X", 1.0f};
    Scenegraph::Envelope m_uvScaleY{"UV Scale Y", 1.0f};
    ProjectImageRenderJob* m_job = nullptr;
    BaseGeometry* m_quad = nullptr;
    ObjectLoaderHandler* m_loaderHandler = nullptr;
};

} // namespace Orvane::Fwd
