#pragma once
// What travels with one load of project data and outlives the reader's element
// callbacks: the parsed XML tree of a tree-based load and the element currently read,
// the resource id offset added to every stored non-zero resource id when documents are
// merged, the table of renumbered resource ids (stored id, new id) in insertion order,
// and the root element's compiled flag and build text.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Orvane::Core {
class XmlDocument;
class XmlNode;
} // namespace Orvane::Core

namespace Orvane::FXBase {

class FactoryManager;
class PropertyModifier;
class Effect;
class Scene;

class LoadContext {
public:
    LoadContext();
    // Deletes the tree it owns.
    ~LoadContext();

    LoadContext(const LoadContext&) = delete;
    LoadContext& operator=(const LoadContext&) = delete;

    // --- tree-based loads ------------------------------------------------------------------
    // Takes ownership of the parsed tree (null drops the one held).
    void SetXmlTree(Core::XmlDocument* tree);
    Core::XmlDocument* GetXmlTree() const { return m_tree.get(); }
    // The element each tree Load reads; not owned.
    void SetXmlNode(Core::XmlNode* node) { m_node = node; }
    Core::XmlNode* GetXmlNode() const { return m_node; }

    // --- resource ids ----------------------------------------------------------------------
    void SetResourceIdOffset(uint32_t offset) { m_resourceIdOffset = offset; }
    uint32_t GetResourceIdOffset() const { return m_resourceIdOffset; }
    void AddResourceIdMapping(uint32_t storedId, uint32_t newId) { m_resourceIdMap.emplace_back(storedId, newId); }
    // Whether some pair has that stored id.
    bool HasResourceIdMapping(uint32_t storedId) const;
    // The new id of the first pair with that stored id, 0 when there is none.
    uint32_t MapResourceId(uint32_t storedId) const;

    // A stored resource reference as a tree reader takes it: 0 stays 0; otherwise the
    // offset is added and the whole number is replaced by its mapped id when there is one.
    uint32_t MapResourceReference(uint32_t stored) const;
    // A stored resource reference as the streaming reader takes it: 0 stays 0; otherwise
    // the offset is added, and the low 16 bits (the resource id) are replaced by their
    // mapped id when there is one while the high bits (the sub-resource) stay.
    uint32_t MapResourceReferenceLow16(uint32_t stored) const;

    // Option bits of a load: bit 0 replaces layers whose GUID equals a loaded layer's,
    // bit 1 reuses a loaded resource of the same name and type instead of a new one.
    static constexpr uint32_t kFlagReplaceLayers = 1u;
    static constexpr uint32_t kFlagMergeResources = 2u;
    void SetFlags(uint32_t flags) { m_flags = flags; }
    uint32_t GetFlags() const { return m_flags; }
    // Tree-based loads only: when not empty, only resources whose id (offset added) is
    // listed are read.
    void SetResourceIdFilter(const std::vector<uint32_t>& ids) { m_resourceIdFilter = ids; }
    const std::vector<uint32_t>& GetResourceIdFilter() const { return m_resourceIdFilter; }

    // --- loading screens and progress -------------------------------------------------------
    // When set, the loader does not tell the document's host about the loading-screen
    // resources.
    void SetSuppressLoadingScreens(bool suppress) { m_suppressLoadingScreens = suppress; }
    bool GetSuppressLoadingScreens() const { return m_suppressLoadingScreens; }
    // While set, no loading progress is reported. Not owned.
    void SetProgressScene(Scene* scene) { m_progressScene = scene; }
    Scene* GetProgressScene() const { return m_progressScene; }

    // --- root attributes ---------------------------------------------------------------------
    void SetCompiledProject(bool compiled) { m_compiledProject = compiled; }
    bool IsCompiledProject() const { return m_compiledProject; }
    void SetBuild(const std::string& build) { m_build = build; }
    const std::string& GetBuild() const { return m_build; }

    // --- creation ----------------------------------------------------------------------------
    // A new property modifier of the class named by the current element's "classId"
    // attribute, made by the current document's factory manager; null (reported) without a
    // current element, a current document or the attribute, and null (silently) when no
    // factory provides the class.
    PropertyModifier* CreatePropertyModifier() const;
    // The node named by the current element's "classId" (one reference for the caller).
    Effect* CreateEffect() const;

private:
    std::unique_ptr<Core::XmlDocument> m_tree;
    Core::XmlNode* m_node = nullptr;
    uint32_t m_resourceIdOffset = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_resourceIdMap;
    uint32_t m_flags = 0;
    std::vector<uint32_t> m_resourceIdFilter;
    bool m_suppressLoadingScreens = false;
    Scene* m_progressScene = nullptr;
    bool m_compiledProject = false;
    std::string m_build;
};

} // namespace Orvane::FXBase
