#pragma once
// The stereo camera: a perspective camera that renders a left and a right eye side by side
// in one pass, each eye shifted sideways by half the interocular distance and toed in
// towards the convergence point, and then turns the side-by-side picture into the chosen
// output: side by side, one eye, a red/cyan anaglyph or a checkerboard interleave.

#include "fwd/CameraNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;

class StereoCameraNode : public CameraNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::StereoCameraNode");
    static constexpr uint64_t kTypeId = Scenegraph::BaseCameraNode::kTypeId * kPrime;

    // Output modes.
    static constexpr int32_t kSideBySide = 0;
    static constexpr int32_t kLeftEye = 1;
    static constexpr int32_t kRightEye = 2;
    static constexpr int32_t kAnaglyph = 3;
    static constexpr int32_t kCheckerboard = 4;

    StereoCameraNode();
    ~StereoCameraNode() override;

    uint64_t GetTypeId() const override;
    // The camera's envelopes, then "Interoccular Distance" and "Convergence Distance".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // Fills the context's multi-view set with the two eyes, side by side.
    void PrepareViews(Scenegraph::RenderContext& context) override;
    // Turns the resolved side-by-side layer picture into the output picture.
    void ComposeViews(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager* renderManager) override;

    // The toe-in angle (radians) of each eye for the current envelope values: atan(s / C)
    // with s half the interocular distance and C the convergence distance.
    float GetToeInAngle() const;
    // The eye's offset from the camera view: the translation by -q (left, eye 0) or +q
    // (right) in view space, q being the world vector (s, 0, 0) carried into view space,
    // then the rotation about Y by +t (left) or -t (right).
    Core::Matrix4 GetEyeTransform(uint32_t eye) const;

    // The effect chosen by the framework node (a shader resource's), else null for the
    // built-in one; not owned.
    void SetEffect(BaseShader* effect) { m_effect = effect; }

    Core::Matrix4 m_matrices[2];
    Scenegraph::Envelope m_interocularDistance{"Interoccular Distance", 0.1f};
    Scenegraph::Envelope m_convergenceDistance{"Convergence Distance", 10.0f};
    int32_t m_outputMode = kSideBySide;

private:
    // Takes the shared quad and built-in effect on first use.
    void AcquireSharedObjects();

    BaseGeometry* m_quad = nullptr;
    BaseShader* m_effect = nullptr;
    BaseShader* m_builtInEffect = nullptr;
};

} // namespace Orvane::Fwd
