#pragma once
// The rigid-body properties shared by the nodes that can be bodies of the GPU rigid-body
// simulation (the 3D object node, the rigid-body node...): dynamics mode, collision shape,
// the shape's dimensions and the hull mode, declared in a group the owner chooses, answered
// to the editor, and handed to the engine node's rigid-body shape. A plain member object of
// its owner, not a property group itself.

#include <cstdint>
#include <string>

namespace Orvane::FXBase {
class PropertyInfoRequest;
}
namespace Orvane::Fwd {
struct RigidBodyShape;
}

namespace Orvane::FwdFX {

class FwdBaseNode;

class RigidBodyPropertyGroup {
public:
    RigidBodyPropertyGroup() = default;

    // Stores owner and group name and declares the eight properties in that group.
    void AddProperties(FwdBaseNode* owner, const std::string& groupName);
    // Binds the four dimensions (channel 0) into the shape's envelopes, then copies mode,
    // shape, the apply-to-transform flag (the inverse of the rendering-only switch) and the
    // hull mode.
    void SyncEngineNode(FwdBaseNode* owner, Fwd::RigidBodyShape& shape);
    // Answers widgets, option lists and editable states of the set's properties (and the
    // accepted class of any "Shader"); false for everything else.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request);

    int32_t GetShape() const { return m_shape; }
    const std::string& GetGroupName() const { return m_groupName; }

private:
    FwdBaseNode* m_owner = nullptr;
    float m_sphereRadius = 1.0f;
    float m_boxSize[3] = {1.0f, 1.0f, 1.0f};
    int32_t m_dynamicsMode = 1;
    int32_t m_shape = 3;
    int32_t m_transformForRenderingOnly = 0;
    int32_t m_convexHullMode = 4;
    std::string m_groupName;
};

} // namespace Orvane::FwdFX
