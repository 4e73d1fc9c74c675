#pragma once
// The engine node behind "Screen Projection": it maps the image of the camera connected to
// "Camera Node" into a region of the output given by two corners ("Output X0", "Output Y0",
// "Output X1", "Output Y1", normalised -1..1) and a rotation, with a border and the image
// of "Outside Area Image" around the region, drawn with the built-in effect
// "ScreenProjectionShader" or a custom one. The framework node copies its switches and
// binds the region, border and rotation into the envelopes below.
//
// Its kind has a prime of its own so that the framework node can tell a target of this
// class from any other transform node.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class BaseShader;

class ScreenProjectionNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ScreenProjectionNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    ScreenProjectionNode();
    ~ScreenProjectionNode() override;

    uint64_t GetTypeId() const override;
    // The transform envelopes, then "Border Size", "Output X0", "Output Y0", "Output X1",
    // "Output Y1", "Output Rotation".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // "Camera Node", "Outside Area Image", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;

    Scenegraph::NodeInput& GetCameraNodeInput() { return m_cameraNodeInput; }
    Scenegraph::NodeInput& GetOutsideAreaImageInput() { return m_outsideAreaImageInput; }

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
    Scenegraph::NodeInput m_cameraNodeInput{"Camera Node", 1000};
    Scenegraph::NodeInput m_outsideAreaImageInput{"Outside Area Image", 1000};
};

} // namespace Orvane::Fwd
