#pragma once
// A loaded project: its scenes (one reference held on each), the documents it refers to,
// its resource manager, the factory manager it creates nodes with, its render queue,
// output feeds and settings, and the document-wide services nodes, the loader and the
// frame loop call. Every constructed document joins the process-wide document list and
// becomes the current one; destroying any document leaves none current.
//
// Document time is counted in ticks of the time base, 6000 ticks per second.

#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Orvane::FXBase {

class Effect;
class Event;
class FactoryManager;
class Layer;
class Node;
class OutputFeedManager;
class Property;
class RenderQueue;
class ResourceCallback;
class Resource;
class ResourceImporter;
class ResourceManager;
class SaveContext;
class Scene;
class Settings;
struct ExposedValue;

// Receives the warnings nodes report (title, message).
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void ShowMessage(const std::string& title, const std::string& message) = 0;
};

class Document : public TreeNode {
public:
    static constexpr int32_t kTicksPerSecond = 6000;
    // Time base of a project file that stores none, and of code without a document.
    static constexpr int32_t kDefaultTimeBase = 100;

    // Becomes the current document and the last entry of the document list, with its
    // output feed manager and an empty resource manager.
    Document();
    // Leaves the document list, releases everything it holds and leaves no document
    // current.
    ~Document() override;

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Releases the contents, resets the settings, takes the process's factory manager
    // (creating and initialising one when there is none; false when that fails) and
    // creates the resource manager and an empty render queue.
    bool Initialise();
    // Releases the render queue, the scenes, the resource manager and the factory manager.
    void ReleaseContents();

    // --- the current document and the document list ------------------------------------------
    static Document* GetCurrent() { return m_current; }
    static void SetCurrent(Document* document) { m_current = document; }
    // The current document's time base, 100 without a current document.
    static int32_t GetCurrentTimeBase();
    static uint32_t GetNumDocuments();
    // Null when the index is not below the count.
    static Document* GetDocument(uint32_t index);

    // --- tree node ---------------------------------------------------------------------------------
    int32_t GetTreeNodeType() const override { return kTreeNodeDocument; }
    // Visits the document, then each resource of its resource manager, then each scene.
    void Accept(TreeNodeIterator* iterator) override;

    // Delivers the event to every scene, then to the referenced documents (each document
    // once, so documents that refer to each other cannot loop).
    void SendEvent(Event* event);

    // --- time --------------------------------------------------------------------------------------
    // 100 when the stored time base is 0.
    int32_t GetTimeBase() const { return m_timeBase > 0 ? m_timeBase : kDefaultTimeBase; }
    void SetTimeBase(int32_t timeBase) { m_timeBase = timeBase; }
    // The document time in ticks; the player never advances it.
    int32_t GetDocumentTime() const { return m_documentTime; }
    void SetDocumentTime(int32_t time) { m_documentTime = time; }
    int32_t GetCurrentFrame() const { return m_documentTime; }
    void SetCurrentFrame(int32_t frame) { m_documentTime = frame; }
    // Added to every DMX address a property binds.
    int32_t GetDmxOffset() const { return m_dmxOffset; }
    void SetDmxOffset(int32_t offset) { m_dmxOffset = offset; }
    // Stored by the runner every frame.
    float m_playbackTime = 0.0f;
    float m_frameTime = 0.0f;

