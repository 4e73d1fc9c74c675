// Writes the binary seed files of the fuzz corpora (those that cannot be kept as text)
// with the system's own writers, into <fuzz folder>/corpus/<target>/:
//
//   fuzz_make_seeds <fuzz folder>
#include "Core/Renderer/Hap.h"
#include "Core/Renderer/LZ4Codec.h"
#include "Core/Renderer/SaveImageFile.h"
#include "Core/System/WavFile.h"
#include "Core/System/Zipper.h"
#include "Core/System/MemStream.h"
#include "FXBase/Application/CommsFields.h"
#include "FXBase/Application/CommsMessageType.h"
#include "platform/teximg/TexImg.h"
#include "resource/BakedSurfaceNet.h"
#include "resource/BaseMorph.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/PointLevelAnimation.h"
#include "resource/RealflowBinFrame.h"
#include "resource/RealflowData.h"
#include "resource/lightwave/LwoAssembler.h"
#include "resource/lightwave/LwoFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path g_root;
int g_failures = 0;

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "cannot write %s\n", what.c_str());
        ++g_failures;
    }
}

std::string Folder(const char* target)
{
    const fs::path folder = g_root / "corpus" / target;
    fs::create_directories(folder);
    return folder.string();
}

void WriteBytes(const char* target, const char* name, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(fs::path(Folder(target)) / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Check(file.good(), name);
}

std::vector<uint8_t> Gradient(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = uint8_t(y * 255 / (height > 1 ? height - 1 : 1));
            p[2] = uint8_t((x + y) * 16);
            p[3] = uint8_t(255 - x * 8);
        }
    }
    return rgba;
}

void Image(const char* target, const char* name, const char* extension, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgba = Gradient(width, height);
    const std::string path = (fs::path(Folder(target)) / name).string();
    Check(Orvane::Core::SaveImageFile(path, extension, rgba.data(), width, height, nullptr, 0, true), path);
}

void Dds(const char* name, uint32_t format, size_t size, size_t mips)
{
    Orvane::TexImg::ScratchImage image;
    Check(image.Initialize2D(format, size, size, 1, mips) == Orvane::TexImg::Result::Ok, name);
    for (size_t i = 0; i < image.GetImageCount(); ++i) {
        const Orvane::TexImg::Image& level = image.GetImages()[i];
        for (size_t b = 0; b < level.slicePitch; ++b)
            level.pixels[b] = uint8_t(b * 7 + i);
    }
    std::vector<uint8_t> blob;
    Check(Orvane::TexImg::SaveToDDSMemory(image.GetImages(), image.GetImageCount(), image.GetMetadata(), 0, blob) ==
              Orvane::TexImg::Result::Ok,
          name);
    WriteBytes("image_dds", name, blob);
}

void Hdr()
{
    // Flat scanlines, 2 x 2.
    std::string flat = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=1.0\n\n-Y 2 +X 2\n";
    for (int i = 0; i < 4; ++i)
        flat += std::string{char(128 + i * 20), char(64), char(32 + i), char(129)};
    WriteBytes("image_hdr", "flat.hdr", std::vector<uint8_t>(flat.begin(), flat.end()));
    // Run-length scanlines, 8 x 2: one run per component, then literal values.
    std::string rle = "#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 8\n";
    for (int y = 0; y < 2; ++y) {
        rle += std::string{2, 2, 0, 8};
        rle += std::string{char(128 + 8), char(200)};                  // red: a run
        rle += std::string{8, 1, 2, 3, 4, 5, 6, 7, 8};                  // green: literals
        rle += std::string{char(128 + 4), char(9), char(128 + 4), 10}; // blue: two runs
        rle += std::string{char(128 + 8), char(130)};                  // exponent
    }
    WriteBytes("image_hdr", "rle.hdr", std::vector<uint8_t>(rle.begin(), rle.end()));
}

void Wav()
{
    const int16_t mono[8] = {0, 1000, -1000, 32767, -32768, 5, 6, 7};
    const std::string folder = Folder("wav");
    Check(Orvane::Core::WriteWavFile((folder + "/mono16.wav").c_str(), 1, 44100, 16, sizeof mono, mono), "mono16");
    const uint8_t stereo[8] = {128, 128, 0, 255, 10, 20, 30, 40};
    Check(Orvane::Core::WriteWavFile((folder + "/stereo8.wav").c_str(), 2, 22050, 8, sizeof stereo, stereo),
          "stereo8");
}

