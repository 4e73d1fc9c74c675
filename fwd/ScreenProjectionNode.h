#pragma once
// The engine node behind "Screen Projection": a rectangle in the scene (the unit quad of its
// local XY plane) that acts as a screen. The part of the rendered picture inside the
// rectangle's projected outline is remapped onto a region of the output given by two
// corners ("Output X0", "Output Y0", "Output X1", "Output Y1", normalised -1..1) and a
// rotation, its edge feathered by "Border Size"; the rest of the output is black. The
// rectangle itself is drawn as geometry when "Show Geometry" is on. "Camera Node" limits the
// remapping to the views of the connected cameras. The built-in effect
// "ScreenProjectionShader" draws both, unless the framework node chose a custom one.
//
// Its kind has a prime of its own so that the framework node can tell a target of this
// class from any other transform node.

#include "Core/Math/Matrix.h"
#include "fwd/NodeInput.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class ScreenProjectionRenderJob;

class ScreenProjectionNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ScreenProjectionNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    // The rectangle's projected bounds in normalised device coordinates.
    struct ScreenBounds {
        float m_minX = 0.0f;
        float m_minY = 0.0f;
        float m_maxX = 0.0f;
        float m_maxY = 0.0f;
    };

    ScreenProjectionNode();
    ~ScreenProjectionNode() override;

    uint64_t GetTypeId() const override;
    // The transform envelopes, then "Border Size", "Output X0", "Output X1", "Output Y0",
    // "Output Y1", "Output Rotation".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // "Camera Node", "Outside Area Image", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;

    // Draws the rectangle (when shown) and, for an allowed camera with the output on,
    // queues the shared remapping job after the alpha pass.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;

    Scenegraph::NodeInput& GetCameraNodeInput() { return m_cameraNodeInput; }
    Scenegraph::NodeInput& GetOutsideAreaImageInput() { return m_outsideAreaImageInput; }

    // The custom effect when set, else the shared built-in one (made on first use; null when
    // it cannot be made).
    BaseShader* GetEffect();
    // True when "Camera Node" has no connections or one of them is the context's camera.
    bool PassesCameraTest(const RenderContext& context) const;
    // The projected bounds of the rectangle's four corners under world x view x projection,
    // each clamped to -1..1.
    ScreenBounds ComputeScreenBounds(const RenderContext& context) const;
    // "OUTPUTTRANSFORM" for the current envelope values.
    Core::Matrix4 GetOutputTransform() const;
    // Rotation by `degrees` about the view axis, then the scale and offset that take the
    // unit square onto (x0, y0)-(x1, y1).
    static Core::Matrix4 ComputeOutputTransform(float x0, float x1, float y0, float y1, float degrees);

    // Draws this node's mapping of `source` into the current render target ("ApplyMapping").
    void ApplyMapping(RenderContext& context, D3D11::RenderTarget& source);
    // Draws the rectangle with "RenderGeometry" (the drawcall's callback).
    void DrawGeometry(RenderContext& context);

    ScreenProjectionRenderJob* GetRenderJob() const { return m_renderJob; }

    // The projected bounds of the last submission that passed the camera test with the
    // output on, for the renderer's zoom onto the rectangle.
    ScreenBounds m_screenBounds;

    // --- written by the framework node ------------------------------------------------------
    BaseShader* m_customEffect = nullptr; // not owned; null: "ScreenProjectionShader"
    int32_t m_outputEnabled = 1;
    int32_t m_showGeometry = 1;
    int32_t m_rescaleCameraProjection = 1;
    Scenegraph::Envelope m_borderSize{"Border Size", 0.05f};
    Scenegraph::Envelope m_outputX0{"Output X0", -1.0f};
    Scenegraph::Envelope m_outputY0{"Output Y0", -1.0f};
    Scenegraph::Envelope m_outputX1{"Output X1", 1.0f};
    Scenegraph::Envelope m_outputY1{"Output Y1", 1.0f};
    Scenegraph::Envelope m_outputRotation{"Output Rotation", 0.0f};

private:
    // The shared quad, made on first use while a render device exists.
    BaseGeometry* GetQuad();

    Scenegraph::NodeInput m_cameraNodeInput{"Camera Node", 1000};
    ImageNodeInput m_outsideAreaImageInput{"Outside Area Image", 1000};
    ScreenProjectionRenderJob* m_renderJob = nullptr; // shared
    BaseShader* m_builtInEffect = nullptr;            // shared "ScreenProjectionShader"
    BaseGeometry* m_quad = nullptr;                   // shared
    uint8_t m_builtInEffectTried = 0;
};

} // namespace Orvane::Fwd
