#pragma once
// The colour-correct modifier as the nodes that read it see it: a modifier holding a 4 x 4
// colour matrix that image nodes multiply into the colour of what they draw (row vectors:
// a colour c becomes c x M). Building the matrix from brightness, contrast, saturation,
// hue and amount comes with the modifier nodes; here it stays what its owner set.

#include "Core/Math/Matrix.h"
#include "scenegraph/BaseModifierNode.h"
#include "scenegraph/NodeTypePrimes.h"

namespace Orvane::Scenegraph {

class ColourCorrectModifierNode : public BaseModifierNode {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::ColourCorrectModifierNode");
    static constexpr uint64_t kTypeId = BaseModifierNode::kTypeId * kPrime;

    ColourCorrectModifierNode();
    ~ColourCorrectModifierNode() override;

    uint64_t GetTypeId() const override;

    const Core::Matrix4& GetColourMatrix() const { return m_colourMatrix; }
    void SetColourMatrix(const Core::Matrix4& matrix) { m_colourMatrix = matrix; }

private:
    Core::Matrix4 m_colourMatrix; // identity
};

} // namespace Orvane::Scenegraph
