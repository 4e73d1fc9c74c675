#pragma once
// A scene of a document: a named, ordered list of layers (one reference held on each)
// that play together. Each frame the scene decides which layers take part (visibility,
// solo, time range), shifts the times into each layer's own frame and calls the layers;
// events are dispatched the same way. Before the layers update, the scene updates its
// sound nodes and lists the audio sources of the frame. Reference counted.

#include "Core/System/RefCounter.h"
#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Orvane::FXBase {

class AudioStream;
class Document;
class Event;
class Layer;
class Node;
class SaveContext;
struct ProcessContext;
struct UpdateContext;

class Scene : public TreeNode, public Core::RefCounter {
public:
    // An audio source of the frame and the sound node it belongs to (no references).
    using SoundSource = std::pair<AudioStream*, Node*>;

    // Takes the next value of the process-wide scene id counter.
    Scene();

    int32_t GetTreeNodeType() const override { return kTreeNodeScene; }
    // Visits the scene, then each layer in order.
    void Accept(TreeNodeIterator* iterator) override;

    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    // Stored, saved and copied; nothing else reads it.
    void SetProgress(bool progress) { m_progress = progress; }
    bool GetProgress() const { return m_progress; }
    // Does not touch the id counter.
    void SetId(int32_t id) { m_id = id; }
    int32_t GetId() const { return m_id; }
    // The owning document (not a reference).
    void SetDocument(Document* document) { m_document = document; }
    Document* GetDocument() const { return m_document; }

    // The id the next scene takes.
    static int32_t GetNextId();
    // Called by the project loader for a stored id: a counter at or below the id moves to
    // id + 1. An id at the 32-bit limit leaves the counter as it is (warned).
    static void ReserveId(int32_t id);

    // --- layers --------------------------------------------------------------------------
    uint32_t GetNumLayers() const { return static_cast<uint32_t>(m_layers.size()); }
    // Null (and a report) beyond the count.
    Layer* GetLayer(uint32_t index) const;
    // Appends the layer, taking over the caller's reference, makes this its scene and
    // rebuilds the GUID map. Null is reported and refused.
    bool AddLayer(Layer* layer);
    // Takes the layer out (a stop event first while the scene belongs to its document),
    // clears its scene and rebuilds the GUID map; the reference passes to the caller.
    // False when it is not here.
    bool RemoveLayer(Layer* layer);
    // RemoveLayer, then releases the layer.
    bool RemoveAndReleaseLayer(Layer* layer);
    // Exchanges the places of two layers of the scene; refused (reported) otherwise.
    bool SwapLayers(Layer* first, Layer* second);
    // Moves the layer directly before (or after) the target. Refused (reported for a null
    // argument) when either is not here or both are the same layer.
    bool MoveLayer(Layer* layer, Layer* target, bool before);
    // Rebuilds the list in the order of the GUIDs (the first layer of each GUID); layers
    // the list does not name leave the scene and are released.
    void ReorderLayers(const std::vector<std::string>& guids);
    // Layer GUID to layer; the first layer of a GUID wins.
    void RebuildLayerMap();
    Layer* FindLayerByGuid(std::string_view guid) const;

    // Smallest start and largest end over the layers (2147483647 and -2147483648
    // without layers).
    int32_t GetStartTime() const;
    int32_t GetEndTime() const;
    void CollectAllNodes(std::vector<Node*>& list) const;
    void CollectActiveNodesAt(double time, std::vector<Node*>& list) const;
    bool QueryLayersAtTime(double time) const;

    // --- per-frame passes and events -------------------------------------------------------
    // The sound pass, then each taking-part layer at its local time; the others' nodes are
    // marked out of range. The context's local times are restored.
    virtual void Update(UpdateContext& context);
    // Each layer whose time holds the global time, at its local time, honouring solo.
    virtual void Process(ProcessContext& context);
    virtual void ProcessLate(ProcessContext& context);
    // Hands the event to each qualifying layer at layer-local time; answers true.
    bool SendEvent(Event* event);
    // The audio sources listed by the last sound pass.
    std::vector<SoundSource>& GetSoundSources() { return m_soundSources; }

    // Writes the Scene element with each layer in order; false (reported) without a
    // context or stream or when a layer fails. What was written stays.
    bool Save(SaveContext* context) const;
    // The Scene element with only the given layer; nothing (and true) when the layer is
    // not one of this scene's.
    bool SaveLayer(SaveContext* context, const Layer* layer) const;

    // A new scene (one reference for the caller) with the same name, progress flag and
    // id, holding duplicates of the layers.
    Scene* Duplicate(bool newGuids) const;
    // Stops (while in its document) and releases every layer; the map empties.
    void Clear();

protected:
    // Clear.
    ~Scene() override;

private:
    bool AnySolo() const;
    bool InDocument() const;
    void SoundPass(UpdateContext& context, bool solo);

    std::string m_name;
    Document* m_document = nullptr;
    std::vector<Layer*> m_layers;
    bool m_progress = false;
    int32_t m_id = 0;
    std::vector<SoundSource> m_soundSources;
    std::map<std::string, Layer*, std::less<>> m_layersByGuid;
};

} // namespace Orvane::FXBase
