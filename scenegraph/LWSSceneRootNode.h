#pragma once
// The root of an imported scene's node tree. It carries the scene's time line: the
// "LWS Time Controlller" envelope maps the root's local time to the scene time, which the
// nodes below it that name the root as their time source see as their own time. The
// "Visible" envelope shows or hides the scene.
//
// The time line starts as two linear keys, (0, 0) and (100, 100); the owner reshapes it.
//
// The root also offers one input per material name of the scene: every material of the
// imported objects that bears the name is listed under it, and a material node connected
// to that input stands for each of them (GetMaterialSource).

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
class Material;
}

namespace Orvane::Scenegraph {

class LWSSceneRootNode : public Node {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::LWSSceneRootNode");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;

    // Sets the time-provider flag and builds the two keys of the time line.
    LWSSceneRootNode();
    ~LWSSceneRootNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // The named material inputs, then the transform node's inputs.
    uint32_t GetInputs(InputList& out) override;
    // The transform node's envelopes, then "Visible" and "LWS Time Controlller".
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // Publishes the time line's value (evaluated at the root's local time, modifiers
    // applied) as the time of the nodes that take their time from a time source.
    void PassTimeToChildren(RenderContext& context, double savedTime, double savedSecondTime) override;

    Envelope& GetVisibleEnvelope() { return m_visible; }
    Envelope& GetTimeControllerEnvelope() { return m_timeController; }

    // The time-provider flag: the nodes below take their local time from this node's
    // time line.
    void SetTimeProvider(bool provider) { m_passTimeToChildren = provider ? 1u : 0u; }
    bool IsTimeProvider() const { return m_passTimeToChildren != 0; }

    // --- named material inputs -------------------------------------------------------------
    // A material name, the input of that name and the materials (of the imported objects'
    // copies; not owned) that bear it.
    struct MaterialInput {
        explicit MaterialInput(const std::string& name);
        std::string m_name;
        NodeInput m_input;
        std::vector<OrvaneResource::Material*> m_materials;
    };

    void ClearMaterialInputs() { m_materialInputs.clear(); }
    // Lists the material under the entry of that exact name, made (with its input) when
    // the name is new. A null material is ignored; one listed twice is kept once.
    void AddMaterialInput(const std::string& name, OrvaneResource::Material* material);
    // Orders the entries by name, case-insensitively (equal names keep their order).
    void SortMaterialInputs();
    uint32_t GetNumMaterialInputs() const { return static_cast<uint32_t>(m_materialInputs.size()); }
    MaterialInput* GetMaterialInput(uint32_t index) const
    {
        return index < m_materialInputs.size() ? m_materialInputs[index].get() : nullptr;
    }
    MaterialInput* FindMaterialInput(const std::string& name) const;
    // The first node connected to the input of the entry that lists the material: the node
    // that drives that material; null when none is connected or the material is not listed.
    Core::BaseNode* GetMaterialSource(const OrvaneResource::Material* material) const;

private:
    // Entries are held by pointer: each input keeps the address of its entry's name.
    std::vector<std::unique_ptr<MaterialInput>> m_materialInputs;
    Envelope m_visible{"Visible", 1.0f};
    Envelope m_timeController{"LWS Time Controlller", 0.0f};
};

} // namespace Orvane::Scenegraph
