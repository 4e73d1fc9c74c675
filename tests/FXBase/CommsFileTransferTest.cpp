// Network-edit file and resource transfer: file chunks out and in, the temporary folder,
// resource records and deletions, over loopback and by direct dispatch.

#include "CommsTestUtil.h"
#include "LogCapture.h"
#include "ResourceTestUtil.h"

#include "Core/System/NativePath.h"
#include "FXBase/Application/CommsFileTransfer.h"
#include "FXBase/Application/CommsMessageType.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Orvane;
using namespace Orvane::FXBase;
using namespace Orvane::FXBase::Testing;

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + seed + i / 251);
    return bytes;
}

void WriteNativeFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadNativeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string SystemPath(const fs::path& path)
{
    return Core::FromNativePath(path.string());
}

std::vector<uint8_t> ChunkPayload(const std::string& path, int32_t n, int32_t offset, const std::vector<uint8_t>& data)
{
    Fields fields;
    fields.Text(path).Int(n).Int(offset);
    fields.bytes.insert(fields.bytes.end(), data.begin(), data.end());
    return fields.bytes;
}

// Every test gets its own application-data folder (XDG_DATA_HOME) and a connected client.
class CommsTransferTest : public CommsConnectionTestBase {
protected:
    void SetUp() override
    {
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            m_previousDataHome = previous;
        m_hadDataHome = std::getenv("XDG_DATA_HOME") != nullptr;
        m_root = fs::temp_directory_path() / ("orvane_comms_" + std::to_string(::getpid()) + "_" + std::to_string(s_counter++));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "data");
        ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        Connect();
    }
    void TearDown() override
    {
        if (m_hadDataHome)
            ::setenv("XDG_DATA_HOME", m_previousDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    fs::path TemporaryFolder() const { return m_root / "data" / "Vantrel" / "NetworkEditTemporaryFiles"; }
    std::vector<fs::path> ReceivedFiles() const
    {
        std::vector<fs::path> files;
        if (fs::exists(TemporaryFolder()))
            for (const auto& entry : fs::directory_iterator(TemporaryFolder()))
                files.push_back(entry.path().filename());
        return files;
    }
    void ReceiveChunk(const std::string& path, int32_t n, int32_t offset, const std::vector<uint8_t>& data)
    {
        const std::vector<uint8_t> payload = ChunkPayload(path, n, offset, data);
        m_client->ReceiveFile(payload.data(), static_cast<uint32_t>(payload.size()));
    }
    // Sends every packet back to the client and polls until it has dispatched them all.
    void Echo(const std::vector<ReceivedPacket>& packets)
    {
        std::vector<uint8_t> bytes;
        for (const ReceivedPacket& packet : packets) {
            const std::vector<uint8_t> framed = MakePacket(packet.type, packet.payload);
            bytes.insert(bytes.end(), framed.begin(), framed.end());
        }
        const size_t before = m_client->m_dispatched.size();
        ASSERT_TRUE(m_peer.Send(bytes));
        int32_t bits = 0;
        for (int i = 0; i < 100 && m_client->m_dispatched.size() < before + packets.size(); ++i) {
            WaitForBytes(m_client, 1, 50);
            m_manager.PollWithoutThread(bits);
        }
        ASSERT_EQ(m_client->m_dispatched.size(), before + packets.size());
    }
    // The next packet the peer reads is the marker: nothing was sent before it.
    void ExpectNothingSent()
    {
        ASSERT_TRUE(m_client->SendPacket(MsgKeepAlive, nullptr, 0));
        ReceivedPacket packet;
        ASSERT_TRUE(m_peer.ReadPacket(packet));
        EXPECT_EQ(packet.type, MsgKeepAlive);
    }

    fs::path m_root;

private:
    static inline int s_counter = 0;
    std::string m_previousDataHome;
    bool m_hadDataHome = false;
};

} // namespace

