#pragma once
// The project reader: Core::FastXml walks the project text once and hands every start
// tag (with its attributes) and every end tag to this interface, which keeps the objects
// currently open (scene, layer, node, child node, selection set, preset, cue point list,
// render queue item, feed region, resource) and creates, fills and attaches the
// document's objects as their elements arrive.
//
// Every element goes first to the property rules (PropertyStreamReader), then to the
// element readers of this interface; resources, settings, render queue items and output
// feeds are read by their own components, driven from here.
//
// One interface serves one parse. A load ends (the callback answers false) on broken
// input: an end tag with nothing open, a missing owner, too deep a nesting, a negative
// time base or a time that does not fit 32 bits once converted.

#include "Core/System/FastXml.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class CuePointManager;
class Document;
class Layer;
class LoadContext;
class Node;
class PropertyStreamReader;
class OutputFeedStreamReader;
class Scene;
class SelectionSet;
class SelectionSetProperties;
struct DocXmlComponents;

class DocXmlInterface : public Core::FastXmlInterface {
public:
    enum Mode : int32_t {
        kModeReferenced = 0,   // a referenced document: settings are read into it
        kModeSettingsOnly = 1, // the root, the settings and the export profile only
        kModeFull = 2,         // the application's document load
        kModeImport = 3,       // into the first scene, layers get new GUIDs
        kModeFragment = 4,     // top-level effects are handed back, not initialised
    };

    // Limits of the open-element stack, the node stack and the property group path.
    static constexpr uint32_t kMaxElementDepth = 1024;
    static constexpr uint32_t kMaxNodeDepth = 1024;
    static constexpr uint32_t kMaxGroupDepth = 32;

    // The document may be null (nothing is then created); the context must outlive the
    // interface.
    DocXmlInterface(LoadContext* context, Document* document, int32_t mode);
    ~DocXmlInterface() override;

    DocXmlInterface(const DocXmlInterface&) = delete;
    DocXmlInterface& operator=(const DocXmlInterface&) = delete;

    bool OnElementStart(const char* name, int argc, const char** argv, const char* data, int line) override;
    bool OnElementEnd() override;

    // True once the root element has started and every element has closed again.
    bool IsComplete() const { return m_rootSeen && m_elements.empty(); }
    size_t GetOpenElementCount() const { return m_elements.size(); }
    bool IsRootSeen() const { return m_rootSeen; }
    // Finishes what a text cut inside an element left pending on the properties read, while
    // their owners still live; the caller does this before releasing any of them.
    void FinishPending();

    // The top-level effects of a fragment load (one reference each, for the caller).
    std::vector<Node*>& GetFragmentNodes() { return m_fragmentNodes; }

private:
    enum ParentKind : uint8_t { kParentNone, kParentScene, kParentLayer, kParentNode };

    bool StartElement(const char* name, int argc, const char** argv);
    bool EndElement(const std::string& name);
    // Skips the element just pushed with everything inside it.
    bool Skip();

    bool StartRoot(int argc, const char** argv);
    bool StartScene(int argc, const char** argv);
    bool StartLayer(int argc, const char** argv);
    bool StartSegment(int argc, const char** argv);
    bool StartEffect(int argc, const char** argv);
    bool StartInstance(int argc, const char** argv);
    bool AttachNode(Node* node, bool fragment);
    bool StartChildNode(int argc, const char** argv);
    void StartInputLink(int argc, const char** argv);
    void StartChildLink(int argc, const char** argv);
    void StartDisplayGroup(int argc, const char** argv);
    bool StartSelectionElement(const char* name, int argc, const char** argv, bool& handled);
    bool StartCueElement(const char* name, int argc, const char** argv, bool& handled);
    bool StartGroupLink(const char* name, int argc, const char** argv);
    void StartRenderTargetEntry(int argc, const char** argv);
    void StartXRefDocument(int argc, const char** argv);
    bool EndNode(bool instance);
    bool EndLayer();

    // A stored time converted to document ticks; a time that does not fit 32 bits is
    // limited to the range with a warning naming it. Always true.
    bool ConvertTime(const char* text, int32_t& out) const;
    // Reports the times a Key element stores that the property rules will limit.
    bool CheckKeyTimes(int argc, const char** argv) const;
    bool IsPlaceholderOwner() const;

    LoadContext* m_context;
    Document* m_document;
    int32_t m_mode;
    std::unique_ptr<PropertyStreamReader> m_properties;
    std::unique_ptr<OutputFeedStreamReader> m_feeds;
    std::unique_ptr<DocXmlComponents> m_components;

    bool m_rootSeen = false;
    bool m_insideSettings = false;
    int32_t m_fileVersion = 0;
    int32_t m_fileTimeBase = 100;
    int32_t m_documentTimeBase = 100;
    std::string m_build;

    Scene* m_scene = nullptr;
    Layer* m_layer = nullptr;
    Node* m_node = nullptr;
    void* m_childNode = nullptr; // Node::ChildNode
    ParentKind m_parentKind = kParentNone;
    void* m_parent = nullptr;
    SelectionSet* m_selectionSet = nullptr;
    SelectionSetProperties* m_preset = nullptr;
    CuePointManager* m_cuePoints = nullptr;

    std::vector<std::string> m_elements;
    std::vector<Node*> m_nodeStack;
    // Position in m_elements of the element whose subtree is skipped; -1 when none.
    int64_t m_skipDepth = -1;
    // Stored layer GUID to the GUID given to that layer in this load.
    std::map<std::string, std::string> m_layerGuids;
    std::vector<Node*> m_fragmentNodes;
};

// Parses `length` bytes of project text (a private copy is made) into the document in
// the given mode, then rebuilds the document's exposed properties. False when the parse
// fails, a handler ends the load, or the text ends before the root element closed.
bool LoadDocumentXml(LoadContext* context, Document* document, const char* text, size_t length, int32_t mode);

} // namespace Orvane::FXBase
