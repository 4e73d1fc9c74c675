#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/ResourceFolder.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Resource/Image.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "LogCapture.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdSubstanceMaterialNode.h"
#include "fwdfx/LoadFwdSubstanceResource.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/window/GLContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Orvane::FwdFX::SubstanceNodeTests {
namespace {

namespace fs = std::filesystem;
using Engine = OrvaneResource::ObjectMaterialProperties;

Gpu::Device* g_device = nullptr;
Gpu::Context* g_context = nullptr;

class GpuEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (g_context)
            g_context->Release();
        if (g_device)
            g_device->Release();
        g_context = nullptr;
        g_device = nullptr;
        Platform::GLContext::Destroy();
    }
};
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

// A package that records what it is told and renders one 2 x 2 texture per usage.
class TestPackage : public OrvaneSubstance::SubstancePackage {
public:
    struct Log {
        std::vector<std::pair<std::string, std::string>> inputs;
        std::vector<std::pair<int32_t, int32_t>> sizes;
        int renders = 0;
    };
    TestPackage(Log& log, std::vector<std::string> usages, bool makeTextures = true)
        : m_log(log), m_usages(std::move(usages)), m_makeTextures(makeTextures)
    {
        m_inputs = {
            {"Scale", "1.5", 0, 0},        {"Tint", "1,0,0,1", 3, 3},  {"Seed", "4", 4, 0},
            {"Image In", "", 5, 0},        {"Label", "abc", 6, 0},     {"Font", "", 7, 0},
            {"Tiles", "2,2", 8, 0},        {"Enabled", "1", 10, 4},
        };
    }
    const std::vector<OrvaneSubstance::InputDescription>& GetInputs() const override { return m_inputs; }
    void SetInput(const OrvaneSubstance::InputDescription& input, const std::string& value) override
    {
        m_log.inputs.emplace_back(input.m_name, value);
    }
    void SetOutputSize(int32_t width, int32_t height) override { m_log.sizes.emplace_back(width, height); }
    void Render(OrvaneSubstance::OutputList& outputs, OrvaneSubstance::SubstanceTextureHandler& handler) override
    {
        ++m_log.renders;
        outputs.Clear();
        const uint8_t texels[16] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
        for (const std::string& usage : m_usages)
            outputs.Add(usage, m_makeTextures
                                   ? handler.CreateTexture(2, 2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, texels, 8)
                                   : new D3D11::Texture());
    }

private:
    Log& m_log;
    std::vector<std::string> m_usages;
    bool m_makeTextures;
    std::vector<OrvaneSubstance::InputDescription> m_inputs;
};

class FwdSubstanceMaterialNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_device) {
            ASSERT_EQ(Gpu::CreateDevice(0, &g_device, &g_context), Gpu::S_OK);
        }
        m_device = std::make_unique<D3D11::RenderDevice>();
        ASSERT_TRUE(m_device->InitFromHostDevice(g_device, g_context));
        ASSERT_TRUE(m_device->CreateRenderTargetCache());
        static int counter = 0;
        m_folder = fs::temp_directory_path() /
                   ("orvane_substance_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(m_folder);
        auto* factories = new FXBase::FactoryManager();
        auto* factory = new FXBase::Factory();
        ASSERT_TRUE(FillFwdFactory(*factory));
        factories->AddFactory(factory);
        ASSERT_TRUE(m_document.Initialise());
        m_document.SetFactoryManager(factories);
        factories->Release();
        m_document.SetFileName((m_folder / "show.orv").string());
        FXBase::Document::SetCurrent(&m_document);

        m_node = new FwdSubstanceMaterialNode();
        m_node->SetGuid("guid-1");
        ASSERT_TRUE(m_node->Initialise());
    }
    void TearDown() override
    {
        m_node->Release();
        FXBase::Document::SetCurrent(nullptr);
        m_document.ReleaseContents();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        m_device->DestroyRenderTargetCache();
        m_device.reset();
    }

    void Edit(const char* group, const char* name, const std::string& value)
    {
        FXBase::Property* property = m_node->FindProperty(group, name);
        ASSERT_NE(property, nullptr) << name;
        property->SetValueString(value);
        m_node->OnPropertyChanged(property);
    }
    // A Substance resource of the document holding the package; its id.
    uint32_t AddSubstance(std::unique_ptr<OrvaneSubstance::SubstancePackage> package)
    {
        auto* resource = new FwdSubstanceResource(nullptr);
        resource->Load((m_folder / "Bricks.sbsar").string());
        resource->SetPackage(std::move(package));
        const uint32_t id = Resources().GetFreeResourceId();
        resource->SetId(id);
        Resources().AddResource(resource);
        resource->Release();
        return id;
    }
    uint32_t AddImage(D3D11::Texture* texture)
    {
        auto* image = new FXBase::Image(nullptr);
        image->SetTexture(texture);
        const uint32_t id = Resources().GetFreeResourceId();
        image->SetId(id);
        Resources().AddResource(image);
        image->Release();
        return id;
    }
    Engine& Material() { return m_node->GetMaterialNode()->m_properties; }
    FXBase::ResourceManager& Resources() { return *m_document.GetResourceManager(); }
    std::string Cached(const char* name) { return m_node->FindProperty("Cached Textures", name)->GetValueString(); }

    std::unique_ptr<D3D11::RenderDevice> m_device;
    FXBase::Document m_document;
    fs::path m_folder;
    FwdSubstanceMaterialNode* m_node = nullptr;
};

