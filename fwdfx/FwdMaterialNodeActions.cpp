#include "fwdfx/FwdMaterialNodeActions.h"

#include "FXBase/Application/Node.h"
#include "FXBase/Effect/Effect.h"
#include "fwdfx/FwdMaterialActions.h"

namespace Orvane::FwdFX::FwdMaterialNodeActions {

void GetActions(std::vector<FXBase::NodeAction>& list) { AppendMaterialCacheActions(list); }

// The caching code finds the engine material through the node itself, so the material
// handed in is the same one it reaches.
void Execute(FXBase::Effect* node, Fwd::MaterialNode*, const std::string& label)
{
    ExecuteMaterialCacheAction(node, label);
}

} // namespace Orvane::FwdFX::FwdMaterialNodeActions
