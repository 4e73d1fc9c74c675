#include "FXBase/Property/Property.h"
#include "FXBase/Resource/NodeGeneratedResource.h"
#include "FXBase/Resource/NodeGeneratedResourceImporter.h"
#include "FXBaseTestUtil.h"
#include "ImporterTestDocument.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvane::FXBase {
namespace {

using Testing::ImporterTestDocument;

uint8_t* MakeBuffer(const char* text)
{
    auto* data = new uint8_t[std::strlen(text)];
    std::memcpy(data, text, std::strlen(text));
    return data;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(NodeDataResourceTest, FileNamesKeepLettersDigitsAndDashes)
{
    struct Case {
        const char* text1;
        const char* text2;
        const char* suffix;
        const char* expected;
    };
    const Case cases[] = {
        {"My Node!", "{A1-B2}", ".bin", "My_NodeA1-B2.bin"},
        {"a_b c", "", "", "a_b_c"},
        {"!!", "{}.", "", "unknown_node"},
        {"", "", ".dat", "unknown_node.dat"},
        {"..\\..\\x", "/y:", "", "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(NodeGeneratedResource::MakeFileName(c.text1, c.text2, c.suffix), c.expected);
    }
}

TEST(NodeDataResourceTest, CreateWritesTheFileAndRegistersTheResource)
{
    ImporterTestDocument document;
    const uint32_t id = NodeGeneratedResource::Create("My Node!", "{A1-B2}", ".bin", MakeBuffer("payload"), 7, "text");
    ASSERT_EQ(id, 1u);
    EXPECT_EQ(ReadFile(document.PathOf("My_NodeA1-B2.bin")), "payload");

    auto* resource = static_cast<NodeGeneratedResource*>(document.Resources()->FindResource(id));
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetName(), "My_NodeA1-B2.bin");
    EXPECT_EQ(resource->GetTypeName(), "Node Generated Resource");
    EXPECT_EQ(std::string(resource->GetTypeId()), "122FCA58-07E9-4190-A387-54E9AC92CD4B");
    EXPECT_EQ(resource->GetStringData(), "text");
    ASSERT_EQ(resource->GetDataSize(), 7u);
    ResourceImporter* importer = resource->GetImporter();
    ASSERT_NE(importer, nullptr);
    EXPECT_EQ(importer->FindProperty("", "Filename")->GetValueString(), "My_NodeA1-B2.bin");
    EXPECT_EQ(importer->FindProperty("", "String Data")->GetValueString(), "text");

    // SetData rewrites the file and the importer's text.
    EXPECT_TRUE(resource->SetData(MakeBuffer("new"), 3, "more"));
    EXPECT_EQ(ReadFile(document.PathOf("My_NodeA1-B2.bin")), "new");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(resource->GetData()), 3), "new");
    EXPECT_EQ(importer->FindProperty("", "String Data")->GetValueString(), "more");

    // A second one takes the next id.
    EXPECT_EQ(NodeGeneratedResource::Create("Other", "", ".bin", MakeBuffer("x"), 1, ""), 2u);
}

