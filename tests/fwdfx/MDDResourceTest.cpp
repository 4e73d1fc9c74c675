// The MDD importer and resource: shared point caches and chunk animations, the optimise
// action and the chunk export.
#include "FXBase/Application/Instance.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceAction.h"
#include "FwdImporterTestDocument.h"
#include "LogCapture.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwdfx/FwdFontResource.h"
#include "fwdfx/FwdMDDResource.h"
#include "fwdfx/FwdObjectResource.h"
#include "fwdfx/LoadFwdMDD.h"
#include "platform/window/OpenFileDialog.h"
#include "resource/MDDChunkAnimation.h"
#include "resource/MDDFile.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace MDDResourceTests {

using namespace Orvane;
namespace Res = Orvane::OrvaneResource;

void PutBigEndian(std::string& out, const void* value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, value, 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((bits >> shift) & 0xFF);
}

// An MDD file of three points moving along x: frame f at time f puts point p at
// (positions[f] + p, p, 0).
std::string MddBytes(const std::vector<float>& positions)
{
    std::string bytes;
    const int32_t counts[2] = {static_cast<int32_t>(positions.size()), 3};
    PutBigEndian(bytes, &counts[0]);
    PutBigEndian(bytes, &counts[1]);
    for (size_t f = 0; f < positions.size(); ++f) {
        const float time = static_cast<float>(f);
        PutBigEndian(bytes, &time);
    }
    for (float x : positions)
        for (int p = 0; p < 3; ++p) {
            const float point[3] = {x + static_cast<float>(p), static_cast<float>(p), 0.0f};
            for (float v : point)
                PutBigEndian(bytes, &v);
        }
    return bytes;
}

// A layer of one triangle whose three points sit at the given rest positions.
Res::ObjectLayer* MakeLayer(const std::vector<float>& rest)
{
    auto* layer = new Res::ObjectLayer();
    const uint32_t points = static_cast<uint32_t>(rest.size() / 3);
    layer->m_numVertices = points;
    layer->m_pointCount = points;
    layer->m_vertices.resize(points);
    for (uint32_t p = 0; p < points; ++p)
        std::memcpy(layer->m_vertices[p].m_position, &rest[3 * p], 12);
    const uint32_t polygon = layer->m_polygons.AddPolygon(3, -1);
    const uint32_t corners[3] = {0, 1, 2};
    std::memcpy(layer->m_polygons.GetIndices(polygon), corners, sizeof(corners));
    return layer;
}

class MDDResourceTest : public Orvane::Test::FwdImporterTest {
protected:
    // Runs the importer on the path; the resource it hands out (or null) with its answer.
    FXBase::Resource* Import(const std::string& path, bool& answer)
    {
        FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdMDD::kClassId, path);
        FXBase::Resource* resource = nullptr;
        answer = importer->CreateResource(&resource);
        importer->Release();
        return resource;
    }
};

TEST_F(MDDResourceTest, TheImporterTakesMddFilesOnly)
{
    FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(FwdFX::LoadFwdMDD::kClassId);
    ASSERT_NE(dynamic_cast<FwdFX::LoadFwdMDD*>(importer), nullptr);
    EXPECT_EQ(importer->GetClassInfo().m_name, "MDD File");
    for (const char* extension : {".mdd", ".MDD", ".Mdd"})
        EXPECT_TRUE(importer->AcceptsExtension(extension)) << extension;
    for (const char* extension : {".mddchk", ".mddopt", ".MDDCHK", "mdd", ""})
        EXPECT_FALSE(importer->AcceptsExtension(extension)) << extension;

    // The dialog offers the three kinds and stores the choice.
    const std::string path = FilePath("wave.mddopt");
    Platform::SetOpenFileDialogAnswer(path);
    EXPECT_TRUE(importer->ShowImportDialog(nullptr, nullptr, nullptr));
    const Platform::OpenFileDialogRequest request = Platform::GetLastOpenFileDialogRequest();
    EXPECT_EQ(request.m_title, "Load MDD Object");
    ASSERT_EQ(request.m_filterCount, 4u);
    EXPECT_EQ(request.m_filter[0], "MDD Files (*.mdd; *.mddchk; *.mddopt)");
    EXPECT_EQ(request.m_filter[1], "*.mdd;*.mddchk;*.mddopt");
    EXPECT_EQ(importer->FindProperty("", "Filename")->GetValueString(), path);
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{path});
    importer->Release();
}