    // --- managers and settings ---------------------------------------------------------------------
    // A document that shares another's content uses that document's resources.
    ResourceManager* GetResourceManager() const
    {
        return m_sharedDocument ? m_sharedDocument->GetResourceManager() : m_resourceManager.get();
    }
    // Makes this document play the other's content: its scenes (one reference each, the
    // other stays their owner), its resources, settings, time base and render size. A
    // document deleted while others share it is forgotten by them; the scenes they hold
    // stay alive. Nothing for null or this document.
    void ShareDocument(Document* other);
    Document* GetSharedDocument() const { return m_sharedDocument; }
    // The output displays and feed regions, created and destroyed with the document.
    OutputFeedManager* GetOutputFeedManager() const { return m_outputFeedManager.get(); }
    // Writes the OutputFeedManager element; nothing without a context or stream.
    void SaveOutputFeeds(SaveContext* context) const;
    // The version written into the root element.
    static constexpr int32_t kFileVersion = 1;
    // Writes the whole project text (root, settings, referenced documents, render target
    // cache, output feeds, resources, scenes, render queue) and one NUL byte. False
    // (reported) without a context or stream or when a part fails; what was written stays.
    bool Save(SaveContext* context) const;
    // The empty RenderTargetCache element.
    void SaveRenderTargetCache(SaveContext* context) const;
    // A project holding one layer: the root, settings and referenced documents, the
    // resources that the layer's nodes refer to (or whose sub-resources the current
    // document refers to) with the folders, and the scene that holds the layer with only
    // that layer; then the NUL byte.
    bool SaveLayer(SaveContext* context, const Layer* layer) const;
    FactoryManager* GetFactoryManager() const { return m_factoryManager; }
    // A new node or importer of the class (one reference for the caller), made by the
    // document's factories; null, with a report, when none can make it.
    Effect* CreateEffect(std::string_view classId) const;
    ResourceImporter* CreateResourceImporter(std::string_view classId) const;
    // Holds a reference on the given manager (null drops the current one).
    void SetFactoryManager(FactoryManager* manager);
    RenderQueue* GetRenderQueue() const { return m_renderQueue; }
    Settings& GetSettings() { return *m_settings; }
    const Settings& GetSettings() const { return *m_settings; }
    // The application's interface (not owned); null when none.
    ResourceCallback* GetHost() const { return m_host; }
    void SetHost(ResourceCallback* host) { m_host = host; }
    const std::string& GetFileName() const { return m_fileName; }
    void SetFileName(const std::string& name) { m_fileName = name; }
    // The folder project-local copies of resource files are written into (the compressed
    // copies of pictures); empty until set.
    const std::string& GetProjectFolder() const { return m_projectFolder; }
    void SetProjectFolder(const std::string& folder) { m_projectFolder = folder; }

    // --- scenes and referenced documents --------------------------------------------------------------
    // Appends the scene, becomes its document and takes a reference. Null is refused.
    bool AddScene(Scene* scene);
    // Takes the first occurrence out without releasing it; false when absent.
    bool DetachScene(Scene* scene);
    // DetachScene, then releases the scene.
    bool RemoveScene(Scene* scene);
    uint32_t GetNumScenes() const { return static_cast<uint32_t>(m_scenes.size()); }
    // Null (and a report) beyond the count.
    Scene* GetScene(uint32_t index) const;
    // The referenced document is not owned; it must outlive its listing here.
    void AddReferencedDocument(Document* document);
    // Loads the project archive at the path as a new document (its file name set to the
    // path) and lists it as referenced; this document owns it and deletes it with itself.
    // Its resource ids are shifted past the largest id of this document and of the
    // documents it already references. A path whose load is under way (a document that
    // refers to itself, directly or through others) is refused; a failed load leaves
    // nothing behind. Failures are shown in a message box and answered with false.
    bool LoadReferencedDocument(const std::string& path);
    uint32_t GetNumReferencedDocuments() const { return static_cast<uint32_t>(m_referencedDocuments.size()); }
    Document* GetReferencedDocument(uint32_t index) const;
    // The first layer, scenes and layers in order, whose GUID equals the text exactly.
    Layer* FindLayer(std::string_view guid) const;
    // FindLayer here, then in each referenced document in order.
    Layer* FindLayerIncludingReferences(std::string_view guid) const;
    Layer* FindLayerByGuid(std::string_view guid) const { return FindLayerIncludingReferences(guid); }

    // --- node services -------------------------------------------------------------------------------
    void SetMessageSink(MessageSink* sink) { m_messageSink = sink; }
    // To the message sink when one is installed.
    void ReportNodeMessage(const std::string& title, const std::string& message) const;
    // The selection: (node, sub-item) pairs; a null sub-item selects the whole node.
    std::vector<std::pair<Node*, void*>>& GetSelection() { return m_selection; }
    bool IsNodeSelected(const Node* node) const;
    // The folder stored for the importer's class id, or empty.
    std::string GetLastImportDirectory(const std::string& importerClassId) const;
    void SetLastImportDirectory(const std::string& importerClassId, const std::string& folder);

