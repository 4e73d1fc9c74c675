#include "fwd/ObjectInstancerNode.h"

#include "fwd/ObjectNode.h"

namespace Orvane::Fwd {

ObjectInstancerNode::ObjectInstancerNode() { m_instanceInput.AddAcceptedType(ObjectNode::kTypeId); }

ObjectInstancerNode::ObjectInstancerNode(const char* name, const char* idText)
    : ObjectInstancerNode()
{
    SetName(name);
    SetIdText(idText);
}

ObjectInstancerNode::~ObjectInstancerNode() = default;

uint32_t ObjectInstancerNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_instanceInput);
    return Node::GetInputs(out);
}

} // namespace Orvane::Fwd