TEST_F(MDDResourceTest, APointCacheIsSharedAndSetIntoAnyOwnNode)
{
    const std::string path = WriteFile("wave.mdd", MddBytes({0, 1}));
    bool answer = false;
    FXBase::Resource* first = Import(path, answer);
    ASSERT_TRUE(answer);
    auto* mdd = dynamic_cast<FwdFX::FwdMDDResource*>(first);
    ASSERT_NE(mdd, nullptr);
    ASSERT_NE(mdd->GetMDDFileEntry(), nullptr);
    EXPECT_EQ(mdd->GetChunkAnimationEntry(), nullptr);
    EXPECT_EQ(mdd->GetMDDFileEntry()->m_object->m_frameCount, 2);
    EXPECT_EQ(FwdFX::GetResourceData(mdd), mdd->GetMDDFileEntry());
    EXPECT_EQ(mdd->GetName(), path.substr(1));
    EXPECT_STREQ(mdd->GetTypeId(), "31D98DFC-A85D-4742-A3C5-E3D32E81C5F9");
    EXPECT_EQ(mdd->GetTypeName(), "Fwd MDD File");
    EXPECT_EQ(mdd->GetNodeClassId(), "CBC8A39B-EE2D-4a60-91E9-F2B28A751DD9");
    EXPECT_EQ(mdd->GetResourceKind(), 0);
    EXPECT_EQ(mdd->GetImporter()->GetLastResource(), mdd);

    // A second resource of the file shares the entry.
    FXBase::Resource* second = Import(path, answer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(dynamic_cast<FwdFX::FwdMDDResource*>(second)->GetMDDFileEntry(), mdd->GetMDDFileEntry());

    // Any node that owns its data takes the id, whatever its class; an instance does not.
    mdd->SetId(3);
    FXBase::Effect* node = MakeNode(FwdFX::FwdFontResource::kTextNodeClassId, "MDD File");
    mdd->ApplyToNode(node);
    EXPECT_EQ(Value(node, "MDD File"), "3");
    node->Release();
    auto* instance = new FXBase::Instance();
    instance->AddPropertyResource("Attributes", "MDD File", "0", nullptr);
    mdd->ApplyToNode(instance);
    EXPECT_EQ(Value(instance, "MDD File"), "0");
    instance->Release();

    second->Release();
    first->Release();
    // The last user gone, the handler holds no cache of the file.
    if (Fwd::ObjectLoaderHandler* handler = Fwd::ObjectLoaderHandler::GetCurrent()) {
        EXPECT_EQ(handler->FindMDDFile(path), nullptr);
    }
}

TEST_F(MDDResourceTest, EmptyAndMissingFiles)
{
    bool answer = false;
    FXBase::Resource* empty = Import("", answer);
    EXPECT_TRUE(answer);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(dynamic_cast<FwdFX::FwdMDDResource*>(empty)->GetMDDFileEntry(), nullptr);
    EXPECT_EQ(empty->GetImporter()->GetLastResource(), nullptr);
    empty->Release();

    const std::string path = FilePath("gone.mdd");
    Orvane::Test::LogCapture capture;
    EXPECT_EQ(Import(path, answer), nullptr);
    EXPECT_FALSE(answer);
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].expression, "false");
    EXPECT_EQ(records[0].text, "unable to load MDD file: " + path);
}

TEST_F(MDDResourceTest, AChunkFileInAnyCaseLoadsAChunkAnimationWhichIsNotOptimised)
{
    // A chunk file made from a cache of the three points.
    auto* cache = new Res::MDDFile();
    ASSERT_TRUE(cache->Load(WriteFile("source.mdd", MddBytes({0, 1}))));
    Res::ObjectLayer* layer = MakeLayer({0, 0, 0, 1, 1, 0, 2, 2, 0});
    auto* chunks = new Res::MDDChunkAnimation();
    cache->BuildChunkAnimation(*chunks, *layer);
    cache->Release();
    const std::string path = FilePath("pieces.MDDCHK");
    ASSERT_TRUE(chunks->Save(path));
    chunks->Release();
    delete layer;

    bool answer = false;
    FXBase::Resource* resource = Import(path, answer);
    ASSERT_TRUE(answer);
    auto* mdd = dynamic_cast<FwdFX::FwdMDDResource*>(resource);
    ASSERT_NE(mdd->GetChunkAnimationEntry(), nullptr);
    EXPECT_EQ(mdd->GetMDDFileEntry(), nullptr);
    EXPECT_EQ(mdd->GetChunkAnimationEntry()->m_object->m_chunkCount, 1);

    std::vector<FXBase::ResourceAction> actions;
    mdd->GetActions(actions);
    EXPECT_EQ(actions, std::vector<FXBase::ResourceAction>{FXBase::ResourceAction("Optimise MDD")});
    // Running it asks nothing and writes nothing.
    const std::string target = FilePath("pieces.mddopt");
    Platform::SetOpenFileDialogAnswer(target);
    mdd->ExecuteAction("Optimise MDD", nullptr);
    Platform::OpenFileName probe;
    char buffer[64] = {};
    probe.m_file = buffer;
    probe.m_maxFile = sizeof(buffer) - 1;
    EXPECT_TRUE(Platform::GetOpenFileNameA(&probe)) << "the answer is left for the next dialog";
    Platform::ClearOpenFileDialogAnswer();
    EXPECT_TRUE(ReadFile(target).empty());
    resource->Release();
}