    // --- resources -------------------------------------------------------------------------------
    // Re-imports the resource through a fresh importer of its class, with the mounted
    // project archive set aside (files are read from disk), puts the new resource in the
    // old one's place in the resource manager and its folder, tells every node of every
    // document that refers to it and rebuilds the layers' node maps. False, with the old
    // resource kept, for null or when the reload fails.
    bool ReloadResource(Resource* resource);

    // --- edits and exposed properties ----------------------------------------------------------------
    // Before an interactive edit: keeps a duplicate of the node (same GUIDs, links and
    // sub-nodes copied), once per node; the copies are released with the document.
    void RecordEffectChange(Node* node);
    // The kept duplicate of the node, or null.
    Node* GetRecordedEffectChange(const Node* node) const;
    // Before an interactive edit of a property: keeps a copy of it (same parent group),
    // once per (node, property).
    void RecordPropertyChange(Node* node, Property* property);
    // The kept copy, or null.
    Property* GetRecordedPropertyChange(const Node* node, const Property* property) const;

    // --- exposed properties (DocumentExposed.cpp; the entry classes in ExposedProperties.h) ---
    class BaseExposedProperty;
    class ExposedProperty;
    class ExposedLayerProperty;
    // FindExposedPropertyIndex when no id matches.
    static constexpr uint32_t kExposedPropertyNotFound = 4294967295u;
    // Buffer sizes the callers of GetExposedPropertyString and GetExposedPropertyType give.
    static constexpr size_t kExposedStringSize = 1024;
    static constexpr size_t kExposedTypeSize = 13;

    // Deletes every entry and gathers the exposed properties of every scene and layer
    // afresh, the layer selector first when SelectLayersSeparately is on. Indexes held
    // before are void afterwards.
    void UpdateExposedProperties();
    uint32_t GetNumExposedProperties() const;
    // Null for an index out of range.
    BaseExposedProperty* GetExposedProperty(uint32_t index) const;
    // The first entry whose id equals the text ignoring case, or null.
    BaseExposedProperty* FindExposedProperty(std::string_view id) const;
    // The first entry whose id equals the text exactly, or kExposedPropertyNotFound.
    uint32_t FindExposedPropertyIndex(std::string_view id) const;
    // The kind code of the first bound property; 1 for the layer selector, an index out of
    // range or an entry without bindings.
    int32_t GetExposedPropertyKind(uint32_t index) const;
    // The type word ("int", "float3", "colour", "enum", "image"...) into a buffer of at
    // least kExposedTypeSize bytes; false when the entry has none.
    bool GetExposedPropertyType(uint32_t index, char* out) const;
    bool GetExposedPropertyRange(uint32_t index, float* minimum, float* maximum) const;
    // The choices as "'a', 'b'"; copied only when there is at least one and the whole
    // text fits the buffer.
    bool GetExposedPropertyOptions(uint32_t index, char* out, size_t size) const;
    // The setters ignore (and answer true to) a call whose source rank is below the one
    // that last set the entry. With a layer given, only that layer's bindings change,
    // except resource properties, which change everywhere. `changed` (optional) is
    // cleared on entry and set when a value changed.
    bool SetExposedPropertyString(uint32_t index, const char* text, uint32_t sourceRank, const Layer* layer,
                                  bool* changed);
    bool SetExposedPropertyFloat(uint32_t index, float value, uint32_t sourceRank, const Layer* layer,
                                 bool* changed);
    bool SetExposedPropertyFloats(uint32_t index, const float* values, uint32_t count, uint32_t sourceRank,
                                  const Layer* layer, bool* changed);
    bool SetExposedResourceText(uint32_t index, const char* text);
    // The value text into a buffer of kExposedStringSize bytes; a resource property gives
    // the index SetExposedPropertyString takes at source rank 0, or -1 for none.
    bool GetExposedPropertyString(uint32_t index, char* out) const;
    bool GetExposedPropertyFloat(uint32_t index, float* out) const;
    bool GetExposedPropertyFloats(uint32_t index, float* out, uint32_t count) const;
    bool ExposedPropertyBelongsToLayer(uint32_t index, std::string_view layerGuid) const;
    bool GetExposedPropertyDmxOffset(uint32_t index, int32_t* out) const;
    bool IsExposedPropertyDmx16(uint32_t index) const;
    bool IsExposedPropertyReadable(uint32_t index) const;
    // The scripting interface's "GetExposedPropertyValue": the first binding's number or
    // text, else the number 0.
    ExposedValue GetExposedPropertyValue(std::string_view id) const;
    // "SetExposedPropertyValue": numbers go into channel 0 of every bound number property
    // and texts into every bound string property; answers the number 0.
    ExposedValue SetExposedPropertyValue(std::string_view id, const ExposedValue& value);

