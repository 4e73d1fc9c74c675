// Factories and the factory manager over small test catalogues.
#include "LogCapture.h"

#include "Core/System/XmlDocument.h"
#include "FXBase/Application/Catalogue.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Effect/StandInEffect.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

constexpr const char* kLowerId = "ab12cd34-0000-4000-8000-00000000000a";
constexpr const char* kUpperId = "AB12CD34-0000-4000-8000-00000000000A";
constexpr const char* kOtherId = "AB12CD34-0000-4000-8000-00000000000B";
constexpr const char* kHiddenId = "AB12CD34-0000-4000-8000-00000000000C";

const CatalogueRow kTestRows[] = {
    {kLowerId, "Lower", "Lower Node", "Test", 0x123456},
    {kOtherId, "Other", "Other Node", "Test", 0},
};

// Set by a test to make the construct query of the first catalogue answer null.
bool g_constructFails = false;
uint32_t g_constructed = 0;

Effect* ConstructTestRow(int32_t /*index*/)
{
    if (g_constructFails)
        return nullptr;
    ++g_constructed;
    return new StandInEffect();
}

void* TestCatalogue(int32_t query, int32_t index)
{
    return AnswerNodeCatalogue(kTestRows, 2, &ConstructTestRow, query, index);
}

// Rows 0..4, a gap at 5 and a row behind it that enumeration never reaches.
void* GappedCatalogue(int32_t query, int32_t index)
{
    static const CatalogueRow rows[] = {
        {"G0", "G0", "", "Test", 1}, {"G1", "G1", "", "Test", 1}, {"G2", "G2", "", "Test", 1},
        {"G3", "G3", "", "Test", 1}, {"G4", "G4", "", "Test", 1},
    };
    if (index == 6)
        return query == 0 ? const_cast<char*>(kHiddenId) : nullptr;
    return AnswerNodeCatalogue(rows, 5, &ConstructTestRow, query, index);
}

class Manager : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_constructFails = false;
        g_constructed = 0;
        m_manager = new FactoryManager();
    }
    void TearDown() override
    {
        m_manager->Release();
        g_constructFails = false;
    }
    Factory* AddTestFactory(CatalogueFunction catalogue = &TestCatalogue)
    {
        auto* factory = new Factory();
        factory->SetEffectCatalogue(catalogue);
        m_manager->AddFactory(factory);
        return factory;
    }

    FactoryManager* m_manager = nullptr;
};

TEST_F(Manager, MatchesExactlyWhileFactoriesIgnoreLetterCase)
{
    Factory* factory = AddTestFactory();
    Orvane::Test::LogCapture cap;
    EXPECT_EQ(m_manager->CreateEffect(kUpperId), nullptr);
    EXPECT_FALSE(m_manager->HasEffect(kUpperId));
    EXPECT_TRUE(m_manager->HasEffect(kLowerId));

    Effect* node = factory->CreateEffect(kUpperId);
    ASSERT_NE(node, nullptr);
    // The node keeps the catalogue's spelling.
    EXPECT_EQ(node->GetClassId(), kLowerId);
    node->Release();
    node = m_manager->CreateEffect(kLowerId);
    ASSERT_NE(node, nullptr);
    node->Release();
    EXPECT_TRUE(cap.Records().empty());
    EXPECT_EQ(m_manager->CreateEffect("unknown"), nullptr);
    EXPECT_TRUE(cap.Records().empty());
}

TEST_F(Manager, EnumerationEndsAtTheFirstNullClassId)
{
    Factory* factory = AddTestFactory(&GappedCatalogue);
    EXPECT_EQ(factory->GetNumEffects(), 5u);
    EXPECT_EQ(factory->CreateEffect(kHiddenId), nullptr);
    // A second registration appends the rows again.
    factory->SetEffectCatalogue(&GappedCatalogue);
    EXPECT_EQ(factory->GetNumEffects(), 10u);
    factory->Clear();
    EXPECT_EQ(factory->GetNumEffects(), 0u);
    EXPECT_EQ(factory->CreateEffect("G0"), nullptr);
}

TEST_F(Manager, DisabledOrFailingFactoriesHandOverToTheNext)
{
    Factory* first = AddTestFactory();
    Factory* second = AddTestFactory();
    first->SetEnabled(false);
    EXPECT_EQ(first->CreateEffect(kLowerId), nullptr);
    Effect* node = m_manager->CreateEffect(kLowerId);
    ASSERT_NE(node, nullptr);
    node->Release();
    EXPECT_EQ(g_constructed, 1u);
    // Disabled factories still answer HasEffect.
    second->SetEnabled(false);
    EXPECT_TRUE(m_manager->HasEffect(kLowerId));
    EXPECT_EQ(m_manager->CreateEffect(kLowerId), nullptr);

    // A null construct is logged and the search goes on; with none left, null.
    first->SetEnabled(true);
    second->SetEnabled(true);
    g_constructFails = true;
    Orvane::Test::LogCapture cap;
    EXPECT_EQ(m_manager->CreateEffect(kLowerId), nullptr);
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& record : records) {
        EXPECT_EQ(record.level, 2);
        EXPECT_EQ(record.expression, "false");
        EXPECT_EQ(record.file, "Application\\Factory");
        EXPECT_EQ(record.text, std::string("Factory.CreateEffect: unable to create effect: ") + kLowerId);
    }
}

