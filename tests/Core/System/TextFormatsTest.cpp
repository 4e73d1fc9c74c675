// XML tree, CSV tables and WAV files read from disk through the file streams.
#include "Core/System/CSVTable.h"
#include "Core/System/FileStream.h"
#include "Core/System/ZipUtils.h"
#include "Core/System/NativePath.h"
#include "Core/System/WavFile.h"
#include "Core/System/XmlDocument.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

using namespace Orvane;

namespace {

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/orvane_fmt_XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    // Writes the bytes and answers the system path of the file.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(m_path + "/" + name, std::ios::binary) << bytes;
        return Core::FromNativePath(m_path + "/" + name);
    }
    std::string SystemPath(const std::string& name) const { return Core::FromNativePath(m_path + "/" + name); }
    std::string Native(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// --- XML tree ------------------------------------------------------------------------

TEST(XmlDocumentTest, TreeAttributesAndText)
{
    Orvane::Test::LogCapture cap;
    Core::XmlDocument doc;
    ASSERT_TRUE(doc.Parse("<?xml version=\"1.0\"?><Root Value=\"1\" value=\"2\" other=\"x\">first<!-- c -->"
                          "<Child a=\"b\"/>second</Root>",
                          0));
    Core::XmlNode* root = doc.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "Root");
    for (const char* name : {"Value", "value", "VALUE"})
        EXPECT_EQ(root->GetAttributeValue(name)->m_value, "1") << name;
    EXPECT_EQ(root->GetAttributeValue("missing"), nullptr);
    ASSERT_NE(root->GetText(), nullptr);
    EXPECT_EQ(*root->GetText(), "second");
    ASSERT_EQ(root->GetNumChildren(), 1u);
    EXPECT_EQ(root->GetChild(0)->GetName(), "Child");
    EXPECT_EQ(root->GetChild(0)->GetText(), nullptr);
    // The comment made no node and one information record.
    EXPECT_TRUE(cap.Contains("parsing non valid xml node type"));

    cap.Clear();
    EXPECT_EQ(root->GetChild(1), nullptr);
    EXPECT_EQ(root->GetAttribute(3), nullptr);
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].expression, "index < GetNumChildren()");
    EXPECT_EQ(records[0].text, "index out of bounds");
}

TEST(XmlDocumentTest, FailuresReportAndAnswerNull)
{
    Orvane::Test::LogCapture cap;
    Core::XmlDocument empty;
    EXPECT_EQ(empty.GetRoot(), nullptr);
    EXPECT_TRUE(cap.Contains("document has no root"));

    Core::XmlDocument bad;
    EXPECT_FALSE(bad.Parse("<a><b></a>", 0));
    EXPECT_TRUE(cap.Contains("unable to parse xml document"));
    EXPECT_EQ(bad.GetNumChildren(), 0u);
    EXPECT_FALSE(bad.Parse(nullptr, 0));
    EXPECT_TRUE(cap.Contains("invalid dataptr"));
    EXPECT_FALSE(bad.AddChild(nullptr));
    EXPECT_FALSE(bad.AddAttribute(nullptr));

    cap.Clear();
    EXPECT_FALSE(bad.Load("\\no\\such\\file.xml", 0));
    EXPECT_TRUE(cap.Contains("unable to open xml file: \\no\\such\\file.xml"));
}

TEST(XmlDocumentTest, LoadsFromDisk)
{
    TempDir dir;
    const std::string path = dir.Write("doc.xml", "<a><b n=\"1\">t</b></a>");
    Orvane::Test::LogCapture cap;
    Core::XmlDocument doc;
    ASSERT_TRUE(doc.Load(path.c_str(), 0));
    EXPECT_TRUE(cap.Contains("parsing xml document: " + path));
    EXPECT_EQ(*doc.GetRoot()->GetChild(0)->GetText(), "t");
}

