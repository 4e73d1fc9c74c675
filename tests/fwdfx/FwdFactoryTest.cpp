// The two factories of the player as the application sets them up: the framework factory
// first, then the effect-side one, checked against their catalogue data files.
#include "LogCapture.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/MemStream.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/FxBaseFactory.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Effect/DummyEffect.h"
#include "FXBase/Effect/StandInEffect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyString.h"
#include "FXBase/Resource/DummyResource.h"
#include "FXBase/Resource/StandInResourceImporter.h"
#include "fwd/RenderDevice.h"
#include "fwdfx/FwdFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace Orvane::FwdFX {
namespace {

using FXBase::CatalogueFunction;
using FXBase::Effect;
using FXBase::Factory;
using FXBase::FactoryManager;
using FXBase::ResourceImporter;

// The player's factory manager: framework factory first, effect-side factory second.
class PlayerFactories : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_manager = new FactoryManager();
        ASSERT_TRUE(m_manager->Initialise());
        auto* framework = new Factory();
        ASSERT_TRUE(FXBase::InitFxBaseFactory(*framework));
        ASSERT_TRUE(m_manager->AddFactory(framework));
        auto* effects = new Factory();
        ASSERT_TRUE(FillFwdFactory(*effects));
        ASSERT_TRUE(m_manager->AddFactory(effects));
    }
    void TearDown() override { m_manager->Release(); }

    FactoryManager* m_manager = nullptr;
};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Text(CatalogueFunction catalogue, int32_t query, int32_t index)
{
    const char* text = static_cast<const char*>(catalogue(query, index));
    return text ? text : "<null>";
}

uint32_t Colour(CatalogueFunction catalogue, int32_t index)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(catalogue(4, index)));
}

TEST_F(PlayerFactories, HoldTheFrameworkTypesFirst)
{
    ASSERT_EQ(m_manager->GetNumFactories(), 2u);
    EXPECT_EQ(m_manager->GetFactory(0)->GetNumEffects(), 61u);
    EXPECT_EQ(m_manager->GetFactory(1)->GetNumEffects(), 615u);
    EXPECT_EQ(m_manager->GetFactory(0)->GetNumResourceImporters(), 5u);
    EXPECT_EQ(m_manager->GetFactory(1)->GetNumResourceImporters(), 36u);

    std::vector<FXBase::EffectClassInfo> nodes;
    std::vector<FXBase::ImporterClassInfo> importers;
    std::vector<FXBase::ModifierClassInfo> modifiers;
    EXPECT_TRUE(m_manager->GetEffectInfos(nodes));
    EXPECT_TRUE(m_manager->GetResourceImporterInfos(importers));
    EXPECT_TRUE(m_manager->GetPropertyModifierInfos(modifiers));
    ASSERT_EQ(nodes.size(), 676u);
    ASSERT_EQ(importers.size(), 41u);
    EXPECT_TRUE(modifiers.empty());
    EXPECT_EQ(nodes[0].m_name, "Play Sound");
    EXPECT_EQ(nodes[61].m_classId, "7EA4164D-A7A7-4724-9179-75CDB318A845");
    EXPECT_EQ(importers[0].m_name, "Sound");
    EXPECT_EQ(importers[5].m_name, "3D Object");

    // Every class id differs from every other, letter case ignored.
    std::set<std::string> nodeIds;
    for (const auto& info : nodes)
        nodeIds.insert(Lower(info.m_classId));
    EXPECT_EQ(nodeIds.size(), 676u);
    std::set<std::string> importerIds;
    for (const auto& info : importers)
        importerIds.insert(Lower(info.m_classId));
    EXPECT_EQ(importerIds.size(), 41u);
}

TEST_F(PlayerFactories, OnlyTheEffectSideFactoryCreatesTheRenderDevice)
{
    EXPECT_FALSE(m_manager->GetFactory(0)->HasRenderDeviceCreator());
    EXPECT_EQ(m_manager->GetFactory(0)->CreateRenderDevice(), nullptr);
    ASSERT_TRUE(m_manager->GetFactory(1)->HasRenderDeviceCreator());
    Core::BaseRenderDevice* device = m_manager->GetFactory(1)->CreateRenderDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_NE(dynamic_cast<Fwd::RenderDevice*>(device), nullptr);
    delete device;
}

