#pragma once
// The engine node behind the "Skybox" node. It turns a panoramic image, an environment map or
// its own child objects into a cube map and draws that cube around the scene as the sky.
//
// Every frame the node registers a render layer of its own, records its children into that
// layer around its origin, records the image fill (a box drawn into the cube from the image)
// and queues a pre-render job. The job renders the six faces one at a time (one cube per eye
// in stereo) from the node's position, optionally blurs the cube through a second one, and
// hands the fresh cube to the visible sky drawcall, which shows it in the colour pass and in
// the deferred G-buffer pass. The cube is read directly by other nodes (environment maps, the
// sky light) through GetCubeMap; it is borrowed from the render-target cache and given back
// at the first sub-sample of every frame, so it changes from frame to frame.
//
// The shared "SkyboxShader" effect serves every skybox node: the first node makes it, the
// last release clears it. Main thread only.

#include "Core/Math/Matrix.h"
#include "fwd/EnvironmentMapNode.h"
#include "fwd/NodeInput.h"
#include "fwd/RenderJob.h"
#include "fwd/RenderLayer.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
}
namespace Orvane::D3D11 {
class RenderTarget;
class TextureArray;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderManager;
class SkyboxNode;

// Renders its node's cube in the pre-render phase.
class SkyboxRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 5000;

    explicit SkyboxRenderJob(SkyboxNode* node) : m_node(node) {}
    ~SkyboxRenderJob() override;

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    SkyboxNode* m_node;
};

class SkyboxNode : public Scenegraph::Node, public EnvmapCubeSource {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::SkyboxNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    // Tags of the node's drawcalls.
    static constexpr int32_t kTagVisibleSky = 0x534B5901;
    static constexpr int32_t kTagImageFill = 0x534B5902;
    // The visible sky sorts after everything else of its pass.
    static constexpr float kSortOffset = 10000.0f;
    // "Blur Amount" above this blurs the cube through a second one.
    static constexpr float kBlurThreshold = 0.001f;
    // Image brightness and image blur at or below this count as off.
    static constexpr float kImageThreshold = 0.00001f;

    // Image source mappings.
    static constexpr int32_t kMappingDualParaboloid = 0;
    static constexpr int32_t kMappingSpherical = 1;
    static constexpr int32_t kMappingEquirectangular = 2;

    // Where an environment-map node connected to "Skybox Image" keeps its cube: answers the
    // node's prefiltered cube when the node is an active environment map, else null. The
    // environment-map family installs it; without one no connection yields a source cube.
    using SourceCubeQuery = D3D11::TextureArray* (*)(Core::BaseNode* node, RenderContext& context);
    static void SetSourceCubeQuery(SourceCubeQuery query);

    SkyboxNode();
    // Gives back every borrowed target and releases the job, the geometries and the shared
    // effect.
    ~SkyboxNode() override;

