#pragma once
// The property rules of the streaming project reader: the reader hands every element
// start (name and attribute pairs) and every element end of the document to this
// handler, which reads PropertyManager (PMAN), GRP (PropertyGroup), PRP (Property),
// Keyframe, Key, ExposedParameterSettings, UserMinMax, RecordPropertyValues and the
// modifier chains' PropertyModifierManager and PropertyModifier elements into the
// properties as they arrive.
//
// State: the manager being read (chosen by the caller through SetManagerTarget before
// the PropertyManager element starts: the child node's, else the node's, else the
// resource importer's), the path of open group names (at most 32), the current
// property, the subtree being skipped, the file's and the document's time bases and the
// settings-only flag. For placeholder owners (an unregistered node type or importer) the
// caller turns on creation: missing groups and properties are then created from the
// stored elements, so that nothing stored is lost.
//
// The handler keeps one entry per open element, so it knows at each end what the start
// did; the caller passes every start and every end, including those of its own elements.
// Element and attribute names compare without regard to case.
//
// Modifier chains: each PropertyModifier element creates a modifier of its classId
// through the factory manager; the PropertyManager element inside it belongs to that
// modifier, never to the node. A class that no factory provides is reported ("unable
// to create propertyModifier") and skipped with its contents.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Orvane::Core {
class Keyframe;
}

namespace Orvane::FXBase {

class FactoryManager;
class LoadContext;
class Property;
class PropertyGroup;
class PropertyManager;
class PropertyModifier;

class PropertyStreamReader {
public:
    // What an element callback did.
    enum Result : int32_t {
        kNotHandled = 0, // not a property element: the caller handles it
        kHandled = 1,    // taken (or skipped) here: the caller does nothing more
        kAbort = 2,      // the document is broken: the caller stops reading
    };

    // Most group names on the path; deeper groups are skipped with their contents.
    static constexpr uint32_t kMaxGroupDepth = 32;

    // Called for a PRP that matched no property, with the deepest group the match walk
    // reached (null when none) and the stored name; answers the property to read into,
    // or null to skip the element.
    using FallbackLookup = std::function<Property*(PropertyGroup* group, const std::string& name)>;

    PropertyStreamReader();
    // Deletes the modifiers whose elements were still open. A keyframe track still pending
    // is dropped, not finished: its owner may already be gone (see FinishPending).
    ~PropertyStreamReader();

    PropertyStreamReader(const PropertyStreamReader&) = delete;
    PropertyStreamReader& operator=(const PropertyStreamReader&) = delete;

    // --- settings of the caller ------------------------------------------------------------
    // Resource-id offset and map; without a context stored ids are taken as they are.
    void SetLoadContext(LoadContext* context) { m_loadContext = context; }
    // Creates the modifiers; null means the current document's.
    void SetFactoryManager(FactoryManager* factories) { m_factories = factories; }
    // The root element's timeBase; 0 or less means 100.
    void SetFileTimeBase(int32_t timeBase);
    // The time base of the document read into; 0 or less means 100.
    void SetDocumentTimeBase(int32_t timeBase);
    int32_t GetFileTimeBase() const { return m_fileTimeBase; }
    int32_t GetDocumentTimeBase() const { return m_documentTimeBase; }
    // The settings-only pass: only the long names PropertyManager, PropertyGroup and
    // Property are read, and nothing below a property.
    void SetSettingsOnly(bool settingsOnly) { m_settingsOnly = settingsOnly; }
    // The manager the next PropertyManager element opens; null leaves the current one.
    void SetManagerTarget(PropertyManager* manager) { m_managerTarget = manager; }
    // Creation of missing groups and properties, for placeholder owners.
    void SetCreateMissing(bool create) { m_createMissing = create; }
    void SetFallbackLookup(FallbackLookup lookup) { m_fallbackLookup = std::move(lookup); }

