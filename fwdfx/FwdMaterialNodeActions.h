#pragma once
// The texture-caching actions every material node offers ("Cache Material", "Cache All
// Materials", "Cache Selected Materials"). The generic and the typed material nodes hand
// their GetActions and ExecuteAction here, so that the caching code lives in one place.

#include <string>
#include <vector>

namespace Orvane::FXBase {
class Effect;
struct NodeAction;
} // namespace Orvane::FXBase
namespace Orvane::Fwd {
class MaterialNode;
}

namespace Orvane::FwdFX::FwdMaterialNodeActions {

// Appends the node's caching actions to the list.
void GetActions(std::vector<FXBase::NodeAction>& list);
// Runs the caching action of that exact label (compared case-sensitively) on the node and
// its engine material; any other label does nothing.
void Execute(FXBase::Effect* node, Fwd::MaterialNode* material, const std::string& label);

} // namespace Orvane::FwdFX::FwdMaterialNodeActions