struct CatalogueCase {
    const char* name;
    CatalogueFunction catalogue;
    int32_t rows;
    bool nodes;
};

const CatalogueCase kCatalogues[] = {
    {"FxBaseNodeCatalogue", &FXBase::FxBaseNodeCatalogue, 61, true},
    {"FwdNodeCatalogue", &FwdNodeCatalogue, 615, true},
    {"FxBaseImporterCatalogue", &FXBase::FxBaseImporterCatalogue, 5, false},
    {"FwdImporterCatalogue", &FwdImporterCatalogue, 36, false},
};

TEST(Catalogues, EveryRowConstructsWhatItDescribes)
{
    for (const CatalogueCase& c : kCatalogues) {
        SCOPED_TRACE(c.name);
        for (int32_t i = 0; i < c.rows; ++i) {
            SCOPED_TRACE(i);
            if (c.nodes) {
                auto* node = static_cast<Effect*>(c.catalogue(5, i));
                ASSERT_NE(node, nullptr);
                const FXBase::EffectClassInfo& info = node->GetClassInfo();
                EXPECT_EQ(info.m_classId, Text(c.catalogue, 0, i));
                EXPECT_EQ(info.m_name, Text(c.catalogue, 1, i));
                EXPECT_EQ(info.m_description, Text(c.catalogue, 2, i));
                EXPECT_EQ(info.m_category, Text(c.catalogue, 3, i));
                EXPECT_EQ(info.m_colour, Colour(c.catalogue, i));
                EXPECT_NE(info.m_colour, 0u);
                EXPECT_EQ(info.m_shape, -1);
                node->Release();
            } else {
                auto* importer = static_cast<ResourceImporter*>(c.catalogue(4, i));
                ASSERT_NE(importer, nullptr);
                const FXBase::ImporterClassInfo& info = importer->GetClassInfo();
                EXPECT_EQ(info.m_classId, Text(c.catalogue, 0, i));
                EXPECT_EQ(info.m_name, Text(c.catalogue, 1, i));
                EXPECT_EQ(info.m_description, Text(c.catalogue, 2, i));
                EXPECT_EQ(info.m_category, Text(c.catalogue, 3, i));
                EXPECT_EQ(importer->GetClassId(), info.m_classId);
                importer->Release();
                EXPECT_EQ(c.catalogue(5, i), nullptr);
            }
        }
        for (int32_t query = -1; query <= 6; ++query) {
            EXPECT_EQ(c.catalogue(query, c.rows), nullptr) << query;
            EXPECT_EQ(c.catalogue(query, -1), nullptr) << query;
        }
        EXPECT_EQ(c.catalogue(6, 0), nullptr);
        EXPECT_EQ(c.catalogue(-1, 0), nullptr);
    }
    for (CatalogueFunction modifiers : {&FXBase::FxBaseModifierCatalogue, &FwdModifierCatalogue}) {
        for (int32_t query = -1; query <= 6; ++query) {
            for (int32_t index : {-1, 0, 1, 60})
                EXPECT_EQ(modifiers(query, index), nullptr);
        }
    }
}

