#include "FXBase/Application/Node.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Guid.h"
#include "FXBase/Property/Property.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Application\\Node";
}

Node::Node()
{
    SetOwnerNode(this);
}

Node::~Node() = default;

void Node::Accept(TreeNodeIterator* iterator)
{
    ORV_ASSERT_AT(kModule, 1409, iterator != 0) << "invalid iterator";
    if (!iterator)
        return;
    iterator->Visit(this);
    PropertyManager::Accept(iterator);
}

void Node::OnPropertyChanged(Property* property)
{
    if (property)
        property->Evaluate(0.0f, true);
}

void Node::OnEvent(Event*) {}

void Node::GenerateGuid()
{
    m_guid = NewGuidText();
}

} // namespace Orvane::FXBase
