#pragma once
// The engine node behind the environment-map nodes: a prefiltered cube environment map,
// tested every frame and rebuilt when its sources change, applied after the deferred
// G-buffer pass to the pixels of the objects on "Objects".
//
// The cube holds six faces with a full mip chain; every mip below the top is a blurred copy
// of a larger one, so that each mip stands for one roughness level. The top mip is filled,
// in order of preference, from the cube of a connected cube source (a skybox or another
// environment map), from a 2D image in one of three panoramic mappings, or with the render
// layer's clear colour. Generation runs as a pre-render job (priority 99, or 7000 when a
// cube source feeds it so that the source's own job runs first); application runs after
// pass -5 over the layer tiles that "AnalyseTiles" finds, through indirect dispatch.
//
// The cube is borrowed from the render-target cache and kept between frames; it goes back
// on every rebuild, on a change of image or mapping, when the node becomes inactive and on
// destruction. Every other GPU resource goes back within the job that borrowed it. The
// default effect "EnvmapShader", the full-screen triangle and the argument generator are
// shared by every environment-map node. Missing techniques or parameters are skipped.
//
// Main thread only.

#include "Core/Math/Matrix.h"
#include "fwd/EnvmapEntry.h"
#include "fwd/NodeInput.h"
#include "fwd/ObjectNodeInput.h"
#include "fwd/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class Texture;
class TextureArray;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class EnvironmentMapNode;
class RenderContext;
class RenderLayer;
class RenderManager;

// A node whose cube map other nodes read directly (a skybox's current cube). The
// environment map takes such a cube as its source; a dynamic source counts as changed in
// every frame.
class EnvmapCubeSource {
public:
    virtual ~EnvmapCubeSource() = default;
    virtual D3D11::TextureArray* GetEnvmapSourceCube() const = 0;
    virtual bool IsEnvmapSourceDynamic() const = 0;
};

// Rebuilds the node's cube when its sources changed.
class EnvmapGenerateJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 99;
    // After the skybox job (5000) and the generate job of a source environment map.
    static constexpr int32_t kCubeSourcePriority = 7000;

    explicit EnvmapGenerateJob(EnvironmentMapNode* node) : m_node(node) {}

    int32_t GetPriority() const override { return m_priority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    EnvironmentMapNode* m_node; // not owned
    int32_t m_priority = kPriority;
};

// Applies the node's cube to the frame's layers after the G-buffer pass.
class EnvmapRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 25000;

    explicit EnvmapRenderJob(EnvironmentMapNode* node) : m_node(node) {}

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    EnvironmentMapNode* m_node; // not owned
};

class EnvironmentMapNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::EnvironmentMapNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    enum ImageSourceMapping : int32_t { kDualParaboloid = 0, kSpherical = 1, kEquirectangular = 2 };
    enum ApplyMode : int32_t { kReflection = 0, kRefraction = 1, kDirectMapping = 2 };

    static constexpr uint32_t kMinBlurSamples = 8;
    static constexpr uint32_t kMaxBlurSamples = 1024;
    // The coarsest mip the blur reads: finer mips stand for rough surfaces well enough.
    static constexpr uint32_t kMaxBlurSourceMip = 6;

    EnvironmentMapNode();
    ~EnvironmentMapNode() override;

    EnvironmentMapNode(const EnvironmentMapNode&) = delete;
    EnvironmentMapNode& operator=(const EnvironmentMapNode&) = delete;

    // --- node interface ---------------------------------------------------------------
    uint64_t GetTypeId() const override;
    // The scene's pre-pass for top-level nodes: an enabled node sets the generate job's
    // priority and queues it for the pre-render phase.
    bool IsActive(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Publishes the node's entry, then queues the generate job and, with a pass -5, the
    // render job after it.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Gives the cube back and forgets the last Max Input Brightness.
    bool OnInactive() override;
    // The transform envelopes, then "Brightness", "Specular Amount", "Diffuse Amount",
    // "Sample Quality", "Max Input Brightness".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // "Objects", "Envmap Controller", "Envmap Image", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;

    // --- settings -----------------------------------------------------------------------
    // Both give the cube back when the value changes, so that the next generation rebuilds.
    void SetImage(D3D11::Texture* image);
    void SetImageSourceMapping(int32_t mapping);
    D3D11::Texture* GetImage() const { return m_image; }
    int32_t GetImageSourceMapping() const { return m_imageSourceMapping; }
    // The texture of the first active image node on "Envmap Image", else the image.
    D3D11::Texture* GetOutputTexture() const;

    // --- the jobs' work -------------------------------------------------------------------
    // Rebuilds the cube when a source, the sample count, the resolution, the input clamp or
    // the background colour changed, or when the last build came from a changed source.
    void Generate(RenderContext& context);
    // Fills the top mip from `source` (else the image, else a cube source, else the
    // background colour) and prefilters the mips below.
    void BuildCubeMap(RenderContext& context, uint32_t samples, D3D11::Texture* source);
    void PrefilterMips(RenderContext& context, uint32_t samples, D3D11::TextureArray* cube);
    // Adds the cube into every layer of the frame that holds a G-buffer.
    void Apply(RenderContext& context, RenderManager& renderManager);

    // --- helpers --------------------------------------------------------------------------
    // clamp(quality x 256, 8, 1024), truncated.
    static uint32_t BlurSampleCount(float sampleQuality);
    // max(4, integer part of the square root of n).
    static uint32_t BlurSampleCountSqrt(uint32_t samples);
    // floor(log2(resolution)) + 1; 1 for a resolution below 2.
    static uint32_t MipCount(uint32_t resolution);
    // The layer's clear colour (R, G, B raised to 2.2 under linear colours); 0 without one.
    static void GetBackgroundColour(const RenderContext& context, float colour[4]);
    // All ones without "Objects" connections; otherwise bit (index mod 32) of every
    // drawcall of the frame, with an index up to 255, recorded by a connected node.
    static uint32_t ComputeObjectMask(const Core::NodeInput& objects, const RenderManager& renderManager);
    // The generate-job priority for the cube sources on "Envmap Image" at the time.
    int32_t ComputeGeneratePriority(double time) const;

    D3D11::TextureArray* GetCube() const { return m_cube; }
    // The skybox's view of a node connected to its image: the cube of an active environment
    // map, else null. Every environment map made installs it into the skybox.
    static D3D11::TextureArray* CubeForSkybox(Core::BaseNode* node, RenderContext& context);
    EnvmapGenerateJob* GetGenerateJob() const { return m_generateJob; }
    EnvmapRenderJob* GetRenderJob() const { return m_renderJob; }
    const EnvmapEntry& GetEntry() const { return m_entry; }
    BaseShader* GetActiveShader() const { return m_customShader ? m_customShader : m_defaultShader; }
    // How many times the cube was built (tests follow the rebuild rule with it).
    uint32_t GetBuildCount() const { return m_buildCount; }

    // --- data -------------------------------------------------------------------------------
    ObjectNodeInput m_objectsInput{"Objects", 1000};
    Scenegraph::NodeInput m_controllerInput{"Envmap Controller", 1000};
    ImageNodeInput m_imageInput{"Envmap Image", 1000};

    Scenegraph::Envelope m_brightness{"Brightness", 0.0f};
    Scenegraph::Envelope m_specularAmount{"Specular Amount", 1.0f};
    Scenegraph::Envelope m_diffuseAmount{"Diffuse Amount", 1.0f};
    Scenegraph::Envelope m_sampleQuality{"Sample Quality", 1.0f};
    Scenegraph::Envelope m_maxInputBrightness{"Max Input Brightness", 1000000.0f};

    // Written by the framework node.
    BaseShader* m_customShader = nullptr; // not owned; null: the shared default
    int32_t m_applyMode = kReflection;
    int32_t m_resolution = 512;
    float m_refractiveSurfaceThickness = 1.0f;

private:
    void ReleaseCube();
    // The cube of the last active cube source on "Envmap Image", or null.
    D3D11::TextureArray* FindSourceCube(double time) const;
    // Whether the connected node counts as a changed source this frame.
    bool HasSourceChanged(Core::BaseNode* node) const;
    // Connected, enabled and active at the context time.
    static bool IsConnectionActive(const Core::BaseNode* node, double time);
    void ApplyToLayer(RenderContext& context, RenderManager& renderManager, RenderLayer& layer, BaseShader& shader,
                      uint32_t objectMask);

    D3D11::Texture* m_image = nullptr; // not owned
    int32_t m_imageSourceMapping = kDualParaboloid;
    D3D11::TextureArray* m_cube = nullptr;

    // The last build.
    uint32_t m_lastSamples = 0;
    int32_t m_lastResolution = 0;
    D3D11::Texture* m_lastSourceTexture = nullptr;
    D3D11::TextureArray* m_lastSourceCube = nullptr;
    float m_lastBackground[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_lastMaxInputBrightness = 0.0f;
    uint8_t m_lastBuildFromChange = 0;
    uint32_t m_buildCount = 0;

    EnvmapEntry m_entry;
    BaseShader* m_defaultShader = nullptr;
    BaseGeometry* m_triangle = nullptr;
    D3D11::GenerateDrawCall* m_argumentGenerator = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_dispatchArgs = nullptr;
    EnvmapGenerateJob* m_generateJob = nullptr;
    EnvmapRenderJob* m_renderJob = nullptr;
};

} // namespace Orvane::Fwd