TEST_F(FwdSubstanceMaterialNodeTest, WithoutAPackageTheCachedTexturesFeedTheMaterial)
{
    EXPECT_EQ(m_node->GetName(), "Material");
    EXPECT_EQ(m_node->GetShape(), 13);
    EXPECT_FALSE(m_node->FindGroup("Cached Textures")->IsExpanded());
    std::vector<FXBase::NodeAction> actions;
    m_node->GetActions(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_label, "Cache Substance Textures");
    EXPECT_EQ(actions[0].m_fileType, "");
    EXPECT_EQ(actions[0].m_kind, 0);
    EXPECT_TRUE(actions[0].m_enabled && !actions[0].m_flagB && actions[0].m_flagC);

    auto* texture = new D3D11::Texture();
    Material().Option(5) = 2;
    Edit("Cached Textures", "Base Colour Texture", std::to_string(AddImage(texture)));
    EXPECT_EQ(Material().m_textures[Engine::kColourTexture], texture);
    EXPECT_EQ(Material().m_defaultTextures[Engine::kColourTexture], texture);
    EXPECT_EQ(Material().m_textures[Engine::kSpecularMap], texture);
    EXPECT_EQ(Material().m_textures[Engine::kNormalMap], nullptr);
    EXPECT_FLOAT_EQ(Material().Value(Engine::kRoughness), 0.5f);
    EXPECT_FLOAT_EQ(Material().Value(Engine::kMetallicness), 0.0f);
    EXPECT_EQ(Material().Option(5), 0);
    EXPECT_FLOAT_EQ(Material().Value(Engine::kDisplacement), 0.0f);
    EXPECT_EQ(Material().Option(36), 1);
    EXPECT_EQ(Material().Option(33), 0);

    Edit("Cached Textures", "Roughness Texture", std::to_string(AddImage(texture)));
    EXPECT_EQ(Material().m_textures[Engine::kRoughnessMap], texture);
    EXPECT_FLOAT_EQ(Material().Value(Engine::kRoughness), 1.0f);
    texture->Release();
}

TEST_F(FwdSubstanceMaterialNodeTest, ASubstanceFileFailsToLoad)
{
    FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(LoadFwdSubstanceResource::kClassId);
    ASSERT_NE(importer, nullptr);
    const std::string path = (m_folder / "Bricks.sbsar").string();
    importer->FindProperty("", "Filename")->SetValueString(path);
    FXBase::Resource* resource = nullptr;
    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(importer->CreateResource(&resource));
    importer->Release();
    EXPECT_EQ(resource, nullptr);
    bool reported = false;
    for (const auto& record : capture.Records())
        reported |= record.text == "unable to load Substance file: " + path && record.level == 2 &&
                    record.file == "LoadFwdSubstanceResource" && record.line == 101;
    EXPECT_TRUE(reported);
}

