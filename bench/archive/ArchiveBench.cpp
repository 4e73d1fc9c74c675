// Reading a mounted archive's entries through the file-stream layer (open by name, read
// whole, close), beside the plain reference of the same work: a positioned read of the
// entry's stored bytes from the already open archive file, the traditional decryption
// for encrypted entries, zlib's inflate and the CRC-32 check, straight into the caller's
// buffer.
//
// The archive is written at start-up by the small writer below (fixed seed): entries of
// 1 kB, 100 kB and 16 MB, each stored, deflated, and deflated and encrypted.
#include "bench/common/BenchSupport.h"

#include "Core/System/FileStream.h"
#include "Core/System/ZipUtils.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Orvane;

namespace {

const char* const kPassword = "bench-password";

// ---- The traditional zip encryption, plainly ---------------------------------------------

struct PlainZipCrypto {
    uint32_t keys[3] = {305419896u, 591751049u, 878082192u};
    const uint32_t* table = reinterpret_cast<const uint32_t*>(get_crc_table());

    explicit PlainZipCrypto(const char* password)
    {
        for (const char* p = password; *p; ++p)
            Update(static_cast<uint8_t>(*p));
    }
    void Update(uint8_t plain)
    {
        keys[0] = table[(keys[0] ^ plain) & 0xFF] ^ (keys[0] >> 8);
        keys[1] = (keys[1] + (keys[0] & 0xFF)) * 134775813u + 1;
        keys[2] = table[(keys[2] ^ (keys[1] >> 24)) & 0xFF] ^ (keys[2] >> 8);
    }
    uint8_t Mask() const
    {
        const uint32_t t = (keys[2] & 0xFFFF) | 2;
        return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
    }
    void Decrypt(uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            data[i] ^= Mask();
            Update(data[i]);
        }
    }
    void Encrypt(uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            const uint8_t plain = data[i];
            data[i] ^= Mask();
            Update(plain);
        }
    }
};

// ---- A minimal zip writer for the benchmark's archive --------------------------------------

enum class Kind { Stored, Deflated, Encrypted };

struct Entry {
    std::string name;
    Kind kind;
    std::vector<uint8_t> data;
    uint32_t crc = 0;
    uint64_t dataOffset = 0; // where the stored bytes begin in the file
    uint64_t storedSize = 0;
};

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<uint8_t*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    Bench::Check(deflate(&stream, Z_FINISH) == Z_STREAM_END, "deflate of the benchmark data");
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

