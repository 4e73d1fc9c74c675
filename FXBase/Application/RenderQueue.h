#pragma once
// The document's list of video export jobs. Each job names what is rendered (the whole
// document, one layer, one node of a layer, or a video resource to transcode), the file
// it goes to, whether it is enabled, and its export profile. The queue is kept, edited,
// loaded and saved; nothing here renders the jobs.
//
// Layer and node jobs name their targets by GUID only (layers in the first scene of the
// current document), so a job outlives its target and then finds nothing.

#include "Core/System/RefCounter.h"
#include "FXBase/Application/ExportVideoProfile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class Document;
class Layer;
class LoadContext;
class Node;
class Resource;
class SaveContext;

class RenderQueueItem {
public:
    // GetType codes.
    enum Type : int32_t {
        kDocumentItem = 0,
        kLayerItem = 1,
        kTranscodeItem = 2,
        kNodeItem = 3,
    };

    RenderQueueItem() = default;
    virtual ~RenderQueueItem() = default;
    RenderQueueItem(const RenderQueueItem&) = delete;
    RenderQueueItem& operator=(const RenderQueueItem&) = delete;

    // The text that shows the job.
    virtual std::string GetName() const = 0;
    // Writes the item element with its profile; an item without a target writes nothing
    // and succeeds.
    virtual bool Save(SaveContext* context) const = 0;
    virtual int32_t GetType() const = 0;

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    void SetTargetFilename(const std::string& filename) { m_targetFilename = filename; }
    const std::string& GetTargetFilename() const { return m_targetFilename; }
    ExportVideoProfile& GetProfile() { return m_profile; }
    const ExportVideoProfile& GetProfile() const { return m_profile; }
    void SetProfile(const ExportVideoProfile& profile) { m_profile = profile; }

protected:
    ExportVideoProfile m_profile;
    std::string m_targetFilename;
    bool m_enabled = true;
};

// The whole document.
class DocumentRenderQueueItem : public RenderQueueItem {
public:
    // "Scene".
    std::string GetName() const override;
    bool Save(SaveContext* context) const override;
    int32_t GetType() const override { return kDocumentItem; }
};

// One layer, by GUID.
class LayerRenderQueueItem : public RenderQueueItem {
public:
    // The layer's name, with ": " and the camera node's name when the profile names a
    // node of that layer; empty when the layer is not found.
    std::string GetName() const override;
    // Nothing (and success) without a layer id.
    bool Save(SaveContext* context) const override;
    int32_t GetType() const override { return kLayerItem; }

    // The layer's GUID, empty for none.
    void SetLayer(const Layer* layer);
    // The layer of that GUID in the current document's first scene, or null.
    Layer* GetLayer() const;
    void SetLayerId(const std::string& layerId) { m_layerId = layerId; }
    const std::string& GetLayerId() const { return m_layerId; }

private:
    std::string m_layerId;
};

// One node of a layer, by GUIDs.
class NodeRenderQueueItem : public RenderQueueItem {
public:
    // The node's name; empty when the layer or node is not found.
    std::string GetName() const override;
    // Nothing (and success) unless both ids are set.
    bool Save(SaveContext* context) const override;
    int32_t GetType() const override { return kNodeItem; }

    // The node's GUID (empty for none) and, when the node belongs to a layer, that
    // layer's GUID.
    void SetNode(const Node* node);
    // The node found through the layer id and node id, or null.
    Node* GetNode() const;
    void SetNodeId(const std::string& nodeId) { m_nodeId = nodeId; }
    const std::string& GetNodeId() const { return m_nodeId; }
    void SetLayerId(const std::string& layerId) { m_layerId = layerId; }
    const std::string& GetLayerId() const { return m_layerId; }

private:
    std::string m_nodeId;
    std::string m_layerId;
};

// A video resource to transcode; holds one reference on the resource.
class TranscodeRenderQueueItem : public RenderQueueItem {
public:
    ~TranscodeRenderQueueItem() override;

    // The file name and extension of the resource's file, a blank and the resource's
    // status text; empty without a resource.
    std::string GetName() const override;
    // Nothing (and success) without a resource.
    bool Save(SaveContext* context) const override;
    int32_t GetType() const override { return kTranscodeItem; }