TEST_F(MDDResourceTest, OptimisingShortensTheSharedCacheAndWritesTheCopy)
{
    // The middle frame lies halfway between its neighbours.
    const std::string path = WriteFile("walk.mdd", MddBytes({0, 1, 2}));
    bool answer = false;
    FXBase::Resource* resource = Import(path, answer);
    auto* mdd = dynamic_cast<FwdFX::FwdMDDResource*>(resource);
    ASSERT_NE(mdd, nullptr);
    Res::MDDFile* shared = mdd->GetMDDFileEntry()->m_object;

    // Another name or a cancelled dialog changes nothing.
    mdd->ExecuteAction("Optimise", nullptr);
    Platform::ClearOpenFileDialogAnswer();
    mdd->ExecuteAction("Optimise MDD", nullptr);
    EXPECT_EQ(shared->m_frameCount, 3);

    const std::string target = FilePath("walk.mddopt");
    Platform::SetOpenFileDialogAnswer(target);
    mdd->ExecuteAction("Optimise MDD", nullptr);
    const Platform::OpenFileDialogRequest request = Platform::GetLastOpenFileDialogRequest();
    EXPECT_EQ(request.m_title, "Optimised MDD Files");
    EXPECT_EQ(request.m_filter[0], "Optimised MDD Files (*.mddopt)");
    EXPECT_EQ(request.m_defExt, ".mddopt");
    EXPECT_EQ(request.m_flags, Platform::OFN_EXPLORER | Platform::OFN_OVERWRITEPROMPT);
    EXPECT_EQ(shared->m_frameCount, 2);
    auto* optimised = new Res::MDDFile();
    EXPECT_TRUE(optimised->Load(target));
    EXPECT_EQ(optimised->m_frameCount, 2);
    EXPECT_EQ(optimised->m_pointCount, 3);
    optimised->Release();

    // A copy that cannot be written is logged with its name.
    const std::string unwritable = FilePath("no/such/folder/walk.mddopt");
    Platform::SetOpenFileDialogAnswer(unwritable);
    {
        Orvane::Test::LogCapture capture;
        mdd->ExecuteAction("Optimise MDD", nullptr);
        const auto records = capture.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, "unable to save optimised MDD file: " + unwritable);
    }
    resource->Release();
}

TEST_F(MDDResourceTest, TheChunkExportWritesOneFileFromTheLastMatchingLayer)
{
    const std::string path = WriteFile("crowd.mdd", MddBytes({0, 1}));
    bool answer = false;
    FXBase::Resource* resource = Import(path, answer);
    auto* mdd = dynamic_cast<FwdFX::FwdMDDResource*>(resource);
    ASSERT_NE(mdd, nullptr);

    auto* objects = new FwdFX::FwdObjectResource(nullptr);
    // Without an object, and for a resource of another class: nothing.
    EXPECT_EQ(mdd->ExportChunks(objects), 0);
    auto* other = new FwdFX::FwdMDDResource();
    EXPECT_EQ(mdd->ExportChunks(other), 0);
    EXPECT_EQ(mdd->ExportChunks(nullptr), 0);
    other->Release();

    auto* object = new Res::Object();
    object->AddLayer(MakeLayer({0, 0, 0, 1, 1, 0, 2, 2, 0}));
    const std::vector<float> secondRest = {0, 0, 0, 1, 1, 0, 2, 2, 1};
    object->AddLayer(MakeLayer(secondRest));
    object->AddLayer(MakeLayer({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0})); // four points: skipped
    objects->SetObject(object);
    object->Release();
    const std::string chunkPath = path + "chk";
    EXPECT_EQ(mdd->ExportChunks(objects), 1);

    // The file holds the second layer's chunks.
    Res::ObjectLayer* second = MakeLayer(secondRest);
    auto* expected = new Res::MDDChunkAnimation();
    mdd->GetMDDFileEntry()->m_object->BuildChunkAnimation(*expected, *second);
    ASSERT_TRUE(expected->Save(FilePath("expected.mddchk")));
    expected->Release();
    delete second;
    const std::string written = ReadFile(chunkPath);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written, ReadFile(FilePath("expected.mddchk")));

    // An object without a layer of the cache's point count writes nothing.
    auto* squares = new Res::Object();
    squares->AddLayer(MakeLayer({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
    objects->SetObject(squares);
    squares->Release();
    EXPECT_EQ(mdd->ExportChunks(objects), 0);

    // Without a point cache: nothing.
    bool emptyAnswer = false;
    FXBase::Resource* empty = Import("", emptyAnswer);
    EXPECT_EQ(dynamic_cast<FwdFX::FwdMDDResource*>(empty)->ExportChunks(objects), 0);
    empty->Release();
    objects->Release();
    resource->Release();
}

} // namespace MDDResourceTests