TEST_F(CommsTransferTest, TheTemporaryFolderIsUnderTheUserDataFolder)
{
    EXPECT_EQ(GetLocalAppDataFolder(), SystemPath(m_root / "data"));
    EXPECT_EQ(GetNetworkEditTemporaryFolder(), SystemPath(m_root / "data") + "\\Vantrel\\NetworkEditTemporaryFiles\\");
    EXPECT_EQ(Core::ToNativePath(GetNetworkEditTemporaryFolder()), (m_root / "data").string() + "/Vantrel/NetworkEditTemporaryFiles/");
    // Without the variable (or with a relative one) it is ~/.local/share.
    ::setenv("XDG_DATA_HOME", "relative/path", 1);
    EXPECT_EQ(Core::ToNativePath(GetLocalAppDataFolder()), std::string(std::getenv("HOME")) + "/.local/share");
}

TEST_F(CommsTransferTest, AFileTravelsInChunksAndArrivesWhole)
{
    const std::vector<uint8_t> content = Pattern(150000, 3);
    const fs::path source = m_root / "media" / "show.bin";
    WriteNativeFile(source, content);
    const std::string path = SystemPath(source);

    ASSERT_TRUE(m_client->SendFile(path));
    std::vector<ReceivedPacket> packets(3);
    const int32_t expectedN[] = {65536, 65536, 18928};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(m_peer.ReadPacket(packets[i]));
        EXPECT_EQ(packets[i].type, MsgFileChunk);
        FieldReader fields{packets[i].payload};
        EXPECT_EQ(fields.Text(), path);
        EXPECT_EQ(fields.Int(), expectedN[i]);
        EXPECT_EQ(fields.Int(), i * 65536);
        ASSERT_EQ(packets[i].payload.size() - fields.at, static_cast<size_t>(expectedN[i]));
        EXPECT_TRUE(std::equal(packets[i].payload.begin() + static_cast<long>(fields.at), packets[i].payload.end(),
                               content.begin() + i * 65536));
    }

    // Received, it lands in the temporary folder under its file name alone.
    Echo(packets);
    EXPECT_EQ(ReceivedFiles(), std::vector<fs::path>{"show.bin"});
    EXPECT_EQ(ReadNativeFile(TemporaryFolder() / "show.bin"), content);
}

TEST_F(CommsTransferTest, ReceivedChunksReplaceAndOverwrite)
{
    // Offset 0 replaces an existing file.
    WriteNativeFile(TemporaryFolder() / "take.txt", Pattern(500, 1));
    ReceiveChunk("\\show\\take.txt", 3, 0, {'a', 'b', 'c'});
    EXPECT_EQ(ReadNativeFile(TemporaryFolder() / "take.txt"), (std::vector<uint8_t>{'a', 'b', 'c'}));
    // A later chunk goes to its offset.
    ReceiveChunk("\\show\\take.txt", 2, 5, {'x', 'y'});
    EXPECT_EQ(ReadNativeFile(TemporaryFolder() / "take.txt"), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 'x', 'y'}));

    // The sender's folders are not kept: the same name from two folders is one file.
    ReceiveChunk("C:\\one\\same.dat", 2, 0, {1, 1});
    ReceiveChunk("/two/same.dat", 3, 0, {2, 2, 2});
    EXPECT_EQ(ReadNativeFile(TemporaryFolder() / "same.dat"), (std::vector<uint8_t>{2, 2, 2}));

    // A chunk for a file that does not exist yet is reported and written at its offset.
    Orvane::Test::LogCapture log;
    ReceiveChunk("late.bin", 2, 4, {7, 8});
    EXPECT_TRUE(log.Contains("ReceiveFile: Trying to receive a file that doesn't exist."));
    EXPECT_EQ(ReadNativeFile(TemporaryFolder() / "late.bin"), (std::vector<uint8_t>{0, 0, 0, 0, 7, 8}));
}

