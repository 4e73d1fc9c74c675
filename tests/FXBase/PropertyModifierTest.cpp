// Modifier chains and the modifier base: ownership, moving, masks, the base's answers and
// cloning through the factory manager.
#include "FXBaseTestUtil.h"
#include "LogCapture.h"

#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyModifierManager.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyString.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

using Testing::AddModifier;
using Testing::CurrentDocument;
using Testing::Ref;

// Counts its instances, so tests see deletions.
class CountedModifier : public PropertyModifier {
public:
    static int s_alive;
    explicit CountedModifier(int id) : m_id(id) { ++s_alive; }
    ~CountedModifier() override { --s_alive; }
    int m_id;
};
int CountedModifier::s_alive = 0;

std::vector<int> Order(const PropertyModifierManager& chain)
{
    std::vector<int> ids;
    for (uint32_t i = 0; i < chain.GetNumModifiers(); ++i)
        ids.push_back(static_cast<CountedModifier*>(chain.GetModifier(i))->m_id);
    return ids;
}

TEST(PropertyModifierManager, MoveModifier)
{
    struct Case {
        int modifier;
        int anchor;
        bool before;
        bool result;
        std::vector<int> order;
    };
    const Case cases[] = {
        {3, 1, true, true, {3, 1, 2}},
        {3, 1, false, true, {1, 3, 2}},
        {1, 3, false, true, {2, 3, 1}},
        {2, 2, true, false, {1, 2, 3}},  // the modifier as its own anchor
        {2, 99, true, false, {1, 2, 3}}, // an anchor outside the chain
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modifier * 100 + c.anchor);
        {
            PropertyModifierManager chain;
            CountedModifier* m[4] = {nullptr, new CountedModifier(1), new CountedModifier(2), new CountedModifier(3)};
            for (int i = 1; i <= 3; ++i)
                chain.AddModifier(m[i]);
            CountedModifier outside(99);
            PropertyModifier* anchor = c.anchor == 99 ? &outside : m[c.anchor];
            EXPECT_EQ(chain.MoveModifier(m[c.modifier], anchor, c.before), c.result);
            EXPECT_EQ(Order(chain), c.order);
            EXPECT_EQ(m[c.modifier]->GetOwnerManager(), &chain);
        }
        EXPECT_EQ(CountedModifier::s_alive, 0);
    }

    PropertyModifierManager chain;
    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(chain.MoveModifier(nullptr, nullptr, true));
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "invalid param");
    EXPECT_EQ(records[0].line, 194);
}

TEST(PropertyModifierManager, OwnershipOfAddDetachRemove)
{
    {
        PropertyModifierManager chain;
        auto* a = new CountedModifier(1);
        auto* b = new CountedModifier(2);
        EXPECT_TRUE(chain.AddModifier(a));
        EXPECT_TRUE(chain.AddModifier(b));
        EXPECT_EQ(a->GetOwnerManager(), &chain);

        CountedModifier outsider(3);
        EXPECT_FALSE(chain.DetachModifier(&outsider));
        EXPECT_FALSE(chain.RemoveModifier(&outsider));
        EXPECT_EQ(CountedModifier::s_alive, 3);

        EXPECT_TRUE(chain.DetachModifier(a));
        EXPECT_EQ(a->GetOwnerManager(), nullptr);
        EXPECT_EQ(CountedModifier::s_alive, 3);
        delete a;
        EXPECT_TRUE(chain.RemoveModifier(b));
        EXPECT_EQ(CountedModifier::s_alive, 1);
        chain.AddModifier(new CountedModifier(4));

        Orvane::Test::LogCapture cap;
        EXPECT_FALSE(chain.AddModifier(nullptr));
        EXPECT_EQ(chain.GetModifier(1), nullptr);
        auto records = cap.Records();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].text, "invalid modifier");
        EXPECT_EQ(records[0].line, 42);
        EXPECT_EQ(records[1].text, "index out of bounds");
        EXPECT_EQ(records[1].expression, "index < GetNumModifiers()");
        EXPECT_EQ(records[1].line, 64);
    }
    // The chain deleted what it held.
    EXPECT_EQ(CountedModifier::s_alive, 0);
}

TEST(PropertyModifier, BaseIsTheIdentityOnAllChannels)
{
    PropertyModifierManager chain;
    chain.AddModifier(new PropertyModifier());
    chain.AddModifier(new PropertyModifier());
    UpdateContext context;
    EXPECT_EQ(chain.ApplyModifiers(context, 3.5f), 3.5f);

    PropertyModifier modifier;
    EXPECT_EQ(modifier.GetChannelMask(), 0xFFFFFFFFu);
    EXPECT_EQ(modifier.GetOwnerModifier(), &modifier);
    modifier.ToggleChannel(1);
    modifier.ToggleChannel(32);
    modifier.ToggleChannel(1000);
    EXPECT_EQ(modifier.GetChannelMask(), 0xFFFFFFFDu);
    EXPECT_FALSE(modifier.ActsOnChannel(1));
    EXPECT_FALSE(modifier.ActsOnChannel(32));
}

