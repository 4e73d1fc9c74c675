#pragma once
// A project document: its scenes (one reference held on each), the documents it refers
// to, its resource manager, the factory manager it creates nodes and modifiers with, and
// its time state. One document at a time is the current one.
//
// Document time is counted in frames of the time base (frames per second; 100 when the
// document stores none).

#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace Orvane::FXBase {

class Event;
class FactoryManager;
class Layer;
class Node;
class OutputFeedManager;
class ResourceManager;
class SaveContext;
class Scene;

class Document : public TreeNode {
public:
    static constexpr int32_t kDefaultTimeBase = 100;

    // Empty, with a resource manager bound to this document.
    Document();
    // Releases the scenes and the factory manager; stops being current.
    ~Document() override;

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // --- the current document -----------------------------------------------------------------
    static Document* GetCurrent() { return m_current; }
    static void SetCurrent(Document* document) { m_current = document; }
    // The current document's time base, 100 without a current document.
    static int32_t GetCurrentTimeBase();

    // --- tree node ---------------------------------------------------------------------------------
    int32_t GetTreeNodeType() const override { return kTreeNodeDocument; }
    // Visits the document, then each resource of its resource manager, then each scene.
    void Accept(TreeNodeIterator* iterator) override;

    // Delivers the event to every scene of this document and of the documents it refers to;
    // each scene passes it to its layers, each layer to its nodes.
    void SendEvent(Event* event);

    // --- time --------------------------------------------------------------------------------------
    // 100 when the stored time base is 0.
    int32_t GetTimeBase() const { return m_timeBase > 0 ? m_timeBase : kDefaultTimeBase; }
    void SetTimeBase(int32_t timeBase) { m_timeBase = timeBase; }
    int32_t GetCurrentFrame() const { return m_currentFrame; }
    void SetCurrentFrame(int32_t frame) { m_currentFrame = frame; }
    // Added to every DMX address a property binds.
    int32_t GetDmxOffset() const { return m_dmxOffset; }
    void SetDmxOffset(int32_t offset) { m_dmxOffset = offset; }

    // --- managers ----------------------------------------------------------------------------------
    ResourceManager* GetResourceManager() const { return m_resourceManager.get(); }
    // The output displays and feed regions, created and destroyed with the document.
    OutputFeedManager* GetOutputFeedManager() const { return m_outputFeedManager.get(); }
    // Writes the OutputFeedManager element; nothing without a context or stream.
    void SaveOutputFeeds(SaveContext* context) const;
    FactoryManager* GetFactoryManager() const { return m_factoryManager; }
    // Holds a reference on the given manager (null drops the current one).
    void SetFactoryManager(FactoryManager* manager);

    // --- scenes and referenced documents --------------------------------------------------------------
    // Appends the scene and takes a reference. Null is refused.
    bool AddScene(Scene* scene);
    uint32_t GetNumScenes() const { return static_cast<uint32_t>(m_scenes.size()); }
    Scene* GetScene(uint32_t index) const;
    // The referenced document is not owned; it must outlive its listing here.
    void AddReferencedDocument(Document* document);
    uint32_t GetNumReferencedDocuments() const { return static_cast<uint32_t>(m_referencedDocuments.size()); }
    Document* GetReferencedDocument(uint32_t index) const;
    // The layer with that GUID among this document's scenes, then among those of each
    // referenced document in order; null when none has it.
    Layer* FindLayerByGuid(std::string_view guid) const;

    // --- edits and exposed properties ----------------------------------------------------------------
    // Before an interactive edit: keeps a duplicate of the node (same GUIDs, links and
    // sub-nodes copied), once per node; the copies are released with the document.
    void RecordEffectChange(Node* node);
    // The kept duplicate of the node, or null.
    Node* GetRecordedEffectChange(const Node* node) const;
    // Rebuilds the list of exposed properties from the layers of all scenes; the list is
    // kept by the remote control, which the player does not run, so nothing is rebuilt.
    void UpdateExposedProperties() {}

private:
    static Document* m_current;

    int32_t m_timeBase = kDefaultTimeBase;
    int32_t m_currentFrame = 0;
    int32_t m_dmxOffset = 0;
    std::unique_ptr<ResourceManager> m_resourceManager;
    std::unique_ptr<OutputFeedManager> m_outputFeedManager;
    FactoryManager* m_factoryManager = nullptr;
    std::vector<Scene*> m_scenes;
    std::vector<Document*> m_referencedDocuments;
    // Node (one reference held) and its duplicate (one reference held), in recording order.
    std::vector<std::pair<Node*, Node*>> m_recordedChanges;
};

} // namespace Orvane::FXBase