TEST_F(CommsTransferTest, ChunksThatDoNotFitOrNameNoFileAreIgnored)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
    };
    const std::vector<uint8_t> four = {1, 2, 3, 4};
    const std::vector<uint8_t> big(65537, 5);
    const Case cases[] = {
        {"negative n", ChunkPayload("a.bin", -1, 0, four)},
        {"n above a chunk", ChunkPayload("a.bin", 65537, 0, big)},
        {"n beyond the payload", ChunkPayload("a.bin", 5, 0, four)},
        {"negative offset", ChunkPayload("a.bin", 4, -4, four)},
        {"end beyond 1 GiB", ChunkPayload("a.bin", 4, 1073741824 - 3, four)},
        {"empty name", ChunkPayload("", 4, 0, four)},
        {"folder only", ChunkPayload("dir\\", 4, 0, four)},
        {"dot", ChunkPayload(".", 4, 0, four)},
        {"dot dot", ChunkPayload("..", 4, 0, four)},
        {"dot dot in a path", ChunkPayload("dir/..", 4, 0, four)},
        {"fields cut short", Fields().Text("a.bin").Int(4).bytes},
        {"no terminated path", {'a', '.', 'b'}},
    };
    Orvane::Test::LogCapture log;
    for (const Case& c : cases) {
        EXPECT_TRUE(m_client->ReceiveFile(c.payload.data(), static_cast<uint32_t>(c.payload.size()))) << c.what;
        EXPECT_TRUE(ReceivedFiles().empty()) << c.what;
    }
    EXPECT_FALSE(fs::exists(m_root / "data" / "Vantrel" / "a.bin"));
    // A chunk may end exactly at 1 GiB.
    ReceiveChunk("edge.bin", 1, 1073741823, {6});
    EXPECT_EQ(fs::file_size(TemporaryFolder() / "edge.bin"), 1073741824u);

    // Paths that climb out keep only their file name.
    ReceiveChunk("..\\..\\escape.txt", 1, 0, {'e'});
    EXPECT_TRUE(fs::exists(TemporaryFolder() / "escape.txt"));
    EXPECT_FALSE(fs::exists(m_root / "escape.txt"));

    // The connection stays, and a short packet does not stop the stream.
    Echo({{MsgFileChunk, Fields().Text("cut.bin").bytes}, {MsgFileChunk, ChunkPayload("whole.bin", 1, 0, {9})}});
    EXPECT_FALSE(fs::exists(TemporaryFolder() / "cut.bin"));
    EXPECT_EQ(ReadNativeFile(TemporaryFolder() / "whole.bin"), (std::vector<uint8_t>{9}));
    EXPECT_FALSE(m_client->IsDisconnectRequested());
}

TEST_F(CommsTransferTest, FilesThatCannotBeSentAnswerFalse)
{
    Orvane::Test::LogCapture log;
    const fs::path empty = m_root / "media" / "empty.bin";
    WriteNativeFile(empty, {});
    EXPECT_FALSE(m_client->SendFile(SystemPath(empty)));
    EXPECT_FALSE(m_client->SendFile(SystemPath(m_root / "media" / "missing.bin")));

    // 1,073,741,824 bytes, one above the limit (sparse: nothing is written).
    const fs::path huge = m_root / "media" / "huge.bin";
    WriteNativeFile(huge, {1});
    fs::resize_file(huge, 1073741824ull);
    EXPECT_FALSE(m_client->SendFile(SystemPath(huge)));

    // A path that would leave no room for a whole chunk is refused before anything is read.
    const fs::path small = m_root / "media" / "small.bin";
    WriteNativeFile(small, {1, 2});
    std::string longPath = SystemPath(small);
    longPath.insert(1, std::string(1016 - longPath.size(), '\\'));
    ASSERT_EQ(longPath.size(), 1016u);
    EXPECT_FALSE(m_client->SendFile(longPath));
    EXPECT_TRUE(log.Contains("too long"));
    ExpectNothingSent();

    // A send that fails ends the file.
    m_client->m_failSends = true;
    EXPECT_FALSE(m_client->SendFile(SystemPath(small)));
}

// --- resources ---------------------------------------------------------------------------------------

