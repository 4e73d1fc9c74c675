#pragma once
// The multi-material node: blends the first two active materials of "Materials" by a
// selection texture (the image node on "Select Texture", else the texture the framework
// set) thresholded at "Select Threshold" with "Blend Sharpness", faded by the distance
// from the "Falloff Node" raised to "Falloff Power". With fewer than two active materials
// it does nothing. Geometry nodes take it on their material inputs like a material.

#include "fwd/MaterialNodeInput.h"
#include "fwd/NodeInput.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
}

namespace Orvane::Fwd {

class RenderContext;

class MultiMaterialSelectNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::MultiMaterialSelectNode");
    static constexpr uint64_t kTypeId = kPrime;

    MultiMaterialSelectNode();
    ~MultiMaterialSelectNode() override;

    uint64_t GetTypeId() const override;
    // "Materials", "Select Texture", "Falloff Node", then the base inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // "Select Threshold", "Blend Sharpness", "Falloff Power".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The first two enabled materials on "Materials" active at the context's time, in
    // connection order; answers how many were found (0, 1 or 2).
    uint32_t GetBlendMaterials(const RenderContext& context, OrvaneResource::MaterialNode* out[2]) const;
    // The image node's texture on "Select Texture", else the framework's selection texture.
    Core::BaseTexture* GetSelectTexture() const;

    MaterialNodeInput m_materialsInput{"Materials", 1000};
    ImageNodeInput m_selectTextureInput{"Select Texture", 1000};
    NodeInput m_falloffInput{"Falloff Node", 1000};
    Scenegraph::Envelope m_selectThreshold{"Select Threshold", 0.5f};
    Scenegraph::Envelope m_blendSharpness{"Blend Sharpness", 10.0f};
    Scenegraph::Envelope m_falloffPower{"Falloff Power", 1.0f};
    // Set by the framework from its image resource.
    Core::BaseTexture* m_selectionTexture = nullptr;
};

} // namespace Orvane::Fwd
