#pragma once
// The base of every loaded project resource (an image, a sound, a table, a recording,
// node-generated data, a placeholder, and the renderer's meshes, videos, shaders...).
//
// A resource is always made by a resource importer, whose properties (file name and
// options) describe how to make it again; the resource holds one reference on that
// importer for its whole life. Resources are reference counted: the resource manager,
// folders, nodes and parent resources each hold their own reference.
//
// Ids: a top-level resource's id is unique within its document; a sub-resource's id is
// its number within its parent. A resource reference is one 32-bit value: the low 16 bits
// the resource id, the high 16 bits the sub-resource id (0 for the resource itself).

#include "Core/System/RefCounter.h"
#include "FXBase/Resource/ResourceAction.h"
#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class Node;
class ResourceImporter;
struct MediaInfo;
struct FrameRequest;

// Codes answered by GetResourceKind.
enum ResourceKind : int32_t {
    kResourceKindOther = 0,    // placeholders, node-generated data, videos, baked animations
    kResourceKindData = 1,     // sounds, tables, Art-Net recordings
    kResourceKindImage = 2,    // images and icons
    kResourceKindMesh = 3,     // meshes and scenes
    kResourceKindLookup = 4,   // colour look-up tables, face databases, materials
    kResourceKindFont = 5,     // fonts
    kResourceKindLight = 6,    // light profiles
    kResourceKindCache = 7,    // particle, field and fluid caches
    kResourceKindScript = 8,   // scripts
    kResourceKindShader = 9,   // shaders and compiled shader collections
};

class Resource : public Core::RefCounter, public TreeNode {
public:
    // Takes a reference on the importer when there is one.
    explicit Resource(ResourceImporter* importer = nullptr);
    // A resource without an importer carrying the given id (sub-resources made by code).
    explicit Resource(uint32_t id);

    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // --- what the type tells -------------------------------------------------------------
    // The resource type id, a GUID text; empty in the base.
    virtual const char* GetTypeId() const { return ""; }
    // The display name, as a rule the source file's path without its drive; empty here.
    virtual std::string GetName() const { return std::string(); }
    // The type label ("Image"...); empty here.
    virtual std::string GetTypeName() const { return std::string(); }
    // "Loaded in %.2fs" when the load was timed, else empty.
    virtual std::string GetInfo() const;
    // The class id of the node type that normally presents the resource; empty here.
    virtual std::string GetNodeClassId() const { return std::string(); }
    // A second node type (videos); GetNodeClassId in the base.
    virtual std::string GetAlternateNodeClassId() const { return GetNodeClassId(); }
    // Sets the resource into the matching property of the node; nothing here.
    virtual void ApplyToNode(Node* node);
    // ApplyToNode in the base.
    virtual void ApplyToAlternateNode(Node* node) { ApplyToNode(node); }
    virtual bool IsSourceCodeResource() const { return false; }
    // Draws the resource as a full-view preview where the type can; false here.
    virtual bool DrawPreview() { return false; }
    // Adds the actions the type offers; none here.
    virtual void GetActions(std::vector<ResourceAction>& actions);
    // Runs a named action; nothing here.
    virtual void ExecuteAction(const std::string& action, void* ownerWindow);
    // Copies run-time state that must be saved into the importer's properties, just
    // before the resource is written; nothing here.
    virtual void SyncToImporter() {}

    // --- offline switch ----------------------------------------------------------------
    // A resource can be taken offline when its importer declares the number property
    // "Resource Offline" in the unnamed group.
    virtual bool IsOffline() const;
    // Sets that property from "1" or "0"; nothing without it.
    virtual void SetOffline(bool offline);
    virtual bool HasOfflineSetting() const;

    // --- loading and drawing -------------------------------------------------------------
    // Whether the payload exists; true here.
    virtual bool IsLoaded() const { return true; }
    // Called on every resource after a project was loaded; nothing here.
    virtual void FinishLoading() {}
    // Fills frame size and timing (videos); false here.
    virtual bool GetMediaInfo(MediaInfo* info);
    virtual int32_t GetResourceKind() const { return kResourceKindOther; }
    // Draws the requested frame (videos); true here.
    virtual bool DrawFrame(FrameRequest* request, uint32_t flags);

    // --- tree node -------------------------------------------------------------------------
    int32_t GetTreeNodeType() const override { return kTreeNodeResource; }
    // Hands the resource itself to the iterator; sub-resources are not visited. A null
    // iterator is reported.
    void Accept(TreeNodeIterator* iterator) override;

    // --- fields ------------------------------------------------------------------------------
    ResourceImporter* GetImporter() const { return m_importer; }
    Resource* GetParent() const { return m_parent; }
    void SetParent(Resource* parent) { m_parent = parent; }
    void SetId(uint32_t id) { m_id = id; }
    uint32_t GetId() const { return m_id; }
    void SetDescription(const std::string& description) { m_description = description; }
    const std::string& GetDescription() const { return m_description; }
    void SetReflectChanges(bool reflect) { m_reflectChanges = reflect; }
    bool GetReflectChanges() const { return m_reflectChanges; }
    // Seconds the last import took; 0 or less: not timed.
    void SetLoadTime(float seconds) { m_loadTime = seconds; }
    float GetLoadTime() const { return m_loadTime; }

    // --- sub-resources -----------------------------------------------------------------------
    // Appends the sub-resource, becomes its parent and takes a reference. Null and the
    // resource itself are refused.
    bool AddSubResource(Resource* resource);
    // Releases every sub-resource and empties the list.
    void ReleaseSubResources();
    uint32_t GetNumSubResources() const { return static_cast<uint32_t>(m_subResources.size()); }
    // Null beyond the count.
    Resource* GetSubResource(uint32_t index) const;
    // The first sub-resource whose id equals the given one, or null.
    Resource* FindSubResource(uint32_t id) const;

    // --- setting up nodes ----------------------------------------------------------------------
    // The number a node's resource property holds for this resource: the id of a top-level
    // resource; for a sub-resource the parent's id in the low 16 bits and its own id above.
    uint32_t GetReferenceNumber() const;
    // The steps every ApplyToNode takes for one property: only on a node that owns its data
    // (kind 0, not an instance), find the property `name` of the group "Attributes", set it
    // from the text (the number as "%d") and tell the node. False, nothing changed, for a
    // null node, an instance or a node without the property.
    static bool SetupNodeProperty(Node* node, const char* name, int32_t value);
    static bool SetupNodeProperty(Node* node, const char* name, const std::string& text);
    // Whether the node is an effect node of that class id (compared character for character).
    static bool IsNodeOfClass(const Node* node, const char* classId);

    // --- reload --------------------------------------------------------------------------------
    // Makes a fresh resource from a fresh importer of this resource's importer class (the
    // class id of its class information), made by the current document's factories, with
    // this importer's settings copied by position. The new resource (one reference for the
    // caller) keeps this resource's id, description and reflect-changes flag; this one is
    // left as it was. False, with the out pointer untouched, when there is no current
    // document, no importer, no importer of the class or the import fails.
    bool Reload(Resource** resource);

protected:
    // Releases the sub-resources and the importer; an importer whose last-made resource is
    // this one forgets it first.
    ~Resource() override;

private:
    ResourceImporter* m_importer = nullptr;
    Resource* m_parent = nullptr;
    uint32_t m_id = 0;
    std::string m_description;
    bool m_reflectChanges = false;
    float m_loadTime = -1.0f;
    std::vector<Resource*> m_subResources;
};

} // namespace Orvane::FXBase