namespace {

class CommsResourceTest : public CommsTransferTest {
protected:
    // The node's resource property, pointing at `id`.
    PropertyResource* AddReference(uint32_t id)
    {
        return m_document.m_node->AddPropertyResource("Attributes", "R" + std::to_string(id), std::to_string(id), nullptr);
    }
    void Dispatch(int32_t type, const std::vector<uint8_t>& payload)
    {
        m_client->Dispatch(type, payload.data(), static_cast<uint32_t>(payload.size()));
    }
    float Scale(Resource* resource)
    {
        auto* scale = dynamic_cast<PropertyNumber*>(resource->GetImporter()->FindProperty("Options", "Scale"));
        return scale ? scale->GetValue(0) : -1.0f;
    }
    bool Changed(Property* property)
    {
        const auto& changed = m_document.m_node->m_changed;
        return std::find(changed.begin(), changed.end(), property) != changed.end();
    }

    ResourceDocument m_document;
};

std::vector<uint8_t> ResourceRecord(uint32_t id, const std::string& fileName, float scale)
{
    return Fields()
        .Text(TestImporter::kClassId)
        .UInt(id)
        .Int(2)
        .Text("Filename").Text("").Text(fileName)
        .Text("Scale").Text("1").Float(scale)
        .bytes;
}

} // namespace

TEST_F(CommsResourceTest, SendResourceSendsTheFilesThenTheRecord)
{
    const std::vector<uint8_t> content = Pattern(10, 4);
    const fs::path source = m_root / "media" / "clip.bin";
    WriteNativeFile(source, content);
    const std::string path = SystemPath(source);
    TestResource* resource = MakeTestResource(m_document.Factories(), path, 7);
    Ref<TestResource> hold(resource);
    m_document.Manager()->AddResource(resource);

    EXPECT_TRUE(m_client->SendResource(resource));
    ReceivedPacket chunk, record;
    ASSERT_TRUE(m_peer.ReadPacket(chunk));
    ASSERT_TRUE(m_peer.ReadPacket(record));
    EXPECT_EQ(chunk.type, MsgFileChunk);
    EXPECT_EQ(FieldReader{chunk.payload}.Text(), path);
    ASSERT_EQ(record.type, MsgResource);
    FieldReader fields{record.payload};
    EXPECT_EQ(fields.Text(), TestImporter::kClassId);
    EXPECT_EQ(fields.Int(), 7);
    EXPECT_EQ(fields.Int(), 3);
    EXPECT_EQ(fields.Text(), "Filename");
    EXPECT_EQ(fields.Text(), "");
    EXPECT_EQ(fields.Text(), path);
    EXPECT_EQ(fields.Text(), "Resource Offline");
    EXPECT_EQ(fields.Text(), "0");
    EXPECT_EQ(fields.Float(), 0.0f);
    EXPECT_EQ(fields.Text(), "Scale");
    EXPECT_EQ(fields.Text(), "1");
    EXPECT_EQ(fields.Float(), 1.0f);
    EXPECT_EQ(fields.at, record.payload.size());

    // Received back: the file lands in the temporary folder and the resource with id 7 is
    // replaced by one made from the record.
    Echo({chunk, record});
    EXPECT_EQ(ReadNativeFile(TemporaryFolder() / "clip.bin"), content);
    Resource* received = m_document.Manager()->FindResource(7);
    ASSERT_NE(received, nullptr);
    EXPECT_NE(received, resource);
    EXPECT_EQ(m_document.Manager()->GetNumResources(), 1u);
    EXPECT_EQ(static_cast<TestResource*>(received)->m_name, Core::GetPathWithoutDrive(path));

    // Offline, only the record goes; the broadcast sends the same to every client.
    resource->SetOffline(true);
    m_manager.BroadcastResource(resource);
    ASSERT_TRUE(m_peer.ReadPacket(record));
    EXPECT_EQ(record.type, MsgResource);
    m_manager.BroadcastResourceDeleted(resource);
    ASSERT_TRUE(m_peer.ReadPacket(record));
    EXPECT_EQ(record.type, MsgResourceDeleted);
    EXPECT_EQ(record.payload, Fields().UInt(7).bytes);
}

