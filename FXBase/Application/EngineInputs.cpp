// Linkable entries of engine nodes, shared by effects and child nodes.

#include "Core/Renderer/NodeInput.h"
#include "FXBase/Application/NodeInputList.h"
#include "scenegraph/BaseNode.h"

#include <string>
#include <vector>

namespace Orvane::FXBase {

namespace {

[[maybe_unused]] std::string ToText(const char* text)
{
    return text ? std::string(text) : std::string();
}
[[maybe_unused]] std::string ToText(const std::string& text)
{
    return text;
}

// The name an animated object is linked by. The engine's animated-object interface may
// not carry a name; such objects offer no linkable entry.
template <class T>
std::string AnimatedObjectName(const T* object)
{
    if constexpr (requires { object->GetName(); })
        return ToText(object->GetName());
    else if constexpr (requires { object->m_name; })
        return ToText(object->m_name);
    else
        return std::string();
}

// The engine node's inputs; the first call counts them so every input is seen.
std::vector<Core::NodeInput*> GetEngineInputs(Scenegraph::BaseNode& node)
{
    Scenegraph::InputList counter(nullptr, 0);
    node.GetInputs(counter);
    std::vector<Core::NodeInput*> inputs(counter.GetCount());
    Scenegraph::InputList list(inputs.data(), static_cast<uint32_t>(inputs.size()));
    node.GetInputs(list);
    inputs.resize(list.GetStoredCount());
    return inputs;
}

std::vector<Scenegraph::AnimatedObject*> GetEngineAnimatedObjects(Scenegraph::BaseNode& node)
{
    Scenegraph::AnimatedObjectList counter(nullptr, 0);
    node.GetAnimatedObjects(counter);
    std::vector<Scenegraph::AnimatedObject*> objects(counter.GetCount());
    Scenegraph::AnimatedObjectList list(objects.data(), static_cast<uint32_t>(objects.size()));
    node.GetAnimatedObjects(list);
    objects.resize(list.GetStoredCount());
    return objects;
}

bool HasName(const char* name)
{
    return name && name[0] != '\0';
}

} // namespace

void CollectEngineLinkableNames(Scenegraph::BaseNode* engineNode, std::vector<std::string>& list,
                                bool onlyUnconnected)
{
    if (!engineNode)
        return;
    for (Core::NodeInput* input : GetEngineInputs(*engineNode)) {
        if (!input || !HasName(input->GetName()))
            continue;
        if (onlyUnconnected && input->GetConnectionCount() > 0)
            continue;
        list.emplace_back(input->GetName());
    }
    if (onlyUnconnected)
        return;
    for (Scenegraph::AnimatedObject* object : GetEngineAnimatedObjects(*engineNode)) {
        const std::string name = object ? AnimatedObjectName(object) : std::string();
        if (!name.empty())
            list.push_back(name);
    }
}

void CollectEngineInputRecords(Scenegraph::BaseNode* engineNode, NodeInputRecords& records, bool onlyUnconnected)
{
    if (!engineNode)
        return;
    for (Core::NodeInput* input : GetEngineInputs(*engineNode)) {
        if (!input || !HasName(input->GetName()))
            continue;
        if (onlyUnconnected && input->GetConnectionCount() > 0)
            continue;
        NodeInputRecord& record = records.emplace_back();
        record.m_name = input->GetName();
        record.m_input = input;
        record.m_connected = input->GetFlags() != 0;
    }
    if (onlyUnconnected)
        return;
    for (Scenegraph::AnimatedObject* object : GetEngineAnimatedObjects(*engineNode)) {
        const std::string name = object ? AnimatedObjectName(object) : std::string();
        if (name.empty())
            continue;
        NodeInputRecord& record = records.emplace_back();
        record.m_name = name;
    }
}

} // namespace Orvane::FXBase
