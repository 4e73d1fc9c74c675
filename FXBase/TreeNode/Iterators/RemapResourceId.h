#pragma once
// Points every resource property of a walked subtree that refers to one resource (or to
// one of its sub-resources) at another resource, keeping the sub-resource part, or at
// nothing (0) when no new resource is given; with notify, each changed property's owner
// is told.

#include "FXBase/TreeNode/TreeNode.h"

namespace Orvane::FXBase {

class Resource;

class RemapResourceId : public TreeNodeIterator {
public:
    // Neither resource is referenced: both must outlive the walk.
    RemapResourceId(Resource* oldResource, Resource* newResource, bool notify)
        : m_oldResource(oldResource), m_newResource(newResource), m_notify(notify)
    {
    }

    void Visit(TreeNode* node) override;

private:
    Resource* m_oldResource;
    Resource* m_newResource;
    bool m_notify;
};

} // namespace Orvane::FXBase