TEST(Catalogues, FixedRows)
{
    EXPECT_EQ(Text(&FwdNodeCatalogue, 0, 0), "7EA4164D-A7A7-4724-9179-75CDB318A845");
    EXPECT_EQ(Text(&FwdNodeCatalogue, 1, 0), "Null");
    EXPECT_EQ(Text(&FwdNodeCatalogue, 2, 0), "Null Node");
    EXPECT_EQ(Text(&FwdNodeCatalogue, 3, 0), "Geometry");
    EXPECT_EQ(Colour(&FwdNodeCatalogue, 0), 0xCCAA99u);
    EXPECT_EQ(Text(&FwdNodeCatalogue, 0, 45), "D8716FA9-188C-4B31-BF77-BD48D6BF39B0");
    EXPECT_EQ(Text(&FwdNodeCatalogue, 0, 67), "BD4CF0C6-DC6B-430d-BCA6-919151FADA66");
    EXPECT_EQ(Text(&FwdNodeCatalogue, 0, 614), "3C03A142-34CE-4859-B5DA-827A13FAD660");
    EXPECT_EQ(Text(&FwdNodeCatalogue, 1, 614), "Rigid Body Depth Image");
    EXPECT_EQ(Text(&FwdNodeCatalogue, 3, 614), "Physics");
    EXPECT_EQ(Colour(&FwdNodeCatalogue, 614), 0xB06F7Fu);
    EXPECT_EQ(Colour(&FXBase::FxBaseNodeCatalogue, 0), 0x808080u);

    auto* placeholder = static_cast<Effect*>(FXBase::FxBaseNodeCatalogue(5, 60));
    ASSERT_NE(dynamic_cast<FXBase::DummyEffect*>(placeholder), nullptr);
    EXPECT_EQ(placeholder->GetClassInfo().m_classId, "93860A73-485E-4ab2-ADA0-F4B8673AEBF2");
    EXPECT_EQ(placeholder->GetClassInfo().m_name, "Unloaded Effect");
    EXPECT_EQ(placeholder->GetClassInfo().m_category, "Test");
    EXPECT_EQ(placeholder->GetClassInfo().m_colour, 0x969696u);
    EXPECT_TRUE(placeholder->KeepsUnknownProperties());
    placeholder->Release();

    auto* csv = static_cast<ResourceImporter*>(FXBase::FxBaseImporterCatalogue(4, 3));
    ASSERT_NE(csv, nullptr);
    EXPECT_EQ(csv->GetClassId(), "6B320F1F-48BB-4214-99B5-FF01DEDA59BA");
    EXPECT_EQ(csv->GetClassInfo().m_name, "CSV/Table File");
    EXPECT_EQ(csv->GetClassInfo().m_description, "Loads a CSV file");
    EXPECT_EQ(csv->GetClassInfo().m_category, "Interactive");
    csv->Release();

    // Importer class ids are texts: 37 characters, and none of dashes.
    EXPECT_EQ(Text(&FwdImporterCatalogue, 0, 15), "7EF0DB53-B4AF-4D41-B9D9-C7B0097D00322");
    EXPECT_EQ(Text(&FwdImporterCatalogue, 0, 21), "43DBD5BEDF744E4496327C8063303D14");
    EXPECT_EQ(Text(&FwdImporterCatalogue, 3, 9), "Image");
}

