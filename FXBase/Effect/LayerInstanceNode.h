#pragma once
// Shows the nodes of another layer inside this node's layer. Its sub-nodes are one
// instance of every chosen node of the instanced layer, nested like their sources, so the
// mirrored nodes render and animate here with their source's class and properties while
// having their own place, time and links. It mirrors the whole layer or one top-level
// group of it, can leave out root nodes, cameras, lights and global material lists, and
// follows the instanced layer's changes through layer-change events.
//
// Owns no engine node. Main thread only.

#include "FXBase/Effect/Effect.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class Factory;
class Layer;
class PropertyOptionList;

class LayerInstanceNode : public Effect {
public:
    static constexpr const char* kClassId = "C2B618C6-F0A9-45b8-A639-8AE4ABF093E3";
    static constexpr const char* kGlobalMaterialListClassId = "02AF7B89-95E3-4f09-96A1-480D3A6F689F";
    // Engine type-id primes of the classes the mirror tests.
    static constexpr uint64_t kCameraPrime = 5;
    static constexpr uint64_t kLightPrime = 29;
    static constexpr uint64_t kRootPrimeA = 251;
    static constexpr uint64_t kRootPrimeB = 317;

    LayerInstanceNode();

    static bool RegisterClass(Factory& factory);
    static Effect* Construct();

    // --- node operations ---------------------------------------------------------------
    bool Initialise() override;
    void OnEvent(Event* event) override;
    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }
    uint32_t GetSecondColour() const override { return 0x505050; }
    int32_t GetGraphFrameAlpha() const override;
    void GetGraphBounds(GraphRect& out) override;
    bool GetPropertyInfo(PropertyInfoRequest& request) override;
    void OnPropertyChanged(Property* property) override;

    // --- mirroring ---------------------------------------------------------------------------
    void RebuildInstances();
    void MirrorLayer(Layer* layer, Node* onlyNode);
    void MirrorNode(Node* source, Node* parent, int32_t offsetX, int32_t offsetY);
    void ClearInstances();
    void ArrangeInstances();
    void CollectInstancePool();
    // The pooled instance whose source GUID is the node's; null when none.
    Node* FindInstanceOf(const Node* source) const;
    void NotifyInstancesOfChange(Node* node, Node* source, Property* property);

    // Instance GUID to source GUID, one entry per instance of the last rebuild.
    const std::map<std::string, std::string>& GetMirrorMap() const { return m_mirrorMap; }

    // The "<None>" option and one option per layer of the current document and the
    // documents it refers to (value -1, GUID as name, layer name as label), `skip` left out.
    static void AddLayerOptions(PropertyOptionList& options, const Layer* skip);

protected:
    ~LayerInstanceNode() override;

private:
    // The instanced layer, none when missing or this node's own layer.
    Layer* FindInstancedLayer() const;
    Node* FindOnlyNode(const Layer* layer) const;
    bool IsLeftOut(Node* source);
    // Gives a new instance segment following this node's range.
    void AddSegmentTo(Node* instance) const;

    std::string m_instancedLayer;
    std::string m_instancedGroup;
    int32_t m_includeRootNodes = 0;
    int32_t m_includeCameras = 0;
    int32_t m_includeLights = 0;
    int32_t m_includeGlobalMaterialEditors = 0;
    bool m_initialised = false;
    std::map<std::string, std::string> m_mirrorMap;
    std::vector<Node*> m_pool;
};

} // namespace Orvane::FXBase
