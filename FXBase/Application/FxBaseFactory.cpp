#include "FXBase/Application/FxBaseFactory.h"

#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Effect/DummyEffect.h"
#include "FXBase/Effect/GroupNode.h"

namespace Orvane::FXBase {

bool InitFxBaseFactory(Factory& factory)
{
    EffectClassInfo placeholder;
    placeholder.m_classId = DummyEffect::kClassId;
    placeholder.m_name = DummyEffect::kName;
    placeholder.m_category = "Test";
    placeholder.m_description = DummyEffect::kName;
    placeholder.m_colour = DummyEffect::kDefaultColour;
    factory.AddEffectClass(placeholder, &DummyEffect::Construct);
    GroupNode::RegisterClass(factory);
    return true;
}

} // namespace Orvane::FXBase
