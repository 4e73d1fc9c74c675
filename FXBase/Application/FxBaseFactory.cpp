#include "FXBase/Application/FxBaseFactory.h"

#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Effect/DummyEffect.h"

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
    return true;
}

} // namespace Orvane::FXBase
