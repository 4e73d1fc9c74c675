#pragma once
// The engine bone: a transform node that carries, for the skeleton deformation of
// deformed objects, the name of the weight map it moves, its strength, its rest pose and
// rest length, and the limits within which inverse-kinematics chains may turn it. The
// framework bone node writes these fields; the skinning that reads them grows here.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <string>

namespace Orvane::Scenegraph {

class Bone : public Node {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::Bone");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;

    Bone();
    ~Bone() override;

    uint64_t GetTypeId() const override { return kTypeId; }

    // The rest matrix from the rest rotation and position, placed under the parent's rest
    // matrix when the parent is a bone (any other parent, or none, leaves the bone's own
    // rest frame), and its inverse, which skinning binds points with.
    void ComputeRestPose(BaseNode* parent);

    // The weight map the bone moves ("BoneWeightMapName"); empty to bind by bone name.
    std::string m_weightMapName;
    // Set: the bone binds its weight map only and is left out of the deforming bones
    // ("BoneWeightMapOnly").
    int32_t m_weightMapOnly = 0;
    int32_t m_active = 1;
    // Rest position x, y, z and rest heading, pitch, bank, as the framework stores them.
    float m_restPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_restRotation[3] = {0.0f, 0.0f, 0.0f};
    float m_boneStrength = 1.0f;
    float m_restLength = 1.0f;
    // How the falloff of the bone's influence grows with distance (types below 2 fall off
    // linearly) and whether its strength is multiplied by the rest length
    // ("ScaleBoneStrength").
    int32_t m_falloffType = 0;
    int32_t m_scaleBoneStrength = 0;
    // Radians.
    float m_headingMinimum = -6.2831855f;
    float m_headingMaximum = 6.2831855f;
    float m_pitchMinimum = -6.2831855f;
    float m_pitchMaximum = 6.2831855f;
    float m_bankMinimum = -6.2831855f;
    float m_bankMaximum = 6.2831855f;
    // What ComputeRestPose leaves; identity until it runs.
    Core::Matrix4 m_restMatrix;
    Core::Matrix4 m_inverseRestMatrix;
};

} // namespace Orvane::Scenegraph