void Zip()
{
    const std::string folder = Folder("zip");
    const std::string project = "<Orvane version=\"1\" timeBase=\"100\"><Settings><Title value=\"Zip\"/></Settings>"
                                "<Scene name=\"Main\" id=\"1\"></Scene></Orvane>";
    const std::string table = "name,value\r\nalpha,1\r\n";
    for (int kind = 0; kind < 3; ++kind) {
        const std::string path = folder + (kind == 0 ? "/deflated.zip" : kind == 1 ? "/stored.zip" : "/encrypted.zip");
        fs::remove(path);
        Orvane::Core::CZipper::SetCompression(kind != 1);
        Orvane::Core::CZipper zipper;
        if (kind == 2)
            zipper.SetPassword("fuzz"); // the fuzz target's own password, never the build's
        Check(zipper.OpenZip(path), path);
        Check(zipper.AddDataToZip(project.data(), project.size(), "Orvane.script"), path);
        Check(zipper.AddDataToZip(table.data(), table.size(), "Data\\table.csv"), path);
        Check(zipper.CloseZip(), path);
    }
    Orvane::Core::CZipper::SetCompression(true);
}

void Lz4()
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "abcabcabc" + std::to_string(i % 7);
    std::vector<uint8_t> packed(1024);
    const int32_t size = Orvane::Core::LZ4Compress(text.data(), int32_t(text.size()), packed.data(), 1024);
    Check(size > 0, "lz4");
    // Two leading bytes: the capacity in units of 16 bytes.
    const uint32_t units = uint32_t(text.size() + 15) / 16;
    std::vector<uint8_t> seed{uint8_t(units >> 8), uint8_t(units)};
    seed.insert(seed.end(), packed.begin(), packed.begin() + (size > 0 ? size : 0));
    WriteBytes("lz4", "text.lz4", seed);
}

void Hap()
{
    // 8 x 8 texels: four DXT1 blocks (8 bytes each) or four DXT5 blocks (16 bytes each).
    std::vector<uint8_t> blocks(64);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = uint8_t(i * 37);
    std::vector<uint8_t> frame(1024);
    uint64_t size = Orvane::Core::HapEncodeDXT1(blocks.data(), 32, frame.data(), frame.size());
    Check(size > 0, "hap dxt1");
    WriteBytes("hap", "dxt1.hap", std::vector<uint8_t>(frame.begin(), frame.begin() + size));
    size = Orvane::Core::HapEncodeDXT5(blocks.data(), 64, frame.data(), frame.size());
    Check(size > 0, "hap dxt5");
    WriteBytes("hap", "dxt5.hap", std::vector<uint8_t>(frame.begin(), frame.begin() + size));
    size = Orvane::Core::HapEncodeYCoCg(blocks.data(), 64, frame.data(), frame.size());
    Check(size > 0, "hap ycocg");
    WriteBytes("hap", "ycocg.hap", std::vector<uint8_t>(frame.begin(), frame.begin() + size));
}

void WriteBuffer(const char* target, const char* name, const uint8_t* data, size_t size)
{
    WriteBytes(target, name, std::vector<uint8_t>(data, data + size));
}

// A sub-chunk of a LightWave form: its ID, a 16-bit size, then what write puts in.
template <typename Write>
void LwoSub(Orvane::OrvaneResource::LwoChunkBuffer& buffer, const char (&id)[5], uint16_t size, Write&& write)
{
    buffer.WriteID4(Orvane::OrvaneResource::LwoId(id));
    buffer.WriteU2(size);
    write();
}

