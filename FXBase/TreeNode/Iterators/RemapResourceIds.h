#pragma once
// Carries the resource references of a walked subtree over from one resource manager to
// another: each referenced resource of the source is found in the target by name (exact,
// letter case counts) or brought over, made again by a fresh importer of its class or, as
// placeholders, by a placeholder importer carrying its class and settings; the property
// then refers to the target's resource. A reference to a sub-resource maps its parent and
// keeps the sub-resource part. A reference the source cannot resolve, or a resource that
// cannot be brought over, becomes 0. With notify, each changed property's owner is told.

#include "FXBase/TreeNode/TreeNode.h"

namespace Orvane::FXBase {

class Resource;
class ResourceManager;

class RemapResourceIds : public TreeNodeIterator {
public:
    // Neither manager is owned: both must outlive the walk.
    RemapResourceIds(ResourceManager* source, ResourceManager* target, bool notify, bool asPlaceholders)
        : m_source(source), m_target(target), m_notify(notify), m_asPlaceholders(asPlaceholders)
    {
    }

    void Visit(TreeNode* node) override;

private:
    // The target's resource for the source resource, with one reference for the caller;
    // null when it cannot be had.
    Resource* MapResource(Resource* source);
    Resource* FindByName(Resource* source) const;
    Resource* Import(Resource* source);
    Resource* MakePlaceholder(Resource* source);
    // Gives the resource the target's lowest free id and adds it there.
    void AddToTarget(Resource* resource);

    ResourceManager* m_source;
    ResourceManager* m_target;
    bool m_notify;
    bool m_asPlaceholders;
};

} // namespace Orvane::FXBase