    // --- script requests --------------------------------------------------------------------------------
    void RequestExit() { m_exitRequested = true; }
    bool IsExitRequested() const { return m_exitRequested; }
    // A change is stored and announced to the first scene by a state event (2 paused,
    // 1 playing).
    void SetPausePlayback(bool paused);
    bool IsPaused() const { return m_paused; }
    // The jump request, written by the scripting interface and consumed by the runner.
    bool m_jumpRequested = false;
    int32_t m_jumpTarget = 0;

    // --- renderer settings ------------------------------------------------------------------------------
    // Copied into the renderer each frame; the last two apply only with the flag.
    int32_t m_renderBudgets[5] = {8, 100, 2147483647, 2048, 2048};
    bool m_renderBudgetFlag = false;
    void (*m_renderHook)() = nullptr;
    // A render size of the document's own in place of the output rectangle: while the
    // switch is not 0 the player renders m_renderWidth x m_renderHeight.
    int32_t m_fixedRenderSize = 0;
    int32_t m_renderWidth = 0;
    int32_t m_renderHeight = 0;
    // Tiled rendering: while enabled, each axis with a count above 0 is split into that
    // many tiles (columns, rows).
    bool m_tilingEnabled = false;
    int32_t m_tileCounts[2] = {0, 0};

private:
    struct PropertyChange {
        Node* m_node;
        Property* m_property;
        Property* m_copy;
    };

    void SendEvent(Event* event, std::vector<Document*>& visited);

    static Document* m_current;

    std::vector<Scene*> m_scenes;
    std::vector<Document*> m_referencedDocuments;
    // The referenced documents this document loaded; deleted with it.
    std::vector<Document*> m_ownedReferencedDocuments;
    FactoryManager* m_factoryManager = nullptr;
    std::unique_ptr<ResourceManager> m_resourceManager;
    // The document whose content this one shares (not owned).
    Document* m_sharedDocument = nullptr;
    std::unique_ptr<OutputFeedManager> m_outputFeedManager;
    std::unique_ptr<Settings> m_settings;
    std::string m_fileName;
    std::string m_projectFolder;
    ResourceCallback* m_host = nullptr;
    int32_t m_documentTime = 0;
    RenderQueue* m_renderQueue = nullptr;
    std::vector<std::pair<Node*, void*>> m_selection;
    bool m_exitRequested = false;
    bool m_paused = false;
    int32_t m_timeBase = kTicksPerSecond;
    int32_t m_dmxOffset = 0;
    std::map<std::string, std::string> m_lastImportFolders;
    // Node (one reference held) and its duplicate (one reference held), in recording order.
    std::vector<std::pair<Node*, Node*>> m_recordedChanges;
    std::vector<PropertyChange> m_recordedPropertyChanges;
    MessageSink* m_messageSink = nullptr;

    // Owns the exposed-property entries and deletes them with itself.
    class ExposedPropertyList {
    public:
        ExposedPropertyList() = default;
        ~ExposedPropertyList();
        ExposedPropertyList(const ExposedPropertyList&) = delete;
        ExposedPropertyList& operator=(const ExposedPropertyList&) = delete;
        void Clear();
        std::vector<BaseExposedProperty*> m_entries;
        // While a setter walks an entry, a rebuild asked for by a node it notifies waits
        // until the setter is done.
        uint32_t m_busy = 0;
        bool m_rebuildPending = false;
    };
    ExposedPropertyList m_exposedProperties;
};

} // namespace Orvane::FXBase