void Lwo()
{
    using Orvane::OrvaneResource::LwoId;
    {
        // The particle export's one layer of points.
        const float positions[12] = {0, 0, 0, 1, 1, 2, 3, 1, -1, 0.5f, 4, 0};
        const uint16_t colours[12] = {255, 0, 0, 255, 0, 255, 0, 255, 600, 10, 20, 255};
        Orvane::OrvaneResource::LwoAssembler assembler;
        assembler.GetTags().PushBack("Particles");
        Check(assembler.AddParticleLayer(positions, colours, 3, 1), "lwo particles");
        assembler.Assemble();
        WriteBuffer("lwo", "particles.lwo", assembler.GetFileBuffer().GetData(), assembler.GetFileBuffer().GetSize());
    }
    // A textured quad and a triangle with two surfaces, a clip and an envelope.
    Orvane::OrvaneResource::LwoAssembler assembler;
    assembler.GetTags().PushBack("Paint");
    assembler.GetTags().PushBack("Metal");
    Orvane::OrvaneResource::LwoChunkBuffer& geometry = assembler.GetSection(0);
    geometry.BeginChunk(LwoId("LAYR"));
    geometry.WriteU2(1);
    geometry.WriteU2(0);
    for (int i = 0; i < 3; ++i)
        geometry.WriteF4(0.0f);
    geometry.WriteS0("quad");
    geometry.EndChunk();
    geometry.BeginChunk(LwoId("PNTS"));
    const float points[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 2, 1};
    for (float v : points)
        geometry.WriteF4(v);
    geometry.EndChunk();
    geometry.BeginChunk(LwoId("POLS"));
    geometry.WriteID4(LwoId("FACE"));
    geometry.WriteU2(4);
    for (uint32_t i : {0u, 1u, 2u, 3u})
        geometry.WriteVX(i);
    geometry.WriteU2(3);
    for (uint32_t i : {1u, 4u, 2u})
        geometry.WriteVX(i);
    geometry.EndChunk();
    geometry.BeginChunk(LwoId("PTAG"));
    geometry.WriteID4(LwoId("SURF"));
    geometry.WriteVX(0);
    geometry.WriteU2(0);
    geometry.WriteVX(1);
    geometry.WriteU2(1);
    geometry.EndChunk();
    geometry.BeginChunk(LwoId("VMAP"));
    geometry.WriteID4(LwoId("TXUV"));
    geometry.WriteU2(2);
    geometry.WriteS0("uv");
    for (uint32_t i = 0; i < 4; ++i) {
        geometry.WriteVX(i);
        geometry.WriteF4(float(i & 1));
        geometry.WriteF4(float(i >> 1));
    }
    geometry.EndChunk();
    geometry.BeginChunk(LwoId("VMAD"));
    geometry.WriteID4(LwoId("TXUV"));
    geometry.WriteU2(2);
    geometry.WriteS0("uv");
    geometry.WriteVX(2);
    geometry.WriteVX(1);
    geometry.WriteF4(0.5f);
    geometry.WriteF4(0.5f);
    geometry.EndChunk();
    Orvane::OrvaneResource::LwoChunkBuffer& surfaces = assembler.GetSection(1);
    surfaces.BeginChunk(LwoId("CLIP"));
    surfaces.WriteU4(1);
    LwoSub(surfaces, "STIL", 10, [&] { surfaces.WriteS0("wood.png"); });
    surfaces.EndChunk();
    surfaces.BeginChunk(LwoId("ENVL"));
    surfaces.WriteVX(1);
    LwoSub(surfaces, "TYPE", 2, [&] { surfaces.WriteU2(0x0101); });
    LwoSub(surfaces, "KEY ", 8, [&] {
        surfaces.WriteF4(0.0f);
        surfaces.WriteF4(0.5f);
    });
    LwoSub(surfaces, "KEY ", 8, [&] {
        surfaces.WriteF4(1.0f);
        surfaces.WriteF4(1.0f);
    });
    LwoSub(surfaces, "SPAN", 16, [&] {
        surfaces.WriteID4(LwoId("TCB "));
        for (int i = 0; i < 3; ++i)
            surfaces.WriteF4(0.0f);
    });
    surfaces.EndChunk();
    for (const char* name : {"Paint", "Metal"}) {
        surfaces.BeginChunk(LwoId("SURF"));
        surfaces.WriteS0(name);
        surfaces.WriteS0("");
        LwoSub(surfaces, "COLR", 14, [&] {
            surfaces.WriteF4(0.8f);
            surfaces.WriteF4(0.4f);
            surfaces.WriteF4(0.2f);
            surfaces.WriteVX(0);
        });
        LwoSub(surfaces, "DIFF", 6, [&] {
            surfaces.WriteF4(0.75f);
            surfaces.WriteVX(1);
        });
        LwoSub(surfaces, "SMAN", 4, [&] { surfaces.WriteF4(1.0f); });
        surfaces.EndChunk();
    }
    assembler.Assemble();
    WriteBuffer("lwo", "mesh.lwo", assembler.GetFileBuffer().GetData(), assembler.GetFileBuffer().GetSize());
}