    uint64_t GetTypeId() const override;
    // The per-frame work (see the file comment); a disabled node does nothing, not even for
    // its children.
    void UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* renderManager) override;
    // Gives back both cubes and the blurred image, and forgets the last source texture.
    bool OnInactive() override;
    // The transform envelopes, then "Brightness", "Dual Paraboloid Brightness", "Size",
    // "Blur Amount", "Dual Paraboloid Blur Amount", "Source Scale X", "Source Scale Y".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // "Skybox Image", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;

    // Ignores an unchanged image; otherwise keeps it and gives back the blurred image so
    // that the blur is redone.
    void SetImage(Core::BaseTexture* image);
    Core::BaseTexture* GetImage() const { return m_image; }

    // The job's work: the faces of the cube (of both cubes in stereo) at sub-sample 0.
    void RenderCubeMap(RenderContext& context, RenderManager& renderManager);
    // Blurs the image setting into the blurred image target (2 x resolution square).
    void BlurImage(RenderContext& context);

    // Whether the node is a source of a cube at the context's time: enabled and active.
    // Environment maps fed by an active skybox generate after it.
    bool IsActiveSource(double globalTime) const;

    // R_k of cube face k (rows: the face's right, up and viewing axes), faces ordered
    // +X, -X, +Y, -Y, +Z, -Z; the identity for other indices.
    static Core::Matrix4 FaceRotation(int32_t face);
    // The faces' projection: 90 degrees, aspect 1, left-handed, near 0.2, far 5000.
    static Core::Matrix4 FaceProjection();

    // Null until the job has rendered it in the current frame.
    D3D11::TextureArray* GetCubeMap() const { return m_cubeMap; }
    D3D11::TextureArray* GetRightCubeMap() const { return m_rightCubeMap; }
    // An environment map fed by the sky copies its cube; the cube is redrawn every frame, so
    // the copy is always redone.
    D3D11::TextureArray* GetEnvmapSourceCube() const override { return m_cubeMap; }
    bool IsEnvmapSourceDynamic() const override { return true; }
    D3D11::RenderTarget* GetBlurredImage() const { return m_blurredImage; }
    RenderLayer& GetRenderLayer() { return m_layer; }
    SkyboxRenderJob* GetJob() const { return m_job; }
    BaseShader* GetDefaultShader() const { return m_defaultShader; }
    Core::BaseTexture* GetSourceTexture() const { return m_lastSourceTexture; }
    ImageNodeInput& GetImageInput() { return m_imageInput; }

    Scenegraph::Envelope& GetBrightnessEnvelope() { return m_brightness; }
    Scenegraph::Envelope& GetImageBrightnessEnvelope() { return m_imageBrightness; }
    Scenegraph::Envelope& GetSizeEnvelope() { return m_size; }
    Scenegraph::Envelope& GetBlurAmountEnvelope() { return m_blurAmount; }
    Scenegraph::Envelope& GetImageBlurAmountEnvelope() { return m_imageBlurAmount; }
    Scenegraph::Envelope& GetSourceScaleXEnvelope() { return m_sourceScaleX; }
    Scenegraph::Envelope& GetSourceScaleYEnvelope() { return m_sourceScaleY; }

    // --- written by the framework node ------------------------------------------------------
    BaseShader* m_customShader = nullptr; // replaces "SkyboxShader" when set; not owned
    int32_t m_imageSourceMapping = kMappingSpherical;
    int32_t m_resolution = 1024;
    int32_t m_dynamic = 1;
    int32_t m_renderSkybox = 1;
    int32_t m_stereoscopic = 0;
    int32_t m_lockToCamera = 0;

private:
    void AcquireSharedObjects();
    void GiveBackCubes();
    void GiveBackBlurredImage();
    // The visible sky drawcall of the colour and G-buffer passes.
    void AddVisibleSky(RenderContext& context, RenderManager& manager, BaseShader& effect);
    // The image fill drawcall, drawn into the cube faces in pass 1.
    void AddImageFill(RenderContext& context, RenderManager& manager, BaseShader& effect,
                      Core::BaseTexture* source);
    // One eye's cube: six faces drawn from the node's position, blurred when asked.
    void RenderEye(RenderContext& context, RenderManager& manager, D3D11::TextureArray*& cube, int32_t eye);
    // Shows or hides the node's visible sky drawcalls (hidden while the cube is drawn, so
    // that the sky never samples the cube it is drawn into).
    void ShowVisibleSky(RenderManager& manager, bool visible);

    ImageNodeInput m_imageInput{"Skybox Image", 1000};
    Scenegraph::Envelope m_brightness{"Brightness", 1.0f};
    Scenegraph::Envelope m_imageBrightness{"Dual Paraboloid Brightness", 1.0f};
    Scenegraph::Envelope m_size{"Size", 500.0f};
    Scenegraph::Envelope m_blurAmount{"Blur Amount", 0.0f};
    Scenegraph::Envelope m_imageBlurAmount{"Dual Paraboloid Blur Amount", 0.0f};
    Scenegraph::Envelope m_sourceScaleX{"Source Scale X", 1.0f};
    Scenegraph::Envelope m_sourceScaleY{"Source Scale Y", 1.0f};

    Core::BaseTexture* m_image = nullptr; // not owned
    D3D11::TextureArray* m_cubeMap = nullptr;
    D3D11::TextureArray* m_rightCubeMap = nullptr;
    D3D11::RenderTarget* m_blurredImage = nullptr;
    RenderLayer m_layer;

    // Last values of the change tests.
    Core::BaseTexture* m_lastSourceTexture = nullptr;
    float m_lastBlurAmount = 0.0f;
    float m_lastImageBlurAmount = 0.0f;
    float m_lastImageBrightness = 1.0f;
    int32_t m_lastImageSourceMapping = kMappingSpherical;
    int32_t m_lastResolution = 1024;

    BaseShader* m_shader = nullptr; // this frame's: the custom shader or the default
    BaseShader* m_defaultShader = nullptr;
    BaseGeometry* m_box = nullptr;
    BaseGeometry* m_quad = nullptr;
    SkyboxRenderJob* m_job = nullptr;
};

} // namespace Orvane::Fwd
