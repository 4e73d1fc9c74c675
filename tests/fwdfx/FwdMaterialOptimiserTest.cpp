#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/ResourceFolder.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Image.h"
#include "LogCapture.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeneratorNode.h"
#include "fwd/VideoSourceNode.h"
#include "fwdfx/FwdBaseModifier.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdMaterialActions.h"
#include "fwdfx/FwdMaterialOptimiser.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/teximg/TexImg.h"
#include "platform/window/GLContext.h"
#include "resource/MaterialNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>
#include <vector>

namespace Orvane::FwdFX::MaterialOptimiserTests {
namespace {

namespace fs = std::filesystem;
namespace Opt = FwdMaterialOptimiser;
using Slots = OrvaneResource::ObjectMaterialProperties;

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

constexpr const char* kGuid = "6B29FC40-CA47-1067-B31D-00DD010662DA";
constexpr const char* kColourFile = "Material_Colour Texture_6B29FC40CA471067B31D00DD010662DA.dds";

// A framework material: an engine material and the texture properties of the group
// "Material" that the framework set has (its diffuse slot is called "Diffuse Map").
class TestMaterial : public FwdBaseModifier {
public:
    explicit TestMaterial(const std::string& guid)
    {
        SetName("Material");
        SetGuid(guid);
        for (const char* name : {"Colour Texture", "Diffuse Map", "Normal Map", "Specular Map"})
            AddPropertyString("Material", name, "0", nullptr);
        ++m_count;
    }
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engine; }
    void SyncEngineNode(Scenegraph::BaseNode* target) override
    {
        FwdBaseModifier::SyncEngineNode(target);
        ++m_syncs;
    }
    std::string Value(const char* name) const { return FindProperty("Material", name)->GetValueString(); }
    Scenegraph::NodeInput& Input(Slots::TextureInput input) { return m_engine.m_properties.GetTextureInput(input); }
    // Feeds the slot from the source, in the engine and as a framework link.
    void Feed(Slots::TextureInput input, const char* inputName, Core::BaseNode* source, const std::string& guid)
    {
        Input(input).Connect(source);
        AddInputLink(guid, inputName);
    }
    bool Linked(const char* inputName) const
    {
        for (const auto& link : GetInputLinks())
            if (link.m_inputName == inputName)
                return true;
        return false;
    }

    OrvaneResource::MaterialNode m_engine;
    int m_syncs = 0;
    static inline int m_count = 0;
};

// The framework side of a video source: its engine node and the "Video" resource it plays.
class TestVideoSource : public FwdBaseModifier {
public:
    TestVideoSource()
    {
        SetGuid("video-source");
        AddPropertyString("Attributes", "Video", "7", nullptr);
    }
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engine; }
    Fwd::VideoSourceNode m_engine;
};

// A generator whose output is a texture the test made.
class TestGenerator : public Fwd::BaseGeneratorNode {
public:
    explicit TestGenerator(D3D11::Texture* output) { m_mipMappedOutput = output; }
    ~TestGenerator() override { m_mipMappedOutput = nullptr; }
};

// A 4 x 2 RGBA8 texture of distinct texels.
std::vector<uint8_t> Texels()
{
    std::vector<uint8_t> texels(4 * 2 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint8_t>(i * 7 + 3);
    return texels;
}

D3D11::Texture* MakeTexture()
{
    auto* texture = new D3D11::Texture();
    std::vector<uint8_t> texels = Texels();
    EXPECT_TRUE(texture->Create(4, 2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), 16, 0, false, 0));
    return texture;
}

// A render device on the offscreen GPU and a current document with the renderer's
// factories whose project file lies in a fresh folder.
class FwdMaterialOptimiserTest : public ::testing::Test {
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
                   ("orvane_material_cache_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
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

        m_layer = new FXBase::Layer();
        m_texture = MakeTexture();
        m_generator = std::make_unique<TestGenerator>(m_texture);
    }
    void TearDown() override
    {
        m_layer->Release();
        m_generator.reset();
        m_texture->Release();
        FXBase::Document::SetCurrent(nullptr);
        m_document.ReleaseContents();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        m_device->DestroyRenderTargetCache();
        m_device.reset();
    }