void BakedNet()
{
    using Orvane::OrvaneResource::BakedSurfaceNet;
    BakedSurfaceNet net;
    net.m_framesPerSecond = 15;
    net.m_gridSizeX = net.m_gridSizeY = net.m_gridSizeZ = 4;
    net.m_frames = {{0, 4}, {4, 2}};
    net.m_cells = {BakedSurfaceNet::PackCell(1, 1, 1, 0x02), BakedSurfaceNet::PackCell(1, 0, 1, 0x10),
                   BakedSurfaceNet::PackCell(1, 1, 0, 0x20), BakedSurfaceNet::PackCell(1, 0, 0, 0x40),
                   BakedSurfaceNet::PackCell(2, 2, 2, 0xFD), BakedSurfaceNet::PackCell(3, 3, 3, 0x01)};
    for (int shaded = 0; shaded < 2; ++shaded) {
        net.m_shades.clear();
        if (shaded)
            net.m_shades = {1, 2, 3, 4, 5, 6};
        Orvane::Core::MemStream stream;
        Check(net.Write(stream), "baked net");
        WriteBuffer("baked_net", shaded ? "shaded.mba" : "plain.mba", stream.GetData(), size_t(stream.GetSize()));
    }
}

// A layer of an object with two materials: four vertices, a quad and a triangle with two UV
// sets, one part, a bone, a weight map, a point-level animation with topology and a morph.
void LayerRecord()
{
    namespace Res = Orvane::OrvaneResource;
    struct SeedMorph : Res::BaseMorph {
        void Prepare() override {}
    };
    auto* object = new Res::Object();
    object->GetSurfaces().resize(2);
    {
        Res::ObjectLayer layer(object);
        layer.m_name = "Layer1";
        layer.m_numVertices = 4;
        layer.m_vertices.resize(4);
        for (uint32_t v = 0; v < 4; ++v)
            layer.m_vertices[v].m_position[0] = float(v);
        layer.m_polygons.AddUVSet(0);
        layer.m_polygons.AddUVSet(1);
        layer.m_uvSetNames[0] = "base";
        layer.m_uvSetNames[1] = "detail";
        const uint32_t quad = layer.m_polygons.AddPolygon(4, 1);
        const uint32_t triangle = layer.m_polygons.AddPolygon(3, 0);
        for (uint32_t c = 0; c < 4; ++c)
            layer.m_polygons.GetIndices(quad)[c] = c;
        for (uint32_t c = 0; c < 3; ++c)
            layer.m_polygons.GetIndices(triangle)[c] = 3 - c;
        auto* mesh = new Res::Mesh();
        mesh->m_layer = &layer;
        mesh->m_material = &object->GetSurfaces()[1];
        mesh->m_meshGeometry = new Res::MeshGeometry();
        mesh->m_meshGeometry->m_vertexMap = {0, 1, 2, 3};
        mesh->m_meshGeometry->m_polygonSizes = {4};
        mesh->m_meshGeometry->m_polygonIndices = {0, 1, 2, 3};
        mesh->m_meshGeometry->m_numTriangles = 2;
        layer.m_meshes.push_back(mesh);
        layer.AddMaterial(mesh->m_material);
        Res::BoneRecord bone;
        bone.m_name = "root";
        bone.m_weightMapName = "root";
        layer.m_bones.push_back(bone);
        layer.m_weightMapNames = {"root"};
        layer.m_weightMapEntries = {{0, 1.0f}, {0, 0.5f}};
        layer.m_weightMapLists = {{1, 0}, {1, 1}, {0, 2}, {0, 2}};
        auto* animation = new Res::PointLevelAnimation();
        animation->m_pointCount = animation->m_pointCount2 = 4;
        animation->m_frameCount = 2;
        animation->m_frameTimes = {0.0f, 1.0f};
        animation->m_positions.assign(2 * 4 * 3, 0.5f);
        const int32_t points[3] = {0, 1, 2};
        const int32_t* framePoints[2] = {points, points};
        const uint32_t sizes[1] = {3};
        const uint32_t* frameSizes[2] = {sizes, sizes};
        const uint32_t counts[2] = {1, 1};
        animation->BuildTopology(framePoints, nullptr, nullptr, frameSizes, counts, 2, false);
        layer.m_pointLevelAnimation = animation;
        auto* morph = new SeedMorph();
        morph->m_name = "smile";
        morph->m_pointCount = 4;
        morph->m_points.assign(16, 0.25f);
        layer.m_morphs.push_back(morph);
        Orvane::Core::MemStream stream;
        layer.WriteRecord(stream);
        WriteBuffer("layer_record", "layer.bin", stream.GetData(), size_t(stream.GetSize()));
    }
    object->Release();
}

