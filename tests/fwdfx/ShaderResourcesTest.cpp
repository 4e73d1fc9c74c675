// The effect, uber-shader and compiled uber-shader importers and their resources.
#include "Core/System/FileStream.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "LogCapture.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Shader.h"
#include "fwd/BaseShader.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/Shader.h"
#include "fwdfx/FwdCompiledUbershaderResource.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/LoadCompiledUbershaderResource.h"
#include "fwdfx/LoadShader.h"
#include "fwdfx/LoadUberShader.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace ShaderResourcesTests {

using namespace Orvane;

constexpr const char* kGoodEffect = R"(
float4 Colour;
float4 FillVS(float3 pos : POSITION) : SV_Position { return float4(pos, 1); }
float4 FillPS() : SV_Target { return Colour; }
technique11 Fill {
    pass P0 { SetVertexShader(CompileShader(vs_5_0, FillVS())); SetPixelShader(CompileShader(ps_5_0, FillPS())); }
}
)";
constexpr const char* kBrokenEffect = "float4 FillPS( : SV_Target { return 0; }\n";

// A current document with the renderer's factories, a render device over a headless GPU
// device, and a fresh folder for files.
class ShaderResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("orvane_shader_resources_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        ASSERT_EQ(Gpu::CreateDevice(0, &m_gpu, &m_gpuContext), Gpu::S_OK);
        m_device = std::make_unique<D3D11::RenderDevice>();
        ASSERT_TRUE(m_device->AdoptHostDevice(m_gpu, m_gpuContext));
        auto* factories = new FXBase::FactoryManager();
        auto* factory = new FXBase::Factory();
        ASSERT_TRUE(FwdFX::FillFwdFactory(*factory));
        factories->AddFactory(factory);
        ASSERT_TRUE(m_document.Initialise());
        m_document.SetFactoryManager(factories);
        factories->Release();
        FXBase::Document::SetCurrent(&m_document);
    }
    void TearDown() override
    {
        FXBase::Document::SetCurrent(nullptr);
        m_document.ReleaseContents();
        m_device.reset();
        if (m_gpuContext)
            m_gpuContext->Release();
        if (m_gpu)
            m_gpu->Release();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = m_folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    FXBase::ResourceImporter* MakeImporter(const char* classId, const std::string& path)
    {
        FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(classId);
        EXPECT_NE(importer, nullptr) << classId;
        if (importer)
            importer->FindProperty("", "Filename")->SetValueText(path.c_str());
        return importer;
    }

    FXBase::Document m_document;
    std::filesystem::path m_folder;
    Gpu::Device* m_gpu = nullptr;
    Gpu::Context* m_gpuContext = nullptr;
    std::unique_ptr<D3D11::RenderDevice> m_device;
};

TEST_F(ShaderResourcesTest, TheCatalogueMakesTheShaderImporters)
{
    FXBase::ResourceImporter* shader = m_document.CreateResourceImporter(FwdFX::LoadShader::kClassId);
    FXBase::ResourceImporter* uber = m_document.CreateResourceImporter(FwdFX::LoadUberShader::kClassId);
    ASSERT_NE(dynamic_cast<FwdFX::LoadShader*>(shader), nullptr);
    ASSERT_NE(dynamic_cast<FwdFX::LoadUberShader*>(uber), nullptr);
    EXPECT_EQ(shader->GetClassInfo().m_name, "Shader");
    EXPECT_EQ(uber->GetClassInfo().m_name, "UberShader");
    EXPECT_TRUE(shader->AcceptsExtension(".FX"));
    EXPECT_FALSE(shader->AcceptsExtension("fx"));
    EXPECT_FALSE(uber->AcceptsExtension(".fx"));
    shader->Release();
    uber->Release();
}

TEST_F(ShaderResourcesTest, ABrokenEffectGivesNoResourceAndTheCompilerText)
{
    FXBase::ResourceImporter* importer =
        MakeImporter(FwdFX::LoadShader::kClassId, WriteFile("broken.fx", kBrokenEffect));
    FXBase::Resource* resource = reinterpret_cast<FXBase::Resource*>(0x1);
    EXPECT_FALSE(importer->CreateResource(&resource));
    EXPECT_EQ(resource, nullptr);
    // The compiler's own message, not the default text.
    EXPECT_NE(importer->GetErrorText(), "Unknown error.");
    EXPECT_EQ(importer->GetErrorText().rfind("Shader.Create: \n", 0), 0u) << importer->GetErrorText();
    EXPECT_GT(importer->GetErrorText().size(), 20u);
    EXPECT_EQ(importer->GetLastResource(), nullptr);

    // An empty "Filename" answers true without a resource.
    importer->FindProperty("", "Filename")->SetValueText("");
    EXPECT_TRUE(importer->CreateResource(&resource));
    EXPECT_EQ(resource, nullptr);
    importer->Release();
}