TEST(PropertyModifier, AnswersAboutItsOwnProperties)
{
    PropertyModifier modifier;
    float f = 0;
    int32_t i = 0;
    std::string s;
    PropertyNumber* number = modifier.AddPropertyFloat("G", "Amount", "0", &f);
    PropertyNumber* integer = modifier.AddPropertyInt("G", "Steps", "0", &i);
    PropertyString* string = modifier.AddPropertyString("G", "Name", "", &s);
    PropertyNumber* colour = modifier.AddPropertyFloat("G", "Colour", "1,1,1", nullptr);

    const struct {
        int32_t kind;
        Property* property;
        bool answered;
        float step;
    } steps[] = {
        {kInfoStep, number, true, 0.1f},
        {kInfoStep, integer, true, 1.0f},
        {kInfoStep, string, false, 1.0f},
    };
    for (const auto& c : steps) {
        PropertyInfoRequest request(c.kind, c.property);
        EXPECT_EQ(modifier.GetPropertyInfo(request), c.answered);
        EXPECT_EQ(request.m_step, c.step);
    }

    PropertyInfoRequest animatable(kInfoAnimatable, integer);
    EXPECT_TRUE(modifier.GetPropertyInfo(animatable));
    EXPECT_TRUE(animatable.m_animatable);
    PropertyInfoRequest names(kInfoChannelNames, colour);
    EXPECT_TRUE(modifier.GetPropertyInfo(names));
    ASSERT_EQ(names.m_channelNames.GetCount(), 3u);
    EXPECT_EQ(*names.m_channelNames.At(2), "ch-3");
    PropertyInfoRequest range(kInfoRange, number);
    EXPECT_FALSE(modifier.GetPropertyInfo(range));
    PropertyInfoRequest none(kInfoWidget, nullptr);
    EXPECT_FALSE(modifier.GetPropertyInfo(none));
}

TEST(PropertyModifier, CloneThroughTheFactoryManager)
{
    AddModifier modifier;
    modifier.SetChannelMask(5);
    modifier.SetExpanded(true);
    static_cast<PropertyNumber*>(modifier.FindProperty("Settings", "Amount"))->SetChannelValue(0, 2.0f);

    {
        CurrentDocument document;
        PropertyModifier* clone = modifier.Clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetClassId(), AddModifier::kClassId);
        EXPECT_EQ(clone->GetChannelMask(), 5u);
        EXPECT_TRUE(clone->IsExpanded());
        EXPECT_EQ(clone->GetOwnerManager(), nullptr);
        EXPECT_EQ(static_cast<AddModifier*>(clone)->m_amount, 2.0f);
        delete clone;
        EXPECT_EQ(document->GetFactoryManager()->CreatePropertyModifier("unknown"), nullptr);
    }

    // Without a document (and so without factories) the class cannot be created.
    Orvane::Test::LogCapture cap;
    EXPECT_EQ(modifier.Clone(), nullptr);
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "unable to create propertyModifier: Add");
    EXPECT_EQ(records[0].file, "Property\\PropertyModifier");
    EXPECT_EQ(records[0].line, 66);
}

TEST(FactoryManager, ListsCataloguesAndIsTheSingleInstance)
{
    EXPECT_EQ(FactoryManager::GetInstance(), nullptr);
    FactoryManager* manager = FactoryManager::Acquire();
    EXPECT_EQ(FactoryManager::GetInstance(), manager);
    EXPECT_EQ(FactoryManager::Acquire(), manager);
    EXPECT_EQ(manager->GetRefCount(), 2u);
    EXPECT_EQ(manager->CreatePropertyModifier(AddModifier::kClassId), nullptr);

    manager->AddFactory(std::make_unique<Factory>(&Testing::TestModifierCatalogue));
    EXPECT_FALSE(manager->Initialise());
    Factory factory(&Testing::TestModifierCatalogue);
    ASSERT_EQ(factory.GetNumModifiers(), 1u);
    EXPECT_EQ(factory.GetModifierEntry(0).m_name, "Add");
    EXPECT_EQ(factory.GetModifierEntry(0).m_category, "Test");
    EXPECT_EQ(factory.GetModifierEntry(0).m_description, "Adds an amount");
    PropertyModifier* created = manager->CreatePropertyModifier(AddModifier::kClassId);
    ASSERT_NE(created, nullptr);
    delete created;
    // Class ids match exactly.
    EXPECT_EQ(manager->CreatePropertyModifier("0a1b2c3d-0000-4000-8000-000000000001"), nullptr);

    manager->Release();
    manager->Release();
    EXPECT_EQ(FactoryManager::GetInstance(), nullptr);
}

} // namespace
} // namespace Orvane::FXBase
