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
class BaseNode;
} // namespace Orvane::Core

namespace Orvane::OrvaneResource {
class MaterialDescription;
class ObjectMaterialProperties;
} // namespace Orvane::OrvaneResource

namespace Orvane::Fwd {

class EffectRenderElement;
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
    // With two blend materials: the context's draw state takes the selection texture,
    // "Select Threshold", "Blend Sharpness", the falloff (the inverse world of the
    // "Falloff Node", mode 1, and "Falloff Power"; identity and mode 0 without one) and the
    // second-material switch, and the second material's settings go to the context's
    // second material. True when a blend was set up; nothing changes otherwise.
    bool SetupMaterialBlend(RenderContext& context) const;
    // The first blend material, or null when none is active.
    OrvaneResource::MaterialNode* GetFirstActiveMaterial(const RenderContext& context) const;

    MaterialNodeInput m_materialsInput{"Materials", 1000};
    ImageNodeInput m_selectTextureInput{"Select Texture", 1000};
    NodeInput m_falloffInput{"Falloff Node", 1000};
    Scenegraph::Envelope m_selectThreshold{"Select Threshold", 0.5f};
    Scenegraph::Envelope m_blendSharpness{"Blend Sharpness", 10.0f};
    Scenegraph::Envelope m_falloffPower{"Falloff Power", 1.0f};
    // Set by the framework from its image resource.
    Core::BaseTexture* m_selectionTexture = nullptr;
};

// The material a geometry node draws with from its "Material" input: an enabled
// multi-material node there sets up its blend (SetupMaterialBlend) and gives its first
// active material; otherwise the input's resolved material node. Null when neither gives
// one.
OrvaneResource::MaterialNode* ResolveGeometryMaterial(const MaterialNodeInput& input, RenderContext& context);

// The material step of such a node: the group of the material ResolveGeometryMaterial
// gives, else the node's own group, has its texture inputs resolved and becomes the
// context's material. Answers that material node, null when the own group was used.
OrvaneResource::MaterialNode* ApplyGeometryMaterial(const MaterialNodeInput& input,
                                                    OrvaneResource::ObjectMaterialProperties& own,
                                                    RenderContext& context);

// The fields each material drawcall of such a node takes from the material: "Alpha Sort
// Bias" as the sort offset, transparent when "Alpha Mode" is 2, "Casts Shadows" and "Lit";
// and the node as its owner.
void SetMaterialDrawcallFields(EffectRenderElement& drawcall, const OrvaneResource::MaterialDescription& material,
                               Core::BaseNode* owner);

} // namespace Orvane::Fwd
