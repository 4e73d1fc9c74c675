#pragma once
// The caching actions every material node offers ("Cache Material", "Cache All Materials",
// "Cache Selected Materials"), as free functions so that each material node class can
// append and run them from its GetActions and ExecuteAction.

#include <string>
#include <vector>

namespace Orvane::FXBase {
class Node;
struct NodeAction;
} // namespace Orvane::FXBase

namespace Orvane::FwdFX {

// Appends the three caching actions, each with the extension ".dds", kind 1 and the flags
// 1, 0, 1.
void AppendMaterialCacheActions(std::vector<FXBase::NodeAction>& list);

// Runs the caching action of that exact label (letter case counts) for the material node;
// false when the label names none of them.
bool ExecuteMaterialCacheAction(FXBase::Node* node, const std::string& label);

} // namespace Orvane::FwdFX