TEST_F(ShaderResourcesTest, ACompiledEffectSetsUpAnyNodeWithAShaderProperty)
{
    const std::string path = WriteFile("fill.fx", kGoodEffect);
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadShader::kClassId, path);
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource)) << importer->GetErrorText();
    auto* shader = dynamic_cast<FwdFX::ShaderResource*>(resource);
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(shader->GetEffect(), nullptr);
    EXPECT_EQ(shader->GetEffect()->GetNumTechniques(), 1u);
    EXPECT_EQ(importer->GetLastResource(), resource);
    EXPECT_STREQ(shader->GetTypeId(), "758CADC4-212C-43dc-BC58-25A46F00C252");
    EXPECT_EQ(shader->GetTypeName(), "Shader");
    EXPECT_EQ(shader->GetNodeClassId(), "8F0E7840-CA88-49FB-A83D-20A586FFBA6C");
    EXPECT_EQ(shader->GetResourceKind(), 9);
    EXPECT_EQ(shader->GetName(), path.substr(1));
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{path});

    // Any node class with "Attributes" / "Shader" gets the id.
    resource->SetId(7);
    FXBase::Effect* node = m_document.CreateEffect("3EA6A63B-008E-56BF-9E89-DD5BD3E3870B");
    ASSERT_NE(node, nullptr);
    node->AddPropertyResource("Attributes", "Shader", "0", nullptr);
    resource->ApplyToNode(node);
    EXPECT_EQ(node->FindProperty("Attributes", "Shader")->GetValueString(), "7");
    node->Release();
    resource->Release();
    importer->Release();

    // Without an effect the name is empty and the fault is logged.
    auto* empty = new FwdFX::ShaderResource(nullptr);
    Orvane::Test::LogCapture log;
    EXPECT_EQ(empty->GetName(), "");
    EXPECT_TRUE(log.Contains("invalid shader"));
    empty->Release();
}

TEST_F(ShaderResourcesTest, AnUberShaderWithoutAFileHasNoShader)
{
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadUberShader::kClassId, "");
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    auto* uber = dynamic_cast<FwdFX::UberShaderResource*>(resource);
    ASSERT_NE(uber, nullptr);
    EXPECT_EQ(uber->GetShader(), nullptr);
    EXPECT_TRUE(uber->IsSourceCodeResource());
    EXPECT_EQ(uber->GetTypeName(), "Fwd Shader");
    std::vector<std::string> files;
    importer->GetDocumentFileList(files);
    EXPECT_TRUE(files.empty());
    resource->Release();

    // A source that does not open is an error: no resource.
    importer->FindProperty("", "Filename")->SetValueText((m_folder / "missing.fx").c_str());
    Orvane::Test::LogCapture log;
    EXPECT_FALSE(importer->CreateResource(&resource));
    EXPECT_EQ(resource, nullptr);
    EXPECT_TRUE(log.Contains("unable to load Fwd scene: " + (m_folder / "missing.fx").string()));
    importer->Release();
}

TEST_F(ShaderResourcesTest, TheVariantCacheIsWrittenBelowTheProjectFolder)
{
    WriteFile("fx/water.fx", "float4 Colour;\n");
    std::filesystem::create_directories(m_folder / "proj" / "fx");
    m_document.SetProjectFolder((m_folder / "proj").string());
    Core::BaseFileStream::ScopedSearchPath search(m_folder.string() + "\\");
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadUberShader::kClassId, "\\fx\\water.fx");
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    auto* uber = dynamic_cast<FwdFX::UberShaderResource*>(resource);
    ASSERT_NE(uber, nullptr);
    ASSERT_NE(uber->GetShader(), nullptr);
    EXPECT_EQ(uber->GetSourceCode(), "float4 Colour;\n");
    EXPECT_EQ(uber->GetName(), "fx\\water.fx");

    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{"\\fx\\water.fx"});
    files.clear();
    importer->GetDocumentFileList(files);
    EXPECT_EQ(files, (std::vector<std::string>{"\\fx\\water.fx", "\\fx\\water.shc"}));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "proj" / "fx" / "water.shc"));

    resource->Release();
    importer->Release();

    // A "Filename" with a ".." component loads, but its cache is neither written nor listed.
    std::filesystem::remove(m_folder / "proj" / "fx" / "water.shc");
    FXBase::ResourceImporter* climbing = MakeImporter(FwdFX::LoadUberShader::kClassId, "\\fx\\..\\fx\\water.fx");
    ASSERT_TRUE(climbing->CreateResource(&resource));
    files.clear();
    climbing->GetDocumentFileList(files);
    EXPECT_EQ(files, std::vector<std::string>{"\\fx\\..\\fx\\water.fx"});
    EXPECT_FALSE(std::filesystem::exists(m_folder / "proj" / "fx" / "water.shc"));
    resource->Release();
    climbing->Release();
}