    // --- element callbacks -------------------------------------------------------------------
    // `argv` holds `argc` strings: name and value of each attribute in document order.
    Result ElementStart(const char* name, int argc, const char* const* argv);
    // Closes the innermost open element.
    Result ElementEnd();
    // Skips the element started last, with everything inside it. For elements the
    // handler did not take (kNotHandled).
    void SkipElement();
    bool IsSkipping() const { return m_skipDepth >= 0; }
    // Finishes the keyframe track that an element left open (a text cut inside a Keyframe)
    // while its property still lives. Callers that release the owners of the properties
    // read (nodes, importers) call this first.
    void FinishPending() { RebuildPendingTrack(); }

    // --- state ------------------------------------------------------------------------------
    PropertyManager* GetManager() const { return m_frame.m_manager; }
    Property* GetProperty() const { return m_frame.m_property; }
    const std::vector<std::string>& GetGroupPath() const { return m_frame.m_groupPath; }
    uint32_t GetOpenElementCount() const { return static_cast<uint32_t>(m_elements.size()); }

private:
    // What an element's start did, so that its end can undo it.
    enum Action : uint8_t {
        kActionNone,     // not ours, or inside a skipped subtree
        kActionOther,    // ours, nothing to do at the end
        kActionManager,
        kActionGroup,
        kActionProperty,
        kActionKeyframe,
        kActionChain,
        kActionModifier,
    };

    // The reading state of one property manager: the node's, or a modifier's while its
    // element is open.
    struct Frame {
        PropertyManager* m_manager = nullptr;
        std::vector<std::string> m_groupPath;
        Property* m_property = nullptr;
        // A track whose keys were appended without rebuilding its index.
        Core::Keyframe* m_pendingTrack = nullptr;
        // Set in the frame of a modifier's own settings.
        PropertyModifier* m_modifier = nullptr;
    };

    struct OpenModifier {
        PropertyModifier* m_modifier;
        Property* m_owner; // whose chain receives it
        Frame m_outer;
    };

    Result Push(Action action, Result result);
    Result SkipNew();
    Result StartManager();
    Result StartGroup(int argc, const char* const* argv);
    Result StartProperty(int argc, const char* const* argv);
    Result StartKeyframe(int argc, const char* const* argv);
    Result StartKey(int argc, const char* const* argv);
    Result StartExposedSettings(int argc, const char* const* argv);
    Result StartUserMinMax(int argc, const char* const* argv);
    Result StartChain();
    Result StartModifier(int argc, const char* const* argv);
    void EndProperty();
    void EndModifier();
    void RebuildPendingTrack();

    // The property of the group path and name by the matching rules (exact names, then
    // aliases); `deepest` receives the deepest group reached.
    Property* MatchProperty(const std::string& name, PropertyGroup*& deepest) const;
    // The same with creation of what is missing (placeholder owners).
    Property* FindOrCreateProperty(const std::string& name, int argc, const char* const* argv);
    void ApplyPropertyAttributes(Property& property, int argc, const char* const* argv);
    // A stored resource reference with the context's offset and id map applied.
    uint32_t MapResourceReference(uint32_t stored) const;
    FactoryManager* GetFactories() const;
    bool CreatesMissing() const { return m_createMissing && !m_frame.m_modifier; }

    LoadContext* m_loadContext = nullptr;
    FactoryManager* m_factories = nullptr;
    PropertyManager* m_managerTarget = nullptr;
    int32_t m_fileTimeBase = 100;
    int32_t m_documentTimeBase = 100;
    bool m_settingsOnly = false;
    bool m_createMissing = false;
    FallbackLookup m_fallbackLookup;

    Frame m_frame;
    std::vector<OpenModifier> m_openModifiers;
    std::vector<Action> m_elements;
    // Index in m_elements of the element whose subtree is skipped; -1 when none.
    int64_t m_skipDepth = -1;
};

} // namespace Orvane::FXBase