// Class ids that other parts of the system name, at their rows.
TEST(Catalogues, NamedClassIdsSitAtTheirRows)
{
    const std::pair<int32_t, const char*> fwd[] = {
    {0, "7EA4164D-A7A7-4724-9179-75CDB318A845"}, {1, "4AA32E3F-8379-4DD2-BF36-18861BD96A5B"},
    {2, "CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1"}, {3, "323A7C44-458B-45A9-B568-61458E37AA3D"},
    {5, "5C4F85F2-C5EE-491A-94C6-2403EC4F6297"}, {6, "240B6939-D204-40EF-83EF-DAC9AAFE79C5"},
    {9, "945BE7AE-E334-4530-9C91-C0E299DF54DB"}, {12, "AF7E094C-1127-453B-B558-4843ACB1A283"},
    {13, "C207EF41-9417-4C7D-B7B7-8BB03433202F"}, {16, "32A559DC-108C-4033-9DD3-9791B73C05AB"},
    {18, "62374262-A58E-4FFB-B2F2-AD95FE710D4B"}, {19, "24B97A05-29B0-4E9C-A4D7-53058C49FF37"},
    {20, "854A6287-0E5B-4425-864A-21FB8D3F11E2"}, {21, "778CDDAA-9BBE-4B7A-8627-0804F534CB54"},
    {23, "81425A8E-2E1D-4629-8250-AF079C00BBF9"}, {25, "7FE431EF-E6A2-4DA6-A738-8EC1A8D25F71"},
    {28, "86C74C63-8DB2-41E3-A856-90F87F47C4B5"}, {29, "40678759-48C3-4C5D-B791-EA8FE11D5D05"},
    {31, "2D940946-51E3-4E8F-83D2-6BEBC756A917"}, {33, "F7F0BE7E-2C3B-4764-8542-59262430F9CA"},
    {36, "A183FE9F-E9D4-47F8-A233-B252063F0AC3"}, {65, "E4738999-087C-43A2-A2AD-F34AF2C1277A"},
    {67, "BD4CF0C6-DC6B-430d-BCA6-919151FADA66"}, {68, "7880B432-4DBA-42f4-9DC0-A5AE6A2335DF"},
    {69, "2E0D7FF2-CF9F-423a-A394-82840697B3D6"}, {72, "C5917DAB-C3F6-4FFB-A442-A3A853FB888D"},
    {74, "D4A1505C-BF21-4D14-AA00-67CF02185895"}, {75, "B6F31E27-0C5E-4E2F-9405-B5BCAA902776"},
    {76, "4CC18512-7314-4F1F-9AC2-FE68C3B10EBB"}, {83, "74A1A9D3-987D-4723-8C7F-26AEB4AC517B"},
    {84, "4DD86E9F-0501-4180-99D6-3AB53411F896"}, {89, "4A44856C-5146-4CF3-B33D-349EA5BDB6B3"},
    {91, "81CFF41D-4099-4B6A-B3EA-CCF0B6768464"}, {93, "02AF7B89-95E3-4f09-96A1-480D3A6F689F"},
    {96, "FF8DA8C8-DC3C-4A61-A4EE-58289F75E4F1"}, {106, "CBC8A39B-EE2D-4a60-91E9-F2B28A751DD9"},
    {112, "CD94CC6D-2A53-44E0-98D9-20CA08BDC61B"}, {117, "76E1DE5F-9990-40BD-BCA5-DCBDBE247EA7"},
    {145, "FABF0440-FA89-49c4-96BD-A330C68BD6A1"}, {173, "D2719472-1EDD-40E0-A0EE-4AA2B46DD8F6"},
    {202, "A1F00298-AE71-43C2-B044-72FFE4D19DB0"}, {258, "6640A47A-828D-4508-A565-3CFE426A171D"},
    {274, "F3197E1B-436C-4969-8582-963B220F77C7"}, {279, "E86E120B-D893-4A98-BA28-F80291035E57"},
    {281, "988D2344-DE6D-416C-A6B6-FE38A86C0E5F"}, {344, "87D35633-73CE-4E7A-A796-5A440C2ECEFA"},
    {369, "F2FC125A-3714-44C0-9D19-2277864230F9"}, {424, "70720BC2-5005-46EF-AA26-140A55961BA3"},
    {521, "8F0E7840-CA88-49FB-A83D-20A586FFBA6C"}, {531, "5C8AF616-ED13-4b88-A967-91ED9186E18F"},
    {551, "E3C168EF-0548-450D-BF2E-1E975B6E143F"}, {581, "C000BE51-F270-4B69-8D26-736D99A05788"},
    {588, "B1B33D27-03CC-442B-8205-ED479B23F5B9"}, {595, "DDD79510-48F3-4E29-8D7F-878A54EEF787"},
    {601, "35EDF94F-93C6-49b6-BD60-2AEA7CC76DA3"}, {609, "BB4DED8F-7B60-4589-9907-F1E9B39BBA9B"},
    };
    for (const auto& [index, classId] : fwd)
        EXPECT_EQ(Text(&FwdNodeCatalogue, 0, index), classId) << index;
    const std::pair<int32_t, const char*> framework[] = {
    {0, "8B4DFFEE-2744-4b60-B682-2B03CD3CCE4E"}, {1, "E20618B8-9978-4a0b-8FA7-5CB4194EE463"},
    {29, "F0B328B5-97C7-443C-8815-1B6FBDD5C35A"}, {58, "C2B618C6-F0A9-45b8-A639-8AE4ABF093E3"},
    {59, "39B6FC7B-4FEA-45A7-834E-82F18C38F620"}, {60, "93860A73-485E-4ab2-ADA0-F4B8673AEBF2"},
    };
    for (const auto& [index, classId] : framework)
        EXPECT_EQ(Text(&FXBase::FxBaseNodeCatalogue, 0, index), classId) << index;
}

