#pragma once
// A material node: a node of the layer graph that carries one material property group and
// the shading code of its shading-node children, connected to the material inputs of the
// nodes drawn with it. The renderer's material node derives from it and fills the shading
// code. The settings record below is what the node evaluates to for the nodes that draw
// with it.

#include "resource/MaterialDescription.h"
#include "resource/ObjectMaterialProperties.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <string>

namespace Orvane::OrvaneResource {

class MaterialNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kTypeId = Scenegraph::NodeTypePrime("OrvaneResource::MaterialNode");

    MaterialNode();
    ~MaterialNode() override;

    uint64_t GetTypeId() const override;
    // Evaluates the envelopes at the context's time and updates the shading nodes; answers
    // the node's activity in its time bars.
    bool IsActive(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // The base inputs (the property group lists no node inputs yet).
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The property group's envelopes.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The renderer's material node gathers the shader functions of its shading-node
    // children into the shading code; nothing here.
    virtual void UpdateShadingNodes();

    // Writes the material as drawn now into a settings record.
    void ToMaterialSettings(MaterialSettings& settings) const;

    ObjectMaterialProperties m_properties;
    std::string m_shadingCode;
    MaterialSettings m_settings;
};

} // namespace Orvane::OrvaneResource