    // A material held by the layer.
    TestMaterial* AddMaterial(const std::string& guid = kGuid)
    {
        auto* material = new TestMaterial(guid);
        m_layer->AddNode(material);
        material->Release();
        return material;
    }
    FXBase::ResourceManager& Resources() { return *m_document.GetResourceManager(); }
    size_t DdsFiles() const
    {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(m_folder))
            count += entry.path().extension() == ".dds";
        return count;
    }

    std::unique_ptr<D3D11::RenderDevice> m_device;
    FXBase::Document m_document;
    fs::path m_folder;
    FXBase::Layer* m_layer = nullptr;
    D3D11::Texture* m_texture = nullptr;
    std::unique_ptr<TestGenerator> m_generator;
};

TEST_F(FwdMaterialOptimiserTest, OneGeneratorOnTwoSlotsGivesOneFileBesideTheProjectAndOneId)
{
    TestMaterial* material = AddMaterial();
    material->Feed(Slots::kColourTextureInput, "Colour Texture", m_generator.get(), "gen");
    material->Feed(Slots::kNormalMapInput, "Normal Map", m_generator.get(), "gen");
    const int syncs = material->m_syncs;

    Opt::TextureCacheList list;
    EXPECT_TRUE(Opt::CacheMaterial(list, material, &material->m_engine, true));

    // One file, named after the first slot, holding the generator's texels.
    EXPECT_EQ(DdsFiles(), 1u);
    const fs::path file = m_folder / kColourFile;
    ASSERT_TRUE(fs::exists(file));
    std::ifstream stream(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream), {}};
    TexImg::ScratchImage decoded;
    ASSERT_EQ(TexImg::LoadFromDDSMemory(bytes.data(), bytes.size(), 0, nullptr, decoded), TexImg::Result::Ok);
    const TexImg::Image* image = decoded.GetImages();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 4u);
    ASSERT_EQ(image->height, 2u);
    ASSERT_EQ(image->format, static_cast<uint32_t>(Gpu::FORMAT_R8G8B8A8_UNORM));
    const std::vector<uint8_t> expected = Texels();
    for (uint32_t y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(image->pixels + y * image->rowPitch, expected.data() + y * 16, 16), 0) << y;

    // One image resource, in the baked folder, standing in both slots; links gone.
    ASSERT_EQ(Resources().GetNumResources(), 1u);
    FXBase::Resource* resource = Resources().GetResource(0);
    EXPECT_STREQ(resource->GetTypeId(), FXBase::Image::kTypeId);
    EXPECT_EQ(resource->GetId(), 1u);
    EXPECT_EQ(material->Value("Colour Texture"), "1");
    EXPECT_EQ(material->Value("Normal Map"), "1");
    EXPECT_FALSE(material->Linked("Colour Texture"));
    EXPECT_FALSE(material->Linked("Normal Map"));
    ASSERT_EQ(Resources().GetNumFolders(), 1u);
    EXPECT_EQ(Resources().GetFolder(0)->GetName(), "Baked Material Textures");
    EXPECT_EQ(Resources().FindFolderOfResource(resource), Resources().GetFolder(0));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].m_resourceId, 1);
    EXPECT_EQ(list[1].m_resourceId, 1);
    EXPECT_GT(material->m_syncs, syncs);
}

TEST_F(FwdMaterialOptimiserTest, CacheAllWritesASharedSourceOnceAndCacheSelectedReloadsIt)
{
    TestMaterial* first = AddMaterial("aaaa-1");
    TestMaterial* second = AddMaterial("bbbb-2");
    first->Feed(Slots::kColourTextureInput, "Colour Texture", m_generator.get(), "gen");
    second->Feed(Slots::kSpecularMapInput, "Specular Map", m_generator.get(), "gen");

    std::vector<FXBase::NodeAction> actions;
    AppendMaterialCacheActions(actions);
    ASSERT_EQ(actions.size(), 3u);
    const char* labels[] = {"Cache Material", "Cache All Materials", "Cache Selected Materials"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(actions[i].m_label, labels[i]);
        EXPECT_EQ(actions[i].m_fileType, ".dds");
        EXPECT_EQ(actions[i].m_kind, 1);
        EXPECT_TRUE(actions[i].m_enabled);
        EXPECT_FALSE(actions[i].m_flagB);
        EXPECT_TRUE(actions[i].m_flagC);
    }
    // Labels compare with their letter case.
    EXPECT_FALSE(ExecuteMaterialCacheAction(first, "cache material"));
    EXPECT_EQ(DdsFiles(), 0u);

    EXPECT_TRUE(ExecuteMaterialCacheAction(first, "Cache All Materials"));
    EXPECT_EQ(DdsFiles(), 1u);
    EXPECT_TRUE(fs::exists(m_folder / "Material_Colour Texture_aaaa1.dds"));
    EXPECT_EQ(first->Value("Colour Texture"), "1");
    EXPECT_EQ(second->Value("Specular Map"), "1");
    ASSERT_EQ(Resources().GetNumResources(), 1u);

    // Reconnected and cached per selected material: each writes its own file again, and
    // the file the first wrote before is reloaded under the same id.
    first->Feed(Slots::kColourTextureInput, "Colour Texture", m_generator.get(), "gen");
    second->Feed(Slots::kSpecularMapInput, "Specular Map", m_generator.get(), "gen");
    m_document.GetSelection().push_back({first, nullptr});
    m_document.GetSelection().push_back({second, nullptr});
    EXPECT_TRUE(ExecuteMaterialCacheAction(first, "Cache Selected Materials"));
    m_document.GetSelection().clear();
    EXPECT_EQ(DdsFiles(), 2u);
    EXPECT_TRUE(fs::exists(m_folder / "Material_Specular Map_bbbb2.dds"));
    ASSERT_EQ(Resources().GetNumResources(), 2u);
    EXPECT_EQ(first->Value("Colour Texture"), "1");
    EXPECT_EQ(second->Value("Specular Map"), "2");
    EXPECT_EQ(Resources().GetNumFolders(), 1u);
}