    // Releases the previous resource and takes a reference on the new one (may be null).
    void SetResource(Resource* resource);
    Resource* GetResource() const { return m_resource; }

private:
    Resource* m_resource = nullptr;
};

class RenderQueue : public Core::RefCounter {
public:
    RenderQueue() = default;

    // Appends; the queue owns the item from then on. Null is reported and refused.
    void AddItem(RenderQueueItem* item);
    // Takes the item (found by identity) out, keeping the order of the rest; the caller
    // owns it again. An absent item changes nothing.
    void RemoveItem(RenderQueueItem* item);
    // Puts moved immediately before (after) target. Nothing changes, and false is the
    // answer, when moved is target or either is not in the queue.
    bool MoveItemBefore(RenderQueueItem* target, RenderQueueItem* moved);
    bool MoveItemAfter(RenderQueueItem* target, RenderQueueItem* moved);
    // Keeps, in order, the layer items whose layer is found, the node items whose layer
    // and node are found, and every document and transcode item. The items taken out are
    // destroyed.
    void RemoveStaleItems();
    // Destroys every item.
    void Clear();

    uint32_t GetNumItems() const { return static_cast<uint32_t>(m_items.size()); }
    // Null beyond the count.
    RenderQueueItem* GetItem(uint32_t index) const;

    // Writes the RenderQueue element; an item that fails does not stop the others.
    // False (reported) without a context or stream.
    bool Save(SaveContext* context) const;

protected:
    // Destroys every item.
    ~RenderQueue() override;

private:
    bool MoveItem(RenderQueueItem* target, RenderQueueItem* moved, bool after);

    std::vector<RenderQueueItem*> m_items;
};

// The render queue rules of the streaming project reader: the four item elements and
// ExportVideoProfile (names compared without regard to case). Items are appended to the
// document's queue and stay current until their element ends; a profile inside an item
// element sets that item's profile (ignored when the element produced no item), anywhere
// else the document settings' profile. In the settings-only pass only profiles are read.
class RenderQueueStreamReader {
public:
    enum Result : int32_t {
        kNotHandled = 0, // not one of these elements
        kHandled = 1,    // taken (or ignored) here
        kAbort = 2,      // a time that cannot be held: the load must end (reported)
    };

    RenderQueueStreamReader() = default;
    RenderQueueStreamReader(const RenderQueueStreamReader&) = delete;
    RenderQueueStreamReader& operator=(const RenderQueueStreamReader&) = delete;

    // The document loaded into (its queue, first scene, resource manager and settings).
    void SetDocument(Document* document) { m_document = document; }
    // Resource id offset and mapping of the load; without a context transcode items are
    // not read.
    void SetLoadContext(const LoadContext* context) { m_context = context; }
    // Time bases of the file and the document (positive).
    void SetTimeBases(int32_t fileTimeBase, int32_t documentTimeBase)
    {
        m_fileTimeBase = fileTimeBase;
        m_documentTimeBase = documentTimeBase;
    }
    // Stored layer GUID to the GUID the layer got in this load; not owned, may be null.
    void SetLayerGuidMap(const std::map<std::string, std::string>* map) { m_layerGuidMap = map; }
    void SetSettingsOnly(bool settingsOnly) { m_settingsOnly = settingsOnly; }

    Result ElementStart(const char* name, int argc, const char* const* argv);
    // The end of the element of that name; true when it was an item element.
    bool ElementEnd(const char* name);

    RenderQueueItem* GetCurrentItem() const { return m_currentItem; }

private:
    RenderQueue* Queue() const;
    Result StartItem(const char* name, int argc, const char* const* argv);
    Result ReadProfile(int argc, const char* const* argv);

    Document* m_document = nullptr;
    const LoadContext* m_context = nullptr;
    const std::map<std::string, std::string>* m_layerGuidMap = nullptr;
    int32_t m_fileTimeBase = 100;
    int32_t m_documentTimeBase = 100;
    bool m_settingsOnly = false;
    // Between an item element's start and end tags, whether or not it produced an item.
    bool m_insideItem = false;
    RenderQueueItem* m_currentItem = nullptr;
};

} // namespace Orvane::FXBase