void WriteArchive(const std::string& path, std::vector<Entry>& entries)
{
    std::vector<uint8_t> file;
    std::vector<uint8_t> central;
    for (Entry& entry : entries) {
        entry.crc = static_cast<uint32_t>(crc32_z(0, entry.data.data(), entry.data.size()));
        std::vector<uint8_t> stored = entry.kind == Kind::Stored ? entry.data : Deflate(entry.data);
        const bool encrypted = entry.kind == Kind::Encrypted;
        if (encrypted) {
            std::vector<uint8_t> sealed(12);
            for (size_t i = 0; i < 11; ++i)
                sealed[i] = static_cast<uint8_t>(i * 37 + 11);
            sealed[11] = static_cast<uint8_t>(entry.crc >> 24);
            sealed.insert(sealed.end(), stored.begin(), stored.end());
            PlainZipCrypto(kPassword).Encrypt(sealed.data(), sealed.size());
            stored.swap(sealed);
        }
        const uint16_t method = entry.kind == Kind::Stored ? 0 : 8;
        const uint32_t offset = static_cast<uint32_t>(file.size());
        auto header = [&](std::vector<uint8_t>& out, bool isCentral) {
            Put32(out, isCentral ? 0x02014b50 : 0x04034b50);
            if (isCentral)
                Put16(out, 20);
            Put16(out, 20);
            Put16(out, encrypted ? 1 : 0);
            Put16(out, method);
            Put16(out, 0x6000); // 12:00
            Put16(out, 0x5A21); // 2025-01-01
            Put32(out, entry.crc);
            Put32(out, static_cast<uint32_t>(stored.size()));
            Put32(out, static_cast<uint32_t>(entry.data.size()));
            Put16(out, static_cast<uint32_t>(entry.name.size()));
            Put16(out, 0);
            if (isCentral) {
                Put16(out, 0);
                Put16(out, 0);
                Put16(out, 0);
                Put32(out, 0x20);
                Put32(out, offset);
            }
            out.insert(out.end(), entry.name.begin(), entry.name.end());
        };
        header(file, false);
        entry.dataOffset = file.size();
        entry.storedSize = stored.size();
        file.insert(file.end(), stored.begin(), stored.end());
        header(central, true);
    }
    const uint32_t centralOffset = static_cast<uint32_t>(file.size());
    file.insert(file.end(), central.begin(), central.end());
    Put32(file, 0x06054b50);
    Put16(file, 0);
    Put16(file, 0);
    Put16(file, static_cast<uint32_t>(entries.size()));
    Put16(file, static_cast<uint32_t>(entries.size()));
    Put32(file, static_cast<uint32_t>(central.size()));
    Put32(file, centralOffset);
    Put16(file, 0);
    FILE* out = std::fopen(path.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    Bench::Check(out != nullptr && std::fclose(out) == 0 && written, "writing the benchmark archive");
}

// Media-like content: runs of text-like records mixed with noise, about 3:1 under deflate.
std::vector<uint8_t> MakeContent(size_t size, uint64_t seed)
{
    static const char* const words[] = {"position", "rotation", "scale", "colour", "value", "frame", "layer",
                                        "node",     "texture",  "alpha", "blend",  "time",  "key",   "mesh"};
    Bench::Random random(seed);
    std::vector<uint8_t> out;
    out.reserve(size + 64);
    while (out.size() < size) {
        if (random.Below(4) == 0) {
            for (int i = 0; i < 24; ++i)
                out.push_back(static_cast<uint8_t>(random.Next()));
        } else {
            const char* word = words[random.Below(14)];
            out.insert(out.end(), word, word + std::strlen(word));
            char number[16];
            const int length = std::snprintf(number, sizeof(number), " %u;", random.Below(100000));
            out.insert(out.end(), number, number + length);
        }
    }
    out.resize(size);
    return out;
}

// ---- The two sides -------------------------------------------------------------------------

struct Fixture {
    std::string archivePath;
    std::vector<Entry> entries;
    std::unique_ptr<Core::ZipUtils::ZipFile> handle;
    int fd = -1;
};

Fixture* g_fixture = nullptr;

// The file-stream side: open by name in the mounted archive, read whole, close.
uint64_t ReadThroughFileStream(const Entry& entry, uint8_t* buffer)
{
    Core::FileStream stream;
    if (!stream.Open(entry.name))
        return 0;
    const uint64_t size = stream.GetSize();
    if (size > entry.data.size())
        return 0;
    const uint64_t got = stream.Read(buffer, size);
    stream.Close();
    return got;
}

// The reference: the stored bytes from the open file, decrypted, inflated, CRC checked.
uint64_t ReadPlainly(const Entry& entry, uint8_t* buffer, std::vector<uint8_t>& scratch)
{
    const size_t size = entry.data.size();
    if (entry.kind == Kind::Stored) {
        if (pread(g_fixture->fd, buffer, size, static_cast<off_t>(entry.dataOffset)) != static_cast<ssize_t>(size))
            return 0;
        return crc32_z(0, buffer, size) == entry.crc ? size : 0;
    }
    uint8_t* in = scratch.data();
    if (pread(g_fixture->fd, in, entry.storedSize, static_cast<off_t>(entry.dataOffset)) !=
        static_cast<ssize_t>(entry.storedSize))
        return 0;
    size_t skip = 0;
    if (entry.kind == Kind::Encrypted) {
        PlainZipCrypto(kPassword).Decrypt(in, entry.storedSize);
        skip = 12;
    }
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = in + skip;
    stream.avail_in = static_cast<uInt>(entry.storedSize - skip);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(size);
    const int result = inflate(&stream, Z_FINISH);
    const size_t produced = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced != size)
        return 0;
    return crc32_z(0, buffer, size) == entry.crc ? size : 0;
}