TEST(XmlDocumentTest, LoadsFromTheMountedArchive)
{
    TempDir dir;
    dir.Write("scene.xml", "<s><n>in archive</n></s>");
    const std::string command = "cd " + dir.Native("") + " && zip -q a.zip scene.xml && rm scene.xml";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Core::ZipUtils::ZipFile* raw = nullptr;
    ASSERT_TRUE(Core::ZipUtils::OpenZipFile(dir.SystemPath("a.zip"), &raw));
    std::unique_ptr<Core::ZipUtils::ZipFile> archive(raw);
    Core::BaseFileStream::SetMountedArchive(archive.get());
    Core::XmlDocument doc;
    const bool loaded = doc.Load("C:\\SCENE.xml", 0);
    Core::BaseFileStream::SetMountedArchive(nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*doc.GetRoot()->GetChild(0)->GetText(), "in archive");
}

// --- CSV -----------------------------------------------------------------------------

TEST(CSVTableTest, CellsRowsAndConversions)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        bool ignoreFirst;
        std::vector<std::string> cells;
        std::vector<uint32_t> rowStarts;
    } cases[] = {
        {"two", "a,b\nc,d\n", false, {"a", "b", "c", "d"}, {0, 2}},
        {"empty", "a,,b\n", false, {"a", "b"}, {0}},
        {"crlf", "1,2\r\n3,4\r\n5\r\n", false, {"1", "2", "3", "4", "5"}, {0, 2, 4}},
        {"bom", "\xEF\xBB\xBFx;y\n", false, {"x", "y"}, {0}},
        {"quoted", "\"a,b\",\"2\"\n", false, {"\"a,b\"", "\"2\""}, {0}},
        {"header", "h1,h2\nv1,v2\nv3", true, {"v1", "v2", "v3"}, {0, 2}},
        {"blank", "\n\na\n\n", false, {"a"}, {0}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Write(c.name, c.bytes);
        Core::CSVTable table;
        const char separator = std::strcmp(c.name, "bom") == 0 ? ';' : ',';
        ASSERT_TRUE(table.Load(path.c_str(), separator, c.ignoreFirst)) << c.name;
        ASSERT_EQ(table.GetNumCells(), c.cells.size()) << c.name;
        for (uint32_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(table.GetCellString(i), c.cells[i]) << c.name << " " << i;
        ASSERT_EQ(table.GetNumRows(), c.rowStarts.size()) << c.name;
        for (uint32_t r = 0; r < c.rowStarts.size(); ++r)
            EXPECT_EQ(table.GetRowStart(r), c.rowStarts[r]) << c.name;
    }

    Core::CSVTable table;
    ASSERT_TRUE(table.Load(dir.Write("num", "1.5,\"2\",x\n7,8\n").c_str(), ',', false));
    EXPECT_FLOAT_EQ(table.GetCellFloat(0), 1.5f);
    EXPECT_FLOAT_EQ(table.GetCellFloat(1), 0.0f);
    EXPECT_EQ(table.GetNumColumns(0), 3u);
    EXPECT_EQ(table.GetNumColumns(1), 2u);
    EXPECT_EQ(table.GetNumColumns(2), 0u);
    // A column past the row's end reads on into the next row.
    EXPECT_FLOAT_EQ(table.GetFloat(3, 0), 7.0f);
    EXPECT_EQ(table.GetString(1, 1), "8");
    EXPECT_EQ(table.GetString(2, 1), "");
    EXPECT_FLOAT_EQ(table.GetFloat(0, 5), 0.0f);

    Core::CSVTable missing;
    EXPECT_FALSE(missing.Load(dir.SystemPath("nothing.csv").c_str(), ',', false));
    EXPECT_EQ(missing.GetNumCells(), 0u);
}

// --- WAV -----------------------------------------------------------------------------

std::string Le32(uint32_t v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}
std::string Le16(uint16_t v)
{
    return std::string(reinterpret_cast<const char*>(&v), 2);
}
std::string Chunk(const char* id, const std::string& body)
{
    std::string c = std::string(id, 4) + Le32(static_cast<uint32_t>(body.size())) + body;
    if (body.size() & 1)
        c += '\0';
    return c;
}
std::string Fmt16(uint16_t tag)
{
    return Le16(tag) + Le16(2) + Le32(44100) + Le32(44100 * 4) + Le16(4) + Le16(16);
}
std::string Riff(const std::string& chunks)
{
    return "RIFF" + Le32(static_cast<uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

TEST(WavFileTest, ReadsChunksAndRefusesBadFiles)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"plain", Riff(Chunk("fmt ", Fmt16(1)) + Chunk("data", "abcd")), true},
        {"list", Riff(Chunk("fmt ", Fmt16(1)) + Chunk("LIST", "odd") + Chunk("data", "abcd")), true},
        {"tag34", Riff(Chunk("fmt ", Fmt16(34)) + Chunk("data", "abcd")), true},
        {"oddData", Riff(Chunk("fmt ", Fmt16(1)) + Chunk("data", "abc") + Chunk("LIST", "zz")), true},
        {"dataFirst", Riff(Chunk("data", "abcd") + Chunk("fmt ", Fmt16(1))), false},
        {"float", Riff(Chunk("fmt ", Fmt16(3)) + Chunk("data", "abcd")), false},
        {"notWave", "RIFF" + Le32(4) + "AVI ", false},
        {"noData", Riff(Chunk("fmt ", Fmt16(1))), false},
        // Sizes larger than the file are refused before anything is allocated.
        {"hugeData", Riff(Chunk("fmt ", Fmt16(1))) + "data" + Le32(0xFFFFFFF0u) + "ab", false},
        {"hugeFmt", Riff("fmt " + Le32(0x7FFFFFFFu) + Fmt16(1)), false},
        {"short", "RIF", false},
    };
    for (const Case& c : cases) {
        Core::WavFile wav;
        EXPECT_EQ(wav.Load(dir.Write(c.name, c.bytes).c_str()), c.loads) << c.name;
    }

    Core::WavFile wav;
    ASSERT_TRUE(wav.Load(dir.Write("p", cases[0].bytes).c_str()));
    EXPECT_TRUE(wav.IsValid());
    EXPECT_TRUE(wav.IsStereo());
    EXPECT_FALSE(wav.IsMono());
    EXPECT_EQ(wav.GetSampleRate(), 44100u);
    EXPECT_EQ(wav.GetBitsPerSample(), 16u);
    EXPECT_EQ(wav.GetExtraSize(), 0u);
    EXPECT_EQ(wav.GetFormatCopySize(), 20u);
    ASSERT_EQ(wav.GetDataSize(), 4u);
    EXPECT_EQ(std::memcmp(wav.GetData(), "abcd", 4), 0);
    EXPECT_FALSE(wav.Load(dir.SystemPath("missing.wav").c_str()));
}

TEST(WavFileTest, WritesPcmAndLoadsItBack)
{
    TempDir dir;
    std::vector<uint8_t> samples(1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(i * 7);
    const std::string path = dir.SystemPath("out.wav");
    ASSERT_TRUE(Core::WriteWavFile(path.c_str(), 2, 48000, 16, 1000, samples.data()));
    std::ifstream in(dir.Native("out.wav"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 1048u);
    uint32_t riffSize;
    std::memcpy(&riffSize, bytes.data() + 4, 4);
    EXPECT_EQ(riffSize, 1040u);

    Core::WavFile wav;
    ASSERT_TRUE(wav.Load(path.c_str()));
    EXPECT_EQ(wav.GetNumChannels(), 2u);
    EXPECT_EQ(wav.GetSampleRate(), 48000u);
    ASSERT_EQ(wav.GetDataSize(), 1000u);
    EXPECT_EQ(std::memcmp(wav.GetData(), samples.data(), 1000), 0);

    EXPECT_FALSE(Core::WriteWavFile(dir.SystemPath("no/such/dir/x.wav").c_str(), 1, 8000, 8, 0, nullptr));
}

} // namespace