void BakedParticles()
{
    // No writer: the baker's layout, little-endian. Version 2, two frames, three records.
    std::vector<uint8_t> file;
    const auto u4 = [&file](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file.push_back(uint8_t(v >> (8 * i)));
    };
    u4(2);
    u4(2);
    u4(3);
    u4(7);
    for (uint32_t v : {0u, 2u, 2u, 1u})
        u4(v);
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t k = 0; k < 4; ++k)
            u4(r * 16 + k);
    for (uint8_t b : {1, 0, 2, 0, 0xFF, 0xFF})
        file.push_back(b);
    WriteBytes("baked_particles", "three.pba", file);
}

void Realflow()
{
    const std::string bin = (fs::path(Folder("realflow_bin")) / "frame.bin").string();
    const float positions[20] = {0, 0, 0, 1, 1, 2, 3, 1, -1, 0.5f, 4, 1, 2, 2, 2, 1, 5, 5, 5, 1};
    const float velocities[20] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1};
    Orvane::OrvaneResource::RealflowBinFrame frame;
    Check(frame.FillFromParticles(positions, velocities, 5, 3, 25), "realflow bin");
    Check(frame.Write(bin), bin);

    Orvane::OrvaneResource::RealflowData data;
    data.InitFromFirstFrame(frame, 3);
    frame.m_particles[0].m_position[0] = 5.0f;
    data.AddFrame(frame, 1);
    data.AddFrame(frame, 2);
    data.CompactKeys();
    const std::string rfa = (fs::path(Folder("realflow_cache")) / "three.rfa").string();
    Check(data.SaveCache(rfa), rfa);
}

// One network-edit message: its type byte, then the fields written with the client's own
// field writers.
class Message {
public:
    explicit Message(int32_t type) : m_bytes(Orvane::FXBase::kCommsProfilerBufferSize) { m_bytes[0] = uint8_t(type); }
    Message& Int(int32_t v)
    {
        Orvane::FXBase::WriteInt(m_bytes.data(), m_at, v, Capacity());
        return *this;
    }
    Message& UInt(uint32_t v)
    {
        Orvane::FXBase::WriteUInt(m_bytes.data(), m_at, v, Capacity());
        return *this;
    }
    Message& Float(float v)
    {
        Orvane::FXBase::WriteFloat(m_bytes.data(), m_at, v, Capacity());
        return *this;
    }
    Message& Text(const char* v)
    {
        Orvane::FXBase::WriteString(m_bytes.data(), m_at, v, Capacity());
        return *this;
    }
    // A property record's head: layer, node, group, name, default text, exported, Art-Net
    // channel, flags and the range.
    Message& Record(const char* node, const char* group, const char* name, const char* defaultText)
    {
        Text("layer-a").Text(node).Text(group).Text(name).Text(defaultText);
        return Int(0).Int(-1).Int(0).Float(-1000.0f).Float(-1000.0f);
    }
    void Write(const char* name) { WriteBytes("comms", name, std::vector<uint8_t>(m_bytes.begin(), m_bytes.begin() + m_at)); }

private:
    uint32_t Capacity() const { return uint32_t(m_bytes.size()); }
    std::vector<uint8_t> m_bytes;
    uint32_t m_at = 1;
};

