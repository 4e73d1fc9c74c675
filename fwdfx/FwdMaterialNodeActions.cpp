#include "fwdfx/FwdMaterialNodeActions.h"

#include "FXBase/Application/Node.h"

namespace Orvane::FwdFX::FwdMaterialNodeActions {

// The caching actions come with the texture caching code; until then material nodes offer
// no actions and every label does nothing.
void GetActions(std::vector<FXBase::NodeAction>&) {}

void Execute(FXBase::Effect*, Fwd::MaterialNode*, const std::string&) {}

} // namespace Orvane::FwdFX::FwdMaterialNodeActions
