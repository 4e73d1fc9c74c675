#include "fwd/FractureMoNode.h"

#include "Core/Math/BoundingBox.h"
#include "Core/Math/Matrix.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Scenegraph {

namespace {

Core::Vector3 WorldCentre(BaseNode& node)
{
    Core::BoundingBox bounds;
    node.GetLocalBounds(bounds);
    const Core::Vector3 centre((bounds.min.x + bounds.max.x) * 0.5f, (bounds.min.y + bounds.max.y) * 0.5f,
                               (bounds.min.z + bounds.max.z) * 0.5f);
    return Core::TransformPoint(centre, node.m_world);
}

} // namespace

FractureMoNode::FractureMoNode()
{
    m_effectorsInput.AddAcceptedType(BaseMoEffectorNode::kPrime);
}

FractureMoNode::~FractureMoNode()
{
    m_pieces.Free();
}

uint32_t FractureMoNode::GetInputs(InputList& out)
{
    out.Add(&m_effectorsInput);
    return Node::GetInputs(out);
}

void FractureMoNode::CollectPieces(BaseNode* node, RenderContext& context)
{
    if (!node)
        return;
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) {
        BaseNode* child = node->GetChild(i);
        if (!child)
            continue; // child lists hold no null entries; passed over should one appear
        child->ComputeTransform(context, node);
        if (child->IsKindOf(kObjectNodeKind)) {
            FracturePiece piece;
            piece.m_position = WorldCentre(*child);
            piece.m_node = child;
            m_pieces.PushBack(piece);
        }
        CollectPieces(child, context);
    }
}

void FractureMoNode::ApplyEffectors()
{
    for (uint32_t i = 0; i < m_effectorsInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_effectorsInput.GetNode(i);
        if (!node || !node->IsKindOf(BaseMoEffectorNode::kPrime))
            continue;
        static_cast<BaseMoEffectorNode*>(node)->Apply(m_pieces.GetBuffer(), m_pieces.GetCount(), m_world);
    }
}

void FractureMoNode::UpdateChildren(BaseNode*, RenderContext* context, BaseRenderManager* renderManager)
{
    if (!context || !IsActiveAtTime(context->m_globalTime) || !(m_flags & kFlagActive))
        return;
    context->m_parentStack.PushBack(this);
    m_pieces.Clear();
    CollectPieces(this, *context);
    ApplyEffectors();

    const Core::Matrix4 world = m_world;
    for (uint32_t i = 0; i < m_pieces.GetCount(); ++i) {
        const FracturePiece entry = *m_pieces.At(i);
        BaseNode* piece = entry.m_node;
        if (!piece)
            continue;
        Core::Matrix4 t = Core::Matrix4::Scaling(entry.m_scale) *
                          Core::Matrix4::RotationHPB(entry.m_rotation.x, entry.m_rotation.y, entry.m_rotation.z);
        const Core::Vector3 offset = entry.m_position - WorldCentre(*piece);
        t.SetTranslation(offset.x, offset.y, offset.z);
        const Core::Matrix4 local =
            piece->IsKindOf(Node::kTypeId) ? static_cast<Node*>(piece)->m_localMatrix : Core::Matrix4();
        // The piece is updated as a child of this node, whose world matrix stands in for the
        // piece's parent frame with the entry's transform ahead of the piece's local one.
        m_world = Core::Matrix4::Inverse(local) * t * local * piece->m_parentFrame;
        piece->Update(this, context, renderManager);
        m_world = world;
    }
    context->m_parentStack.PopBack();
}

} // namespace Orvane::Scenegraph