// The generated tables answer exactly what the data files hold; the rows whose class id is
// provisional are listed, so they can be checked when their node types are built.
TEST(Catalogues, MatchTheirDataFilesAndListProvisionalIds)
{
    const char* testData = std::getenv("ORVANE_TEST_DATA");
    ASSERT_NE(testData, nullptr);
    const std::string root = std::string(testData) + "/../../";
    struct File {
        const char* path;
        CatalogueFunction catalogue;
        bool nodes;
        int32_t rows;
        int32_t provisional;
    };
    const File files[] = {
        {"FXBase/Application/catalogues/FxBaseNodeCatalogue.tsv", &FXBase::FxBaseNodeCatalogue, true, 61, 55},
        {"FXBase/Application/catalogues/FxBaseImporterCatalogue.tsv", &FXBase::FxBaseImporterCatalogue, false, 5, 0},
        {"fwdfx/catalogues/FwdNodeCatalogue.tsv", &FwdNodeCatalogue, true, 615, 74},
        {"fwdfx/catalogues/FwdImporterCatalogue.tsv", &FwdImporterCatalogue, false, 36, 0},
    };
    for (const File& file : files) {
        SCOPED_TRACE(file.path);
        std::ifstream in(root + file.path);
        ASSERT_TRUE(in.good());
        std::string line;
        int32_t rows = 0;
        int32_t provisional = 0;
        std::ostringstream listing;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> cells;
            std::stringstream cellStream(line);
            std::string cell;
            while (std::getline(cellStream, cell, '\t'))
                cells.push_back(cell);
            while (cells.size() < 9)
                cells.emplace_back();
            const int32_t index = std::stoi(cells[0]);
            EXPECT_EQ(index, rows);
            EXPECT_EQ(Text(file.catalogue, 0, index), cells[1]);
            EXPECT_EQ(Text(file.catalogue, 1, index), cells[2]);
            EXPECT_EQ(Text(file.catalogue, 2, index), cells[3]);
            EXPECT_EQ(Text(file.catalogue, 3, index), cells[4]);
            if (file.nodes) {
                EXPECT_EQ(Colour(file.catalogue, index), std::stoul(cells[5], nullptr, 16));
            }
            if (cells[8] == "provisional") {
                ++provisional;
                listing << "  " << index << " " << cells[1] << " " << cells[2] << " (" << cells[6] << ")\n";
            } else {
                EXPECT_EQ(cells[8], "given");
            }
            ++rows;
        }
        EXPECT_EQ(rows, file.rows);
        EXPECT_EQ(provisional, file.provisional);
        if (provisional > 0)
            std::cout << file.path << ": provisional class ids\n" << listing.str();
    }
}

TEST_F(PlayerFactories, DocumentCreationAcceptsAnyLetterCase)
{
    Orvane::Test::LogCapture cap;
    EXPECT_EQ(FXBase::CreateEffectWithFactories(m_manager, "00000000-0000-0000-0000-000000000000"), nullptr);
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].text, "unable to create effect: 00000000-0000-0000-0000-000000000000");

    // The Cloner's class id with its lower-case digits turned upper case.
    Effect* cloner = FXBase::CreateEffectWithFactories(m_manager, "BD4CF0C6-DC6B-430D-BCA6-919151FADA66");
    ASSERT_NE(cloner, nullptr);
    EXPECT_EQ(cloner->GetClassId(), "BD4CF0C6-DC6B-430d-BCA6-919151FADA66");
    EXPECT_EQ(cloner->GetName(), "Cloner");
    ASSERT_EQ(cloner->GetTime().GetNumSegments(), 1u);
    EXPECT_EQ(cloner->GetTime().GetSegment(0)->GetStart(), 0);
    EXPECT_EQ(cloner->GetTime().GetSegment(0)->GetEnd(), 500);
    EXPECT_FALSE(cloner->GetGuid().empty());
    cloner->Release();
    // The document creates through the same rule.
    {
        FXBase::Document document;
        document.SetFactoryManager(m_manager);
        Effect* viaDocument = document.CreateEffect("BD4CF0C6-DC6B-430D-BCA6-919151FADA66");
        ASSERT_NE(viaDocument, nullptr);
        EXPECT_EQ(viaDocument->GetName(), "Cloner");
        viaDocument->Release();
        ResourceImporter* importer = document.CreateResourceImporter("8EF34C74-3114-42DB-B535-9D071B2EC65E");
        ASSERT_NE(importer, nullptr);
        importer->Release();
    }
    // Through the manager the exact text is needed.
    EXPECT_EQ(m_manager->CreateEffect("BD4CF0C6-DC6B-430D-BCA6-919151FADA66"), nullptr);
    EXPECT_FALSE(m_manager->HasEffect("BD4CF0C6-DC6B-430D-BCA6-919151FADA66"));

    ResourceImporter* image = FXBase::CreateResourceImporterWithFactories(m_manager, "8ef34c74-3114-42DB-b535-9d071b2ec65e");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetClassId(), "8EF34C74-3114-42db-B535-9D071B2EC65E");
    image->Release();
    EXPECT_EQ(FXBase::CreateResourceImporterWithFactories(m_manager, "none"), nullptr);
    EXPECT_TRUE(cap.Contains("unable to create resource importer: none"));
}