TEST_F(ShaderResourcesTest, SaveSourceCodeWritesBelowTheProjectFolder)
{
    std::filesystem::create_directories(m_folder / "proj" / "fx" / "sub");
    m_document.SetProjectFolder((m_folder / "proj").string());
    auto* uber = new FwdFX::UberShaderResource(nullptr);
    uber->SetSourcePath("C:\\fx/sub/water.fx");
    EXPECT_FALSE(uber->SaveSourceCode()); // no text
    uber->SetSourceCode("float4 Tint;\n");
    ASSERT_TRUE(uber->SaveSourceCode());
    EXPECT_EQ(ReadFile(m_folder / "proj" / "fx" / "sub" / "water.fx"), "float4 Tint;\n");
    EXPECT_TRUE(uber->ResetMessageText());
    EXPECT_EQ(uber->GetMessageText(), "");

    // ".." components are refused, whatever their separator.
    for (const char* climbing : {"\\fx\\..\\..\\escaped.fx", "fx/../../escaped.fx", ".."}) {
        SCOPED_TRACE(climbing);
        uber->SetSourcePath(climbing);
        EXPECT_FALSE(uber->SaveSourceCode());
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder / "escaped.fx"));

    // A write that stops short is a failure: the file-size limit lets 4 bytes through.
    uber->SetSourcePath("\\fx\\short.fx");
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = uber->SaveSourceCode();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(m_folder / "proj" / "fx" / "short.fx"), "floa");
    uber->Release();
}

// A compiled-variant file of one variant (feature mask 1) holding the test effect.
std::string CompiledVariantFile()
{
    auto* compiler = new D3D11::Shader();
    auto blob = compiler->Compile("fill.fx", kGoodEffect, std::strlen(kGoodEffect));
    EXPECT_NE(blob, nullptr) << compiler->GetErrorText();
    compiler->Release();
    std::string bytes;
    auto word = [&bytes](uint32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
    word(0x13371337u);
    word(2); // version
    word(1); // variants
    word(0);
    word(1); // feature mask
    word(0); // extra define mask
    word(1); // viewports
    bytes.push_back('\0'); // defines text
    word(blob ? static_cast<uint32_t>(blob->GetBufferSize()) : 0);
    if (blob)
        bytes.append(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize());
    return bytes;
}

TEST_F(ShaderResourcesTest, ACompiledVariantFileLoadedTwiceAddsNothingTheSecondTime)
{
    const std::string path = WriteFile("variants.ubc", CompiledVariantFile());
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadCompiledUbershaderResource::kClassId, path);
    FXBase::Resource* first = nullptr;
    ASSERT_TRUE(importer->CreateResource(&first));
    auto* compiled = dynamic_cast<FwdFX::FwdCompiledUbershaderResource*>(first);
    ASSERT_NE(compiled, nullptr);
    Fwd::Shader* shared = compiled->GetSharedShader();
    ASSERT_NE(shared, nullptr);
    const size_t loaded = shared->GetVariantCount();
    EXPECT_GE(loaded, 1u);
    FXBase::Resource* second = nullptr;
    ASSERT_TRUE(importer->CreateResource(&second));
    EXPECT_EQ(shared->GetVariantCount(), loaded);
    std::vector<std::string> files;
    importer->GetDocumentFileList(files);
    EXPECT_EQ(files, std::vector<std::string>{path});
    second->Release();
    first->Release();

    // Another magic: an error naming the file, and no resource.
    const std::string bad = WriteFile("bad.ubc", std::string("\x01\x02\x03\x04\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    importer->FindProperty("", "Filename")->SetValueText(bad.c_str());
    Orvane::Test::LogCapture log;
    FXBase::Resource* none = nullptr;
    EXPECT_FALSE(importer->CreateResource(&none));
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(log.Contains("unable to load compiled ubershader data: " + bad));
    importer->Release();
}

} // namespace ShaderResourcesTests