TEST_F(FwdSubstanceMaterialNodeTest, PackageInputsBecomeParametersAndRenderWithTheirValues)
{
    TestPackage::Log log;
    Edit("Substance", "Substance SBS",
         std::to_string(AddSubstance(std::make_unique<TestPackage>(
             log, std::vector<std::string>{"BaseColor", "normal", "emissive", "mask", "roughness"}))));

    // Types 0-3 float, 4 and 8-10 integer, 6 text; 5 and 7 none.
    FXBase::PropertyGroup* parameters = m_node->FindGroup("Substance Parameters");
    ASSERT_NE(parameters, nullptr);
    const char* expected[] = {"Scale", "Tint", "Seed", "Label", "Tiles", "Enabled"};
    ASSERT_EQ(parameters->GetNumProperties(), 6u);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(parameters->GetProperty(i)->GetName(), expected[i]);
    EXPECT_EQ(m_node->FindProperty("Substance Parameters", "Label")->GetPropertyType(), FXBase::kPropertyString);
    EXPECT_FLOAT_EQ(std::stof(m_node->FindProperty("Substance Parameters", "Scale")->GetValueString()), 1.5f);
    EXPECT_GE(log.renders, 1);
    EXPECT_FALSE(m_node->IsDirty());

    // Widgets follow the package's codes.
    const auto widget = [&](const char* group, const char* name) {
        FXBase::PropertyInfoRequest request(FXBase::kInfoWidget, m_node->FindProperty(group, name));
        EXPECT_TRUE(m_node->GetPropertyInfo(request)) << name;
        return request.m_widget;
    };
    EXPECT_EQ(widget("Substance Parameters", "Tint"), 1);
    EXPECT_EQ(widget("Substance Parameters", "Enabled"), 7);
    EXPECT_EQ(widget("Substance", "Output Width"), 3);

    // A size change renders with one size before the wanted one; carriage returns go.
    log = TestPackage::Log();
    Edit("Substance Parameters", "Label", "one\r\ntwo\r\n");
    Edit("Substance", "Output Width", "10");
    ASSERT_GE(log.sizes.size(), 2u);
    EXPECT_EQ(log.sizes[log.sizes.size() - 2], std::make_pair(9, 9));
    EXPECT_EQ(log.sizes.back(), std::make_pair(10, 10));
    bool labelSeen = false;
    for (const auto& input : log.inputs)
        if (input.first == "Label") {
            EXPECT_EQ(input.second, "one\ntwo\n");
            labelSeen = true;
        }
    EXPECT_TRUE(labelSeen);

    // Outputs feed their slots by usage, letter case aside.
    const auto& outputs = m_node->GetOutputs()->GetOutputs();
    ASSERT_EQ(outputs.size(), 5u);
    EXPECT_EQ(Material().m_textures[Engine::kColourTexture], outputs[0].m_texture);
    EXPECT_EQ(Material().m_textures[Engine::kSpecularMap], outputs[0].m_texture);
    EXPECT_EQ(Material().m_textures[Engine::kNormalMap], outputs[1].m_texture);
    EXPECT_EQ(Material().m_textures[Engine::kEmissivenessMap], outputs[2].m_texture);
    EXPECT_EQ(Material().m_textures[Engine::kAlphaMap], outputs[3].m_texture);
    EXPECT_EQ(Material().m_textures[Engine::kRoughnessMap], outputs[4].m_texture);
    EXPECT_FLOAT_EQ(Material().Value(Engine::kRoughness), 1.0f);
}

TEST_F(FwdSubstanceMaterialNodeTest, CachingWritesLowerCaseUsageFilesIntoTheCachedFolder)
{
    TestPackage::Log log;
    Edit("Substance", "Substance SBS",
         std::to_string(AddSubstance(std::make_unique<TestPackage>(
             log, std::vector<std::string>{"BaseColor", "emissive", "mask", "normal"}))));
    const size_t before = Resources().GetNumResources();
    m_node->ExecuteAction("Cache Substance Textures");

    EXPECT_TRUE(fs::exists(m_folder / "Bricks_guid-1_basecolor.dds"));
    EXPECT_TRUE(fs::exists(m_folder / "Bricks_guid-1_normal.dds"));
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(m_folder))
        files += entry.path().extension() == ".dds";
    EXPECT_EQ(files, 2u); // emissive and mask are not cached
    ASSERT_EQ(Resources().GetNumResources(), before + 2);
    EXPECT_EQ(Cached("Base Colour Texture"), std::to_string(Resources().GetResource(before)->GetId()));
    EXPECT_EQ(Cached("Normal Texture"), std::to_string(Resources().GetResource(before + 1)->GetId()));
    EXPECT_EQ(Cached("Opacity Texture"), "0");
    ASSERT_EQ(Resources().GetNumFolders(), 1u);
    EXPECT_EQ(Resources().GetFolder(0)->GetName(), "Substance Cached Textures");
    EXPECT_EQ(Resources().GetFolder(0)->GetNumResources(), 2u);

    // Built for an export: the resources made or reloaded are handed over (same ids).
    std::vector<FXBase::Resource*> list;
    m_node->BuildCompiledShaders(list, (m_folder / "show.orv").string());
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(Resources().GetNumResources(), before + 2);
    for (FXBase::Resource* resource : list)
        resource->Release();
}

TEST_F(FwdSubstanceMaterialNodeTest, AFailedExportIsReportedAndCachesIdZero)
{
    TestPackage::Log log;
    Edit("Substance", "Substance SBS",
         std::to_string(AddSubstance(
             std::make_unique<TestPackage>(log, std::vector<std::string>{"basecolor"}, /*makeTextures=*/false))));
    Orvane::Test::LogCapture capture;
    m_node->ExecuteAction("Cache Substance Textures");
    bool reported = false;
    for (const auto& record : capture.Records())
        reported |= record.text == "Failed to save Substance exported texture." && record.level == 1 &&
                    record.file == "FwdSubstanceMaterialNode" && record.line == 452;
    EXPECT_TRUE(reported);
    EXPECT_EQ(Cached("Base Colour Texture"), "0");

    // Without a project file nothing is written.
    m_document.SetFileName("");
    capture.Clear();
    m_node->ExecuteAction("Cache Substance Textures");
    EXPECT_FALSE(capture.Contains("Failed to save"));
}

} // namespace
} // namespace Orvane::FwdFX::SubstanceNodeTests