TEST_F(PlayerFactories, StandInNodeKeepsPropertiesAndSavesItsRow)
{
    // Row 309 (Fluid FLIP Affector) is not built yet.
    const std::string classId = Text(&FwdNodeCatalogue, 0, 309);
    Effect* node = m_manager->CreateEffect(classId);
    ASSERT_NE(dynamic_cast<FXBase::StandInEffect*>(node), nullptr);
    EXPECT_TRUE(node->KeepsUnknownProperties());
    EXPECT_EQ(node->GetEngineNode(), nullptr);
    EXPECT_TRUE(node->Initialise());
    std::string value;
    node->AddPropertyString("Solver", "Viscosity Text", "0.25", &value);
    ASSERT_NE(node->FindProperty("Solver", "Viscosity Text"), nullptr);

    Core::MemStream stream;
    FXBase::SaveContext context(&stream);
    ASSERT_TRUE(node->Save(&context));
    std::string text(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
    EXPECT_NE(text.find("<Effect classId=\"" + classId + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("colour=\"" + std::to_string(0x535FFF) + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("Viscosity Text"), std::string::npos) << text;
    node->Release();
}

TEST_F(PlayerFactories, UnbuiltImporterStandInMakesAPlaceholderResource)
{
    // Row 0 (Sound) of the framework importers is not built yet.
    ResourceImporter* importer = m_manager->CreateResourceImporter("423E2EAE-BCC0-463a-8D5B-E7D2C2399C7C");
    ASSERT_NE(dynamic_cast<FXBase::StandInResourceImporter*>(importer), nullptr);
    EXPECT_TRUE(importer->KeepsUnknownProperties());
    std::string fileName;
    std::string loop;
    importer->AddPropertyString("", "Filename", "C:\\media\\wood.wav", &fileName);
    importer->AddPropertyString("Playback", "Loop Mode", "2", &loop);
    const auto saveProperties = [](ResourceImporter* owner) {
        Core::MemStream out;
        FXBase::SaveContext context(&out);
        EXPECT_TRUE(owner->Save(&context));
        return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
    };
    const std::string before = saveProperties(importer);

    Orvane::Test::LogCapture cap;
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    auto* placeholder = dynamic_cast<FXBase::DummyResource*>(resource);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_STREQ(placeholder->GetTypeId(), "9C0D50C5-7F5B-456B-A8FE-A756B98A8585");
    EXPECT_EQ(placeholder->GetFileName(), "C:\\media\\wood.wav");
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].level, 1);
    // The importer stays attached: its class id and property lines come back unchanged.
    importer->Release();
    ASSERT_EQ(placeholder->GetImporter(), importer);
    EXPECT_EQ(placeholder->GetImporter()->GetClassId(), "423E2EAE-BCC0-463a-8D5B-E7D2C2399C7C");
    EXPECT_EQ(saveProperties(placeholder->GetImporter()), before);
    resource->Release();
}

} // namespace
} // namespace Orvane::FwdFX