void Verify(const Entry& entry)
{
    std::vector<uint8_t> ours(entry.data.size());
    std::vector<uint8_t> plain(entry.data.size());
    std::vector<uint8_t> scratch(entry.storedSize);
    Bench::Check(ReadThroughFileStream(entry, ours.data()) == entry.data.size(), entry.name + ": file stream read");
    Bench::Check(ReadPlainly(entry, plain.data(), scratch) == entry.data.size(), entry.name + ": reference read");
    Bench::Check(ours == entry.data && plain == entry.data, entry.name + ": bytes differ from the reference's");
}

void BM_Ours(benchmark::State& state, const Entry* entry)
{
    std::vector<uint8_t> buffer(entry->data.size());
    for (auto _ : state) {
        const uint64_t got = ReadThroughFileStream(*entry, buffer.data());
        if (got != entry->data.size())
            Bench::Fail(entry->name + ": file stream read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * entry->data.size()));
    state.SetLabel("goal: speed>=0.9");
}

void BM_Reference(benchmark::State& state, const Entry* entry)
{
    std::vector<uint8_t> buffer(entry->data.size());
    std::vector<uint8_t> scratch(entry->storedSize);
    for (auto _ : state) {
        if (ReadPlainly(*entry, buffer.data(), scratch) != entry->data.size())
            Bench::Fail(entry->name + ": reference read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * entry->data.size()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    static Fixture fixture;
    g_fixture = &fixture;
    const std::string folder = Bench::MakeTempFolder("orvane-bench-archive");
    fixture.archivePath = folder + "/project.zip";

    const std::pair<const char*, size_t> sizes[] = {{"1kB", 1000}, {"100kB", 100000}, {"16MB", 16u << 20}};
    const std::pair<const char*, Kind> kinds[] = {
        {"stored", Kind::Stored}, {"deflated", Kind::Deflated}, {"encrypted", Kind::Encrypted}};
    // Other entries around the measured ones, as in a project archive with its media.
    for (int i = 0; i < 200; ++i) {
        Entry filler;
        filler.name = "media/other" + std::to_string(i) + ".bin";
        filler.kind = Kind::Encrypted;
        filler.data = MakeContent(2000, 1000 + i);
        fixture.entries.push_back(std::move(filler));
    }
    uint64_t seed = 1;
    for (const auto& [sizeName, size] : sizes) {
        for (const auto& [kindName, kind] : kinds) {
            Entry entry;
            entry.name = std::string("media/") + sizeName + "-" + kindName + ".bin";
            entry.kind = kind;
            entry.data = MakeContent(size, seed++);
            fixture.entries.push_back(std::move(entry));
        }
    }
    WriteArchive(fixture.archivePath, fixture.entries);

    Core::ZipUtils::ZipFile* raw = nullptr;
    Bench::Check(Core::ZipUtils::OpenZipFile(fixture.archivePath, &raw), "opening the benchmark archive");
    fixture.handle.reset(raw);
    fixture.handle->SetPassword(kPassword);
    Core::BaseFileStream::SetMountedArchive(fixture.handle.get());
    fixture.fd = open(fixture.archivePath.c_str(), O_RDONLY | O_CLOEXEC);
    Bench::Check(fixture.fd >= 0, "opening the benchmark archive for the reference");

    for (const Entry& entry : fixture.entries) {
        if (entry.name.find("other") != std::string::npos)
            continue;
        Verify(entry);
        const std::string base = "archive/" + entry.name.substr(6, entry.name.size() - 10);
        benchmark::RegisterBenchmark((base + "/ours").c_str(), BM_Ours, &entry);
        benchmark::RegisterBenchmark((base + "/ref").c_str(), BM_Reference, &entry);
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Core::BaseFileStream::SetMountedArchive(nullptr);
    close(fixture.fd);
    return 0;
}