void Comms()
{
    using namespace Orvane::FXBase;
    Message(MsgProperty).Record("node-1", "Transform", "Position", "0,0,0").Float(7).Float(8).Float(9).Int(1).Int(0).Int(0)
        .Float(0.0f).Int(10).Int(3).Float(0.1f).Float(0.2f).Float(0.3f).Float(0.5f).Float(0.6f).Float(1).Float(2).Float(3)
        .Write("property.msg");
    Message(MsgNodeLinks).Text("layer-a").Text("node-1").Int(1).Text("node-2").Int(0).Int(1).Int(1).Int(0).Text("zzz")
        .Write("links.msg");
    Message(MsgNodeCreated).Text("layer-a").Text("7EA4164D-A7A7-4724-9179-75CDB318A845").Text("n").Int(1).Int(2).Int(3)
        .Int(4).Write("created.msg");
    Message(MsgNodeDeleted).Text("layer-a").Text("node-2").Write("deleted.msg");
    Message(MsgNodeState).Text("layer-a").Text("node-1").Int(0).Int(3).Int(4).Int(1).Int(2).Int(3).Int(4).Write("state.msg");
    Message(MsgNodeEnabled).Text("layer-a").Text("node-1").Int(0).Write("enabled.msg");
    Message(MsgDocumentStatus).Int(1).Float(1).Float(2).Float(3).Write("status.msg");
    Message(MsgLayerCreated).Text("layer-z").Write("layer.msg");
    Message(MsgLayerRecord).Text("layer-a").Text("N").Int(1).Int(9).Int(0).Int(1).Write("layer-record.msg");
    Message(MsgProjectName).Text("P").Write("project-name.msg");
    Message(MsgTimeCommand).Int(1).Int(1).Int(1).Write("time.msg");
    Message(MsgProfilerCapture).Int(1).Int(1).Text("a").Int(-1).Float(1).Float(1).Write("profiler.msg");
    Message(MsgLayerReset).Text("layer-a").Write("reset.msg");
    Message(MsgExposedValue).Int(1).Text("x").Float(1).Write("exposed.msg");
    Message(MsgPlayState).Int(1).Int(1).Int(0).Int(0).Int(0).Int(0).Write("play-state.msg");
    Message(MsgResource).Text("6B320F1F-48BB-4214-99B5-FF01DEDA59BA").UInt(1).Int(0).Write("resource.msg");
    Message(MsgResourceDeleted).UInt(1).Write("resource-deleted.msg");
    Message(MsgRequestDocument).Write("request-document.msg");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    Image("image_png", "gradient.png", ".png", 4, 4);
    Image("image_png", "pixel.png", ".png", 1, 1);
    Image("image_jpeg", "gradient.jpg", ".jpg", 16, 8);
    Image("image_tga", "gradient.tga", ".tga", 5, 3);
    Image("image_bmp", "gradient.bmp", ".bmp", 5, 3);
    Image("image_exr", "small.exr", ".exr", 4, 3);     // uncompressed
    Image("image_exr", "zip.exr", ".exr", 20, 18);     // zip-compressed
    // A GIF of one pixel, and an uncompressed 2 x 2 TGA of 24 bits.
    WriteBytes("image_jpeg", "pixel.gif",
               {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255, 255, 255, 0, 0, 0, '!', 0xF9, 4, 1, 0, 0,
                0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'});
    std::vector<uint8_t> tga{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    for (int i = 0; i < 12; ++i)
        tga.push_back(uint8_t(i * 20));
    WriteBytes("image_tga", "plain.tga", tga);
    Dds("rgba.dds", 28, 4, 1);
    Dds("mips.dds", 28, 8, 4);
    Dds("bc1.dds", 71, 8, 1);
    Hdr();
    Wav();
    Zip();
    Lz4();
    Hap();
    Lwo();
    BakedNet();
    BakedParticles();
    LayerRecord();
    Realflow();
    Comms();
    return g_failures == 0 ? 0 : 1;
}
