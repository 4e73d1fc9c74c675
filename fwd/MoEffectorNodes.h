#pragma once
// The cloner effectors that scene importers make (default-constructed) for the effectors of
// an imported scene: plain, target, randomise and sine. Each is a kind of its own over the
// effector base; their effect on clone records grows here. Main thread only.

#include "fwd/BaseMoEffectorNode.h"
#include "scenegraph/NodeTypePrimes.h"

namespace Orvane::Fwd {

using Scenegraph::BaseMoEffectorNode;

class PlainMoEffectorNode : public BaseMoEffectorNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::PlainMoEffectorNode");
    static constexpr uint64_t kTypeId = BaseMoEffectorNode::kTypeId * kPrime;
    PlainMoEffectorNode();
    ~PlainMoEffectorNode() override;
    uint64_t GetTypeId() const override { return kTypeId; }
};

class TargetMoEffectorNode : public BaseMoEffectorNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::TargetMoEffectorNode");
    static constexpr uint64_t kTypeId = BaseMoEffectorNode::kTypeId * kPrime;
    TargetMoEffectorNode();
    ~TargetMoEffectorNode() override;
    uint64_t GetTypeId() const override { return kTypeId; }
};

class RandomiseMoEffectorNode : public BaseMoEffectorNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::RandomiseMoEffectorNode");
    static constexpr uint64_t kTypeId = BaseMoEffectorNode::kTypeId * kPrime;
    RandomiseMoEffectorNode();
    ~RandomiseMoEffectorNode() override;
    uint64_t GetTypeId() const override { return kTypeId; }
};

class SineMoEffectorNode : public BaseMoEffectorNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::SineMoEffectorNode");
    static constexpr uint64_t kTypeId = BaseMoEffectorNode::kTypeId * kPrime;
    SineMoEffectorNode();
    ~SineMoEffectorNode() override;
    uint64_t GetTypeId() const override { return kTypeId; }
};

} // namespace Orvane::Fwd