TEST(NodeDataResourceTest, TheImporterReadsTheFileBack)
{
    ImporterTestDocument document;
    std::ofstream(document.PathOf("saved.bin"), std::ios::binary) << "abc";
    std::ofstream(document.PathOf("empty.bin"), std::ios::binary);

    struct Case {
        std::string fileName;
        bool loads;
    };
    const Case cases[] = {
        {document.PathOf("saved.bin"), true},
        {document.PathOf("empty.bin"), false},
        {document.PathOf("missing.bin"), false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        auto* importer = new NodeGeneratedResourceImporter();
        importer->FindProperty("", "Filename")->SetValueText(c.fileName.c_str());
        importer->FindProperty("", "String Data")->SetValueText("kept");
        Resource* resource = reinterpret_cast<Resource*>(1);
        EXPECT_EQ(importer->CreateResource(&resource), c.loads);
        if (c.loads) {
            auto* data = static_cast<NodeGeneratedResource*>(resource);
            EXPECT_EQ(data->GetDataSize(), 3u);
            EXPECT_EQ(data->GetStringData(), "kept");
            std::vector<std::string> files;
            importer->GetFiles(files);
            EXPECT_EQ(files, std::vector<std::string>{c.fileName});
            resource->Release();
        } else {
            EXPECT_EQ(resource, nullptr);
        }
        EXPECT_FALSE(importer->ShowImportDialog(nullptr, nullptr, nullptr));
        importer->Release();
    }
}

TEST(NodeDataResourceTest, AFailedWriteKeepsTheBuffer)
{
    ImporterTestDocument document;
    if (geteuid() == 0) {
        // Permissions do not stop the super-user; nothing can be created in /proc.
        document->SetFileName("/proc/project.xml");
    } else {
        ASSERT_EQ(chmod(document.Folder().c_str(), 0555), 0);
    }
    auto* resource = new NodeGeneratedResource(nullptr);
    resource->SetContents("My_Node.bin", "", MakeBuffer("old"), 3);
    Orvane::Test::LogCapture capture;
    uint8_t* data = MakeBuffer("fresh");
    EXPECT_FALSE(resource->SetData(data, 5, "s"));
    EXPECT_TRUE(capture.Contains("Error: file write failed"));
    EXPECT_EQ(resource->GetData(), data);
    EXPECT_EQ(resource->GetDataSize(), 5u);
    resource->Release();
    chmod(document.Folder().c_str(), 0755);
}

TEST(NodeDataResourceTest, OnlyPlainNamesAreWritten)
{
    ImporterTestDocument document;
    const char* refused[] = {"..\\escape.bin", "../escape.bin", "sub\\x.bin", "C:\\x.bin", "C:x.bin", "/tmp/x.bin",
                             ".", "..", ""};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        Orvane::Test::LogCapture capture;
        const uint8_t byte = 1;
        EXPECT_FALSE(NodeGeneratedResource::WriteDataFile(name, &byte, 1));
        ASSERT_EQ(capture.Records().size(), 1u);
        EXPECT_EQ(capture.Records()[0].level, 2);
    }
    EXPECT_FALSE(std::filesystem::exists(document.Folder().parent_path() / "escape.bin"));

    // A stored name that is not plain: SetData refuses to write but takes the buffer.
    auto* resource = new NodeGeneratedResource(nullptr);
    resource->SetContents("..\\escape.bin", "", nullptr, 0);
    EXPECT_FALSE(resource->SetData(MakeBuffer("abc"), 3, ""));
    EXPECT_EQ(resource->GetDataSize(), 3u);
    resource->Release();

    // A resource without a file name takes nothing.
    resource = new NodeGeneratedResource(nullptr);
    uint8_t* data = MakeBuffer("abc");
    EXPECT_FALSE(resource->SetData(data, 3, ""));
    EXPECT_EQ(resource->GetData(), nullptr);
    delete[] data;
    resource->Release();

    const uint8_t byte = 2;
    EXPECT_TRUE(NodeGeneratedResource::WriteDataFile("plain-name_1.bin", &byte, 1));
    EXPECT_EQ(ReadFile(document.PathOf("plain-name_1.bin")), "\x02");
}

TEST(NodeDataResourceTest, WithoutADocumentNothingIsWritten)
{
    ASSERT_EQ(Document::GetCurrent(), nullptr);
    Orvane::Test::LogCapture capture;
    EXPECT_EQ(NodeGeneratedResource::MakeFullPath("a.bin"), "");
    EXPECT_TRUE(capture.Contains("invalid doc"));
    uint8_t* data = MakeBuffer("abc");
    EXPECT_EQ(NodeGeneratedResource::Create("Node", "", ".bin", data, 3, ""), 0u);
    delete[] data;
    const uint8_t byte = 1;
    EXPECT_FALSE(NodeGeneratedResource::WriteDataFile("a.bin", &byte, 1));
}

TEST(NodeDataResourceTest, AnUnregisteredImporterClassCreatesNothing)
{
    Testing::CurrentDocument document; // its factories know no importer
    Orvane::Test::LogCapture capture;
    uint8_t* data = MakeBuffer("abc");
    EXPECT_EQ(NodeGeneratedResource::Create("Node", "", ".bin", data, 3, ""), 0u);
    EXPECT_TRUE(capture.Contains("Error: resource importer not found for node generated resource?"));
    delete[] data;
}

} // namespace
} // namespace Orvane::FXBase
