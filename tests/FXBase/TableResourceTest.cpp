#include "Core/System/CSVTable.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/CSVResource.h"
#include "FXBase/Resource/ImportDialogService.h"
#include "FXBase/Resource/LoadCSV.h"
#include "ImporterTestDocument.h"
#include "LogCapture.h"
#include "platform/window/OpenFileDialog.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Orvane::FXBase {
namespace {

using Testing::ImporterTestDocument;

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Makes the resource of a table importer with the given settings.
CSVResource* Import(const std::string& path, const char* separator, const char* ignoreFirstRow = "0")
{
    auto* importer = new LoadCSV();
    importer->FindProperty("", "Filename")->SetValueText(path.c_str());
    importer->FindProperty("", "Separator")->SetValueText(separator);
    importer->FindProperty("", "Ignore First Row")->SetValueText(ignoreFirstRow);
    Resource* resource = nullptr;
    EXPECT_TRUE(importer->CreateResource(&resource));
    EXPECT_EQ(importer->GetLastResource(), resource);
    importer->Release();
    return static_cast<CSVResource*>(resource);
}

TEST(TableResourceTest, CountsCellsAndNamesTheSeparator)
{
    ImporterTestDocument document;
    const std::string path = document.PathOf("table.csv");
    WriteText(path, "a,b,c,d\r\n1,2,3,4\r\n5,6,7,8\r\n");

    CSVResource* table = Import(path, ",");
    ASSERT_NE(GetResourceData(table), nullptr);
    EXPECT_EQ(table->GetInfo(), "12 entries, using ',' as the separator");
    table->SetLoadTime(1.234f);
    EXPECT_EQ(table->GetInfo(), "12 entries, using ',' as the separator, loaded in 1.23s");
    EXPECT_EQ(table->GetFileName(), path);
    EXPECT_EQ(table->GetName(), path.substr(1)); // without the leading slash
    EXPECT_EQ(std::string(table->GetTypeId()), "CC1C36B3-94B7-4683-940D-E948E1A0B3AA");
    EXPECT_EQ(table->GetTypeName(), "CSV");
    EXPECT_EQ(table->GetResourceKind(), kResourceKindData);
    EXPECT_TRUE(table->GetNodeClassId().empty());
    table->Release();

    // Skipping the first row leaves 8 cells.
    table = Import(path, ",", "1");
    EXPECT_EQ(table->GetTable()->GetNumCells(), 8u);
    table->Release();
}

TEST(TableResourceTest, SplitsAtTheGivenSeparator)
{
    ImporterTestDocument document;
    const std::string path = document.PathOf("semicolons.txt");
    WriteText(path, "x;y,z;w\n1;2,5;3\n");

    CSVResource* table = Import(path, ";");
    Core::CSVTable* cells = table->GetTable();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->GetNumCells(), 6u);
    EXPECT_EQ(cells->GetString(1, 0), "y,z");
    EXPECT_EQ(cells->GetString(1, 1), "2,5");
    EXPECT_EQ(table->GetInfo(), "6 entries, using ';' as the separator");
    table->Release();

    // An empty separator is the zero character: only line ends split.
    table = Import(path, "");
    EXPECT_EQ(table->GetTable()->GetNumCells(), 2u);
    EXPECT_EQ(table->GetInfo(), std::string("2 entries, using '\0' as the separator", 37));
    table->Release();
}

TEST(TableResourceTest, AnUnreadableFileGivesATablelessResource)
{
    ImporterTestDocument document;
    const std::string path = document.PathOf("missing.csv");
    Orvane::Test::LogCapture capture;
    CSVResource* table = Import(path, ",");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(GetResourceData(table), nullptr);
    EXPECT_TRUE(table->GetInfo().empty());
    EXPECT_TRUE(table->GetName().empty());
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].level, 1);
    EXPECT_NE(capture.Records()[0].text.find(path), std::string::npos);
    table->Release();

    // An empty file name loads nothing and reports nothing.
    capture.Clear();
    table = Import("", ",");
    EXPECT_EQ(table->GetTable(), nullptr);
    EXPECT_TRUE(capture.Records().empty());
    table->Release();
}

TEST(TableResourceTest, ImportWithoutDocumentReportsAndGoesOn)
{
    Orvane::Test::LogCapture capture;
    CSVResource* table = Import("", ",");
    EXPECT_NE(table, nullptr);
    EXPECT_TRUE(capture.Contains("invalid doc"));
    table->Release();
}

class ConfirmingService : public ImportDialogService {
public:
    int32_t ShowImportOptions(ResourceImporter* /*importer*/, void* options, int32_t kind) override
    {
        m_kind = kind;
        auto* record = static_cast<LoadCSV::TableOptions*>(options);
        m_seenSeparator = record->m_separator;
        record->m_separator = "\t";
        record->m_ignoreFirstRow = true;
        return m_answer;
    }
    int32_t m_answer = 1;
    int32_t m_kind = 0;
    std::string m_seenSeparator;
};

TEST(TableResourceTest, DialogsSetFileAndOptions)
{
    ImporterTestDocument document;
    auto* importer = new LoadCSV();
    EXPECT_TRUE(importer->AcceptsExtension(".CsV"));
    EXPECT_TRUE(importer->AcceptsExtension(".txt"));
    EXPECT_FALSE(importer->AcceptsExtension(".artnet"));

    // Cancelled: nothing changes.
    Platform::ClearOpenFileDialogAnswer();
    EXPECT_FALSE(importer->ShowImportDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(importer->FindProperty("", "Filename")->GetValueString(), "");
    EXPECT_EQ(Platform::GetLastOpenFileDialogRequest().m_title, "Load CSV");
    EXPECT_EQ(Platform::GetLastOpenFileDialogRequest().m_filter[2], "All Files (*,*)");

    // A chosen file without a service: the file, no options.
    Platform::SetOpenFileDialogAnswer("D:\\data\\table.csv");
    EXPECT_TRUE(importer->ShowImportDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(importer->FindProperty("", "Filename")->GetValueString(), "D:\\data\\table.csv");
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{"D:\\data\\table.csv"});

    // With a service that declines, the file stays set and the answer is false.
    ConfirmingService service;
    service.m_answer = 0;
    Platform::SetOpenFileDialogAnswer("D:\\data\\other.csv");
    EXPECT_FALSE(importer->ShowImportDialog(nullptr, nullptr, &service));
    EXPECT_EQ(service.m_kind, ImportDialogService::kTableOptions);
    EXPECT_EQ(importer->FindProperty("", "Filename")->GetValueString(), "D:\\data\\other.csv");
    EXPECT_EQ(importer->FindProperty("", "Separator")->GetValueString(), ",");

    // Confirmed: the options are written back.
    service.m_answer = 1;
    Platform::SetOpenFileDialogAnswer("D:\\data\\third.csv");
    EXPECT_TRUE(importer->ShowImportDialog(nullptr, nullptr, &service));
    EXPECT_EQ(service.m_seenSeparator, ",");
    EXPECT_EQ(importer->FindProperty("", "Separator")->GetValueString(), "\t");
    EXPECT_EQ(importer->FindProperty("", "Ignore First Row")->GetValueString(), "1");

    // The options dialog without a service answers false and keeps both settings.
    EXPECT_FALSE(importer->ShowOptionsDialog(nullptr));
    EXPECT_EQ(importer->FindProperty("", "Separator")->GetValueString(), "\t");
    EXPECT_EQ(importer->FindProperty("", "Ignore First Row")->GetValueString(), "1");
    importer->Release();
}

} // namespace
} // namespace Orvane::FXBase
