#include "resource/MorphNode.h"

#include "resource/BaseMorph.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectNode.h"

namespace Orvane::OrvaneResource {

MorphNode::MorphTarget::MorphTarget(const std::string& name)
    : m_name(name)
    , m_weightName(name + " Weight")
    , m_weight(0.0f)
{
    m_weight.m_name = m_weightName.c_str();
}

MorphNode::MorphNode() = default;

MorphNode::~MorphNode() = default;

void MorphNode::ResetTransforms(Scenegraph::BaseNode* parent)
{
    Node::ResetTransforms(parent);
    SyncTargets(parent);
}

uint32_t MorphNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    for (const std::unique_ptr<MorphTarget>& target : m_targets)
        out.Add(&target->m_weight);
    return out.GetCount();
}

void MorphNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Node::CopyTo(destination);
    if (!destination || destination == this || !destination->IsKindOf(kTypeId))
        return;
    auto* d = static_cast<MorphNode*>(destination);
    for (const std::unique_ptr<MorphTarget>& target : m_targets) {
        d->AddTarget(target->m_name);
        Core::Envelope::ShareKeyframe(&target->m_weight, d->FindWeightEnvelope(target->m_name));
    }
}

void MorphNode::SyncTargets(Scenegraph::BaseNode* node)
{
    const ObjectLayer* layer = nullptr;
    if (node && node->IsKindOf(ObjectNode::kTypeId))
        layer = static_cast<ObjectNode*>(node)->GetCurrentLayer();
    if (layer == m_sourceLayer && !m_targets.empty())
        return;

    std::vector<std::unique_ptr<MorphTarget>> rebuilt;
    if (layer) {
        for (const BaseMorph* morph : layer->m_morphs) {
            if (!morph)
                continue;
            // Every existing target of that name moves over with its envelope and keys.
            bool reused = false;
            for (std::unique_ptr<MorphTarget>& target : m_targets)
                if (target && target->m_name == morph->m_name) {
                    rebuilt.push_back(std::move(target));
                    reused = true;
                }
            if (!reused)
                rebuilt.push_back(std::make_unique<MorphTarget>(morph->m_name));
        }
    }
    // The targets not moved over are deleted with the old list.
    m_targets = std::move(rebuilt);
    m_sourceLayer = layer;
}

void MorphNode::AddTarget(const std::string& name)
{
    if (!FindTarget(name))
        m_targets.push_back(std::make_unique<MorphTarget>(name));
}

Scenegraph::Envelope* MorphNode::FindWeightEnvelope(const std::string& name)
{
    MorphTarget* target = FindTarget(name);
    return target ? &target->m_weight : nullptr;
}

MorphNode::MorphTarget* MorphNode::FindTarget(const std::string& name) const
{
    for (const std::unique_ptr<MorphTarget>& target : m_targets)
        if (target->m_name == name)
            return target.get();
    return nullptr;
}

} // namespace Orvane::OrvaneResource
