#pragma once
// The engine node behind the planar environment-map node: a 2D image projected onto the
// layer's pixels through the node's plane. After the deferred G-buffer pass of each frame
// its job builds a mip chain of the image and adds it into the lighting of every layer that
// holds a G-buffer, over the tiles "AnalyseTiles" finds, limited to the objects on
// "Objects". The node's transform, or that of the first active node on "Envmap
// Controller", places the plane: its -1..1 square in x and y covers the image.
//
// Nothing persists between frames: the mip chain is borrowed and given back inside each run
// of the job. The default effect "PlanarEnvmapShader" and the quad are shared by every
// planar node. Missing techniques or parameters are skipped. The node keeps the transform
// node's type id.
//
// Main thread only.

#include "fwd/NodeInput.h"
#include "fwd/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class PlanarEnvmapNode;
class RenderContext;
class RenderManager;

class PlanarEnvmapRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 25000;

    explicit PlanarEnvmapRenderJob(PlanarEnvmapNode* node) : m_node(node) {}

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    PlanarEnvmapNode* m_node; // not owned
};

class PlanarEnvmapNode : public Scenegraph::Node {
public:
    // Images at least this wide and high get a chain of kMipLevels levels, others one.
    static constexpr uint32_t kMipMinimumSize = 256;
    static constexpr uint32_t kMipLevels = 8;

    PlanarEnvmapNode();
    ~PlanarEnvmapNode() override;

    PlanarEnvmapNode(const PlanarEnvmapNode&) = delete;
    PlanarEnvmapNode& operator=(const PlanarEnvmapNode&) = delete;

    // An enabled node with an effect marks the video-processing nodes on "Envmap Image" as
    // needed and, with a pass -5, queues its job after that pass.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // The transform envelopes, then "Brightness".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // "Envmap Image", "Objects", "Envmap Controller", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;

    // The job's work.
    virtual void Apply(RenderContext& context, RenderManager& renderManager);

    void SetImage(D3D11::Texture* image) { m_image = image; }
    D3D11::Texture* GetImage() const { return m_image; }
    BaseShader* GetActiveShader() const { return m_customShader ? m_customShader : m_defaultShader; }
    PlanarEnvmapRenderJob* GetJob() const { return m_job; }

    // The mip levels of the chain for an image of that size.
    static uint32_t MipLevelsFor(uint32_t width, uint32_t height);
    // The render manager's sampler entry of the wrap modes (their lowest two bits count).
    static uint32_t SamplerEntry(int32_t wrapU, int32_t wrapV);

    ImageNodeInput m_imageInput{"Envmap Image", 1000};
    Scenegraph::NodeInput m_objectsInput{"Objects", 1000};
    Scenegraph::NodeInput m_controllerInput{"Envmap Controller", 1000};
    Scenegraph::Envelope m_brightness{"Brightness", 0.0f};

    // Written by the framework node.
    BaseShader* m_customShader = nullptr; // not owned; null: the shared default
    int32_t m_wrapU = 0;
    int32_t m_wrapV = 0;

private:
    D3D11::Texture* m_image = nullptr; // not owned
    BaseShader* m_defaultShader = nullptr;
    BaseGeometry* m_quad = nullptr;
    PlanarEnvmapRenderJob* m_job = nullptr;
    D3D11::GenerateDrawCall* m_argumentGenerator = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_dispatchArgs = nullptr;
};

} // namespace Orvane::Fwd
