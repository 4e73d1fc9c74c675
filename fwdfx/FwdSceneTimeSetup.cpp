#include "fwdfx/FwdSceneTimeSetup.h"

#include "FXBase/Resource/Resource.h"

#include <cstdio>

namespace Orvane::FwdFX {

namespace {
constexpr const char* kImportedSceneNodeClassId = "323A7C44-458B-45A9-B568-61458E37AA3D";
} // namespace

void SetupSceneTimeNode(const FXBase::Resource& resource, FXBase::Node* node, bool hasTiming, float endTime,
                        double frameRate)
{
    if (!FXBase::Resource::IsNodeOfClass(node, kImportedSceneNodeClassId))
        return;
    FXBase::Resource::SetupNodeProperty(node, "3D Scene", static_cast<int32_t>(resource.GetId()));
    if (!hasTiming)
        return;
    const float loopEnd = endTime > 0.1f ? endTime : 0.1f;
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(loopEnd));
    FXBase::Resource::SetupNodeProperty(node, "Loop End", std::string(text));
    FXBase::Resource::SetupNodeProperty(node, "Locked Frame Rate", static_cast<int32_t>(frameRate + 0.5));
}

} // namespace Orvane::FwdFX
