#pragma once
// The "Rigid Body" node type: turns the objects under it into one body of the GPU
// rigid-body simulation run by a rigid-body root node above it. It declares the shared
// rigid-body properties and the physics properties and drives the renderer's rigid-body
// node it owns. Projects of older builds that stored the rigid-body properties under their
// short names load into them.

#include "FXBase/Material/PhysicsPropertyGroup.h"
#include "fwd/RigidBodyNode.h"
#include "fwdfx/FwdBaseNode.h"
#include "fwdfx/RigidBodyPropertyGroup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FwdFX {

class FwdRigidBodyNode : public FwdBaseNode {
public:
    // The node type a rigid body is attached to ("Physics / Rigid Body Root").
    static constexpr const char* kRootClassId = "BB4DED8F-7B60-4589-9907-F1E9B39BBA9B";

    FwdRigidBodyNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base sync; then into the target when it is a rigid-body node, else the own
    // engine node: the show switch, the rigid-body shape and the physics settings.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // Sphere, plane and box need no geometry; hull and mesh shapes need an object.
    bool IsReady() override;
    void GetCompatibleClassIds(std::vector<std::string>& list) override;
    const char* GetTypeName() const override { return "Rigid Body"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    Fwd::RigidBodyNode& GetRigidBodyEngineNode() { return m_engineNode; }

protected:
    ~FwdRigidBodyNode() override;

private:
    FXBase::PhysicsPropertyGroup m_physics;
    int32_t m_showRigidBody = 0;
    RigidBodyPropertyGroup m_rigidBody;
    Fwd::RigidBodyNode m_engineNode;
};

} // namespace Orvane::FwdFX