TEST_F(CommsResourceTest, AResourceWhoseFilesCannotBeSentIsNotAnnounced)
{
    TestResource* resource = MakeTestResource(m_document.Factories(), SystemPath(m_root / "missing.bin"), 3);
    Ref<TestResource> hold(resource);
    EXPECT_FALSE(m_client->SendResource(resource));
    // A resource without importer has nothing to send.
    Resource* plain = new Resource(5u);
    Ref<Resource> holdPlain(plain);
    EXPECT_TRUE(m_client->SendResource(plain));
    ExpectNothingSent();
}

TEST_F(CommsResourceTest, AResourceRecordAddsOrReplacesAndNotifies)
{
    PropertyResource* reference = AddReference(9);
    Dispatch(MsgResource, ResourceRecord(9, "first.bin", 2.5f));
    ASSERT_EQ(m_document.Manager()->GetNumResources(), 1u);
    Resource* added = m_document.Manager()->GetResource(0);
    EXPECT_EQ(added->GetId(), 9u);
    EXPECT_EQ(static_cast<TestResource*>(added)->m_name, "first.bin");
    EXPECT_EQ(Scale(added), 2.5f);
    EXPECT_TRUE(Changed(reference));

    // The same id again: the resource is replaced in place.
    m_document.m_node->m_changed.clear();
    Dispatch(MsgResource, ResourceRecord(9, "second.bin", 4.0f));
    ASSERT_EQ(m_document.Manager()->GetNumResources(), 1u);
    Resource* replaced = m_document.Manager()->GetResource(0);
    EXPECT_EQ(static_cast<TestResource*>(replaced)->m_name, "second.bin");
    EXPECT_EQ(replaced->GetId(), 9u);
    EXPECT_TRUE(Changed(reference));

    // An entry that names no local property ends the entries; the resource is still made.
    Dispatch(MsgResource, Fields()
                              .Text(TestImporter::kClassId)
                              .UInt(10)
                              .Int(3)
                              .Text("Filename").Text("").Text("third.bin")
                              .Text("Unknown").Text("").Int(12345)
                              .Text("Scale").Text("1").Float(8.0f)
                              .bytes);
    Resource* third = m_document.Manager()->FindResource(10);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(static_cast<TestResource*>(third)->m_name, "third.bin");
    EXPECT_EQ(Scale(third), 1.0f);
}

TEST_F(CommsResourceTest, BrokenResourceRecordsMakeNothing)
{
    Orvane::Test::LogCapture log;
    std::vector<uint8_t> cut = ResourceRecord(11, "cut.bin", 2.0f);
    cut.resize(cut.size() - 2);
    Dispatch(MsgResource, cut);
    Dispatch(MsgResource, Fields().Text(TestImporter::kClassId).bytes);
    // An importer class nobody knows.
    Dispatch(MsgResource, Fields().Text("NO-SUCH-CLASS").UInt(12).Int(0).bytes);
    // A failing import adds nothing.
    Dispatch(MsgResource, ResourceRecord(13, "fail.bin", 1.0f));
    EXPECT_EQ(m_document.Manager()->GetNumResources(), 0u);
    EXPECT_TRUE(log.Contains("NO-SUCH-CLASS"));
}

TEST_F(CommsResourceTest, AResourceDeletionClearsReferencesAndRemovesIt)
{
    PropertyResource* reference = AddReference(9);
    PropertyResource* other = AddReference(4);
    TestResource* resource = MakeTestResource(m_document.Factories(), "clip.bin", 9);
    m_document.Manager()->AddResource(resource);
    resource->Release();

    // An id no document holds changes nothing.
    Dispatch(MsgResourceDeleted, Fields().UInt(77).bytes);
    EXPECT_EQ(m_document.Manager()->GetNumResources(), 1u);
    EXPECT_EQ(reference->GetResourceId(), 9u);
    EXPECT_TRUE(m_document.m_node->m_changed.empty());

    Dispatch(MsgResourceDeleted, Fields().UInt(9).bytes);
    EXPECT_EQ(m_document.Manager()->GetNumResources(), 0u);
    EXPECT_EQ(reference->GetResourceId(), 0u);
    EXPECT_EQ(other->GetResourceId(), 4u);
    EXPECT_TRUE(Changed(reference));
    // A payload without its id is ignored.
    Dispatch(MsgResourceDeleted, {1, 2});
}
