#pragma once
// A material node: a node of the layer graph that carries one material, connected to the
// material inputs of the nodes drawn with it. Here the settings it evaluates to; its
// property group and shading code grow from here.

#include "resource/MaterialDescription.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::OrvaneResource {

class MaterialNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kTypeId = Scenegraph::NodeTypePrime("OrvaneResource::MaterialNode");

    MaterialNode();
    ~MaterialNode() override;

    uint64_t GetTypeId() const override;

    // Writes the material as drawn now into a settings record.
    void ToMaterialSettings(MaterialSettings& settings) const;

    MaterialSettings m_settings;
};

} // namespace Orvane::OrvaneResource