TEST_F(FwdMaterialOptimiserTest, APlainVideoSourceGivesItsVideoIdAndADisabledSoleSourceChangesNothing)
{
    TestMaterial* material = AddMaterial();
    auto* video = new TestVideoSource();
    m_layer->AddNode(video);
    video->Release();
    video->m_engine.SetFrame(m_texture, true);
    material->Feed(Slots::kColourTextureInput, "Colour Texture", &video->m_engine, "video-source");

    TestGenerator disabled(m_texture);
    disabled.m_flags &= ~Core::BaseNode::kFlagActive;
    material->Feed(Slots::kNormalMapInput, "Normal Map", &disabled, "gen");

    Opt::TextureCacheList list;
    Opt::CacheMaterial(list, material, &material->m_engine, true);
    EXPECT_EQ(DdsFiles(), 0u);
    EXPECT_EQ(Resources().GetNumResources(), 0u);
    EXPECT_EQ(material->Value("Colour Texture"), "7");
    EXPECT_FALSE(material->Linked("Colour Texture"));
    EXPECT_EQ(material->Value("Normal Map"), "0");
    EXPECT_TRUE(material->Linked("Normal Map"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_resourceId, 7);
}

TEST_F(FwdMaterialOptimiserTest, NewIdsAreTheLowestFreeInTheLastBakedFolderAndDiffuseGetsNoProperty)
{
    // Ids 1 and 3 are taken by other images; two folders share the baked name.
    for (uint32_t id : {1u, 3u}) {
        auto* image = new FXBase::Image(nullptr);
        image->SetId(id);
        Resources().AddResource(image);
        image->Release();
    }
    FXBase::ResourceFolder* folders[2];
    for (auto*& folder : folders) {
        folder = new FXBase::ResourceFolder();
        folder->SetName("Baked Material Textures");
        Resources().AddFolder(folder);
        folder->Release();
    }

    TestMaterial* material = AddMaterial();
    material->Feed(Slots::kDiffuseTextureInput, "Diffuse Texture", m_generator.get(), "gen");
    Opt::TextureCacheList list;
    Opt::CacheMaterial(list, material, &material->m_engine, true);

    EXPECT_TRUE(fs::exists(m_folder / "Material_Diffuse Texture_6B29FC40CA471067B31D00DD010662DA.dds"));
    ASSERT_EQ(Resources().GetNumResources(), 3u);
    FXBase::Resource* baked = Resources().GetResource(2);
    EXPECT_EQ(baked->GetId(), 2u);
    EXPECT_EQ(folders[0]->GetNumResources(), 0u);
    ASSERT_EQ(folders[1]->GetNumResources(), 1u);
    EXPECT_EQ(folders[1]->GetResource(0), baked);
    EXPECT_EQ(Resources().GetNumFolders(), 2u);
    // The framework set has no "Diffuse Texture": nothing to write, the links go.
    EXPECT_EQ(material->Value("Diffuse Map"), "0");
    EXPECT_FALSE(material->Linked("Diffuse Texture"));
}

TEST_F(FwdMaterialOptimiserTest, WithoutTheImageImporterTheSlotGetsIdZeroAndTheAssertion)
{
    m_document.SetFactoryManager(nullptr);
    TestMaterial* material = AddMaterial();
    material->Feed(Slots::kColourTextureInput, "Colour Texture", m_generator.get(), "gen");
    Orvane::Test::LogCapture capture;
    Opt::TextureCacheList list;
    Opt::CacheMaterial(list, material, &material->m_engine, true);

    bool reported = false;
    for (const Orvane::Test::LogRecord& record : capture.Records())
        reported |= record.text == "Error: resource importer not found for node generated resource?" &&
                    record.level == 2 && record.file == "FwdMaterialOptimiser" && record.line == 384 &&
                    record.expression == "0";
    EXPECT_TRUE(reported);
    EXPECT_EQ(DdsFiles(), 1u);
    EXPECT_EQ(material->Value("Colour Texture"), "0");
    EXPECT_FALSE(material->Linked("Colour Texture"));
}

TEST_F(FwdMaterialOptimiserTest, AFailedCaptureOrNoProjectFileLeavesMinusOneAndTheSlotUnchanged)
{
    TestMaterial* material = AddMaterial();
    auto* empty = new D3D11::Texture(); // never created: nothing to capture
    TestGenerator broken(empty);
    material->Feed(Slots::kColourTextureInput, "Colour Texture", &broken, "gen");
    Opt::TextureCacheList list;
    Opt::CacheMaterial(list, material, &material->m_engine, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_resourceId, -1);
    EXPECT_EQ(material->Value("Colour Texture"), "0");
    EXPECT_TRUE(material->Linked("Colour Texture"));
    empty->Release();

    // Without a project file nothing is written anywhere.
    m_document.SetFileName("");
    material->Feed(Slots::kNormalMapInput, "Normal Map", m_generator.get(), "gen2");
    Orvane::Test::LogCapture capture;
    list.clear();
    Opt::CacheMaterial(list, material, &material->m_engine, true);
    EXPECT_TRUE(capture.Contains("no project file"));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().m_resourceId, -1);
    EXPECT_EQ(material->Value("Normal Map"), "0");
    EXPECT_TRUE(material->Linked("Normal Map"));
    EXPECT_EQ(DdsFiles(), 0u);
    EXPECT_EQ(Resources().GetNumResources(), 0u);
    EXPECT_EQ(Opt::SaveTextureToFile(list, "", m_texture), -1);
    EXPECT_EQ(Opt::SaveTextureToFile(list, (m_folder / "x.dds").string(), nullptr), -1);
}

