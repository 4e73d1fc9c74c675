#pragma once
// The "Bone" node type: a 3D node whose engine bone carries, for the skeleton deformation
// of deformed objects, a weight-map name, a strength, a rest pose, a rest length and
// rotation limits. Bones hang under bones through child links; the actions
// "Record Rest Pose" and "Reset To Rest Pose" work on a bone and on its child bones.

#include "fwd/Bone.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Orvane::FwdFX {

class FwdBone : public FwdBaseNode {
public:
    FwdBone();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // "Record Rest Pose" and "Reset To Rest Pose".
    void GetActions(std::vector<FXBase::NodeAction>& list) override;
    // Runs the action of exactly that name; other names do nothing.
    void ExecuteAction(const std::string& name) override;
    // The base binding, then the bone settings (limits in radians): into a given bone
    // target, else into the own engine bone.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Bone"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    // Records the engine bone's last evaluated transform as the rest pose (and the first
    // child bone's distance as the rest length), then does the same for the child bones
    // linked to it. Nothing outside a layer.
    void RecordRestPose();
    // Sets the transform properties to the rest pose, here and on the child bones.
    // Nothing outside a layer.
    void ResetToRestPose();

protected:
    ~FwdBone() override;

private:
    // The bones one action visits: each once, also when bone links form a cycle.
    using VisitedBones = std::set<const FwdBone*>;

    void RecordRestPose(VisitedBones& visited);
    void ResetToRestPose(VisitedBones& visited);
    // The child bones of the layer linked from this node: not instances, same class id.
    std::vector<FwdBone*> LinkedChildBones() const;

    Fwd::Bone m_engineNode;
    int32_t m_active = 1;
    std::string m_weightMapName;
    int32_t m_weightMapOnly = 0;
    // Rest position x, y, z; rest heading, pitch, bank.
    float m_restPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_restRotation[3] = {0.0f, 0.0f, 0.0f};
    float m_restLength = 1.0f;
    float m_boneStrength = 1.0f;
    // Minimum and maximum, in degrees.
    float m_headingLimits[2] = {-360.0f, 360.0f};
    float m_pitchLimits[2] = {-360.0f, 360.0f};
    float m_bankLimits[2] = {-360.0f, 360.0f};
};

} // namespace Orvane::FwdFX
