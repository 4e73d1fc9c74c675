#pragma once
// A typed project resource (an image, a video, a 3D object, a font...): an id within its
// resource manager, its sub-resources (each a resource with an id of its own, one
// reference held on each) and the class id of its type. Reference counted.

#include "Core/System/RefCounter.h"
#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>
#include <vector>

namespace Orvane::FXBase {

class Resource : public TreeNode, public Core::RefCounter {
public:
    Resource() = default;
    explicit Resource(uint32_t id) : m_id(id) {}

    int32_t GetTreeNodeType() const override { return kTreeNodeResource; }
    // Visits the resource; a resource has no children in the walk.
    void Accept(TreeNodeIterator* iterator) override;

    // The class id text of the resource's type; empty for the base.
    virtual const char* GetClassId() const { return ""; }

    void SetId(uint32_t id) { m_id = id; }
    uint32_t GetId() const { return m_id; }

    // Appends the sub-resource and takes a reference. Null is refused.
    bool AddSubResource(Resource* resource);
    uint32_t GetNumSubResources() const { return static_cast<uint32_t>(m_subResources.size()); }
    Resource* GetSubResource(uint32_t index) const;
    // The sub-resource whose own id is `id`, or null.
    Resource* FindSubResource(uint32_t id) const;

protected:
    ~Resource() override;

private:
    uint32_t m_id = 0;
    std::vector<Resource*> m_subResources;
};

} // namespace Orvane::FXBase