TEST(FwdMaterialOptimiserNames, DisplayNamesCannotLeaveTheFolder)
{
    struct Case {
        const char* displayName;
        const char* expected;
    } cases[] = {
        {"Material", "Material_Colour Texture_6B29FC40CA471067B31D00DD010662DA.dds"},
        {"..\\..\\evil", ".._.._evil_Colour Texture_6B29FC40CA471067B31D00DD010662DA.dds"},
        {"a/b:c", "a_b_c_Colour Texture_6B29FC40CA471067B31D00DD010662DA.dds"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Opt::MakeBakedFileName(c.displayName, "Colour Texture", kGuid), c.expected) << c.displayName;
}

TEST(FwdMaterialOptimiserMirror, TheSourceUnderAnotherSpellingIsLeftAloneAndOthersAreCopied)
{
    const fs::path folder = fs::temp_directory_path() / ("orvane_mirror_" + std::to_string(::getpid()));
    fs::create_directories(folder / "sub");
    const fs::path source = folder / "baked.dds";
    {
        std::ofstream(source, std::ios::binary) << "texels";
    }
    const std::string longName(3000, 'n');
    for (const std::string& alias :
         {source.string(), (folder / "sub" / ".." / "baked.dds").string(), (folder / "." / "baked.dds").string()}) {
        EXPECT_TRUE(Opt::MirrorCopy(source.string(), alias)) << alias;
        std::ifstream stream(source, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}), "texels") << alias;
    }
    const fs::path copy = folder / "sub" / "baked.dds";
    EXPECT_TRUE(Opt::MirrorCopy(source.string(), copy.string()));
    std::ifstream stream(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}), "texels");
    // A destination longer than any fixed buffer fails without harm to the source.
    EXPECT_FALSE(Opt::MirrorCopy(source.string(), (folder / longName).string()));
    EXPECT_TRUE(fs::exists(source));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace
} // namespace Orvane::FwdFX::MaterialOptimiserTests