TEST_F(Manager, TableRecordsGiveNameColourAndShape)
{
    Factory* factory = AddTestFactory();
    factory->SetName("Test Factory");
    Core::XmlDocument settings;
    // Row 1 ends with colour 0 (left unchanged on the node), row 0 with a shape.
    ASSERT_TRUE(settings.Parse("<Settings><Factory name=\"Test Factory\">"
                               "<Class classId=\"ab12cd34-0000-4000-8000-00000000000a\" name=\"Renamed\" nodeShape=\"4\"/>"
                               "<Class classId=\"AB12CD34-0000-4000-8000-00000000000B\" name=\"\"/>"
                               "</Factory></Settings>",
                               0));
    ASSERT_TRUE(m_manager->ApplyFactorySettings(&settings));

    Effect* node = factory->CreateEffect(kLowerId);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Renamed");
    EXPECT_EQ(node->GetColour(), 0x123456u);
    EXPECT_EQ(node->GetShape(), 4);
    // The class info is the catalogue's, not the overridden record.
    EXPECT_EQ(node->GetClassInfo().m_name, "Lower");
    node->Release();

    node = factory->CreateEffect(kOtherId);
    ASSERT_NE(node, nullptr);
    Effect* plain = new StandInEffect();
    EXPECT_EQ(node->GetName(), "");
    EXPECT_EQ(node->GetColour(), plain->GetColour());
    EXPECT_EQ(node->GetShape(), plain->GetShape());
    plain->Release();
    node->Release();
}

TEST_F(Manager, FactorySettingsReadTheirValues)
{
    Factory* factory = AddTestFactory();
    factory->SetName("F");
    const struct {
        const char* attribute;
        const char* value;
        uint32_t colour;
        int32_t shape;
    } cases[] = {
        {"nodeShape", "25", 0x123456, 17}, {"nodeShape", "-3", 0x123456, 17}, {"nodeShape", "x1", 0x123456, 0},
        {"nodeShape", " +9z", 0x123456, 9}, {"colour", "808080", 0x808080, -1}, {"colour", "0x10", 16, -1},
        {"colour", "  ffG1", 0xFF, -1},     {"colour", "zz", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
        factory->Clear();
        factory->SetEffectCatalogue(&TestCatalogue);
        Core::XmlDocument settings;
        const std::string text = std::string("<S><Factory name=\"F\"><C classId=\"") + kLowerId + "\" " +
                                 c.attribute + "=\"" + c.value + "\"/></Factory></S>";
        ASSERT_TRUE(settings.Parse(text.c_str(), 0));
        ASSERT_TRUE(m_manager->ApplyFactorySettings(&settings));
        EXPECT_EQ(factory->GetEffectInfo(0)->m_colour, c.colour);
        EXPECT_EQ(factory->GetEffectInfo(0)->m_shape, c.shape);
    }

    // Both Factory elements apply, in order; other elements and unnamed factories are skipped.
    factory->Clear();
    factory->SetEffectCatalogue(&TestCatalogue);
    Core::XmlDocument settings;
    const std::string text = std::string("<S><Factory name=\"F\"><C classId=\"") + kLowerId +
                             "\" groupName=\"First\" name=\"A\"/></Factory><factory name=\"F\"><C classId=\"" +
                             kLowerId + "\" name=\"Skipped\"/></factory><Factory><C classId=\"" + kLowerId +
                             "\" name=\"Skipped\"/></Factory><Factory name=\"F\"><C classId=\"" + kLowerId +
                             "\" colour=\"0x20\"/><C name=\"no id\"/></Factory></S>";
    ASSERT_TRUE(settings.Parse(text.c_str(), 0));
    ASSERT_TRUE(m_manager->ApplyFactorySettings(&settings));
    EXPECT_EQ(factory->GetEffectInfo(0)->m_name, "A");
    EXPECT_EQ(factory->GetEffectInfo(0)->m_category, "First");
    EXPECT_EQ(factory->GetEffectInfo(0)->m_colour, 0x20u);
    EXPECT_EQ(factory->GetEffectInfo(1)->m_name, "Other");
}

TEST_F(Manager, PluginFilesInitialiseAndTheSingleInstance)
{
    std::vector<std::string> files;
    EXPECT_TRUE(m_manager->GetRequiredPluginFiles({}, files));
    EXPECT_EQ(files, std::vector<std::string>{"fxbase.dll"});

    Factory* first = AddTestFactory();
    Factory* second = AddTestFactory();
    first->SetPluginFileName("zeta.dll");
    second->SetPluginFileName("zeta.dll");
    files = {"kept"};
    EXPECT_TRUE(m_manager->GetRequiredPluginFiles({kLowerId, kUpperId}, files));
    EXPECT_EQ(files, (std::vector<std::string>{"kept", "fxbase.dll", "zeta.dll"}));

    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(m_manager->Initialise());
    EXPECT_TRUE(cap.Contains("factoryManager allready initialised"));
    EXPECT_FALSE(m_manager->AddFactory(static_cast<Factory*>(nullptr)));
    EXPECT_TRUE(cap.Contains("invalid factory"));
    EXPECT_EQ(m_manager->GetFactory(2), nullptr);
    EXPECT_TRUE(m_manager->RemoveFactory(first));
    EXPECT_FALSE(m_manager->RemoveFactory(first));
    EXPECT_EQ(m_manager->GetNumFactories(), 1u);

    auto* another = new FactoryManager();
    auto records = cap.Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().expression, "m_instance == 0");
    EXPECT_EQ(FactoryManager::GetInstance(), m_manager);
    another->Release();
    EXPECT_EQ(cap.Records().back().expression, "m_instance == this");
    // A second manager's destruction leaves no instance behind; take it back for TearDown.
    EXPECT_EQ(FactoryManager::GetInstance(), nullptr);
    m_manager->Release();
    m_manager = new FactoryManager();
    EXPECT_EQ(FactoryManager::GetInstance(), m_manager);
}

} // namespace
} // namespace Orvane::FXBase
