// Writes the binary seed files of the fuzz corpora (those that cannot be kept as text)
// with the system's own writers, into <fuzz folder>/corpus/<target>/:
//
//   fuzz_make_seeds <fuzz folder>
#include "Core/Renderer/Hap.h"
#include "Core/Renderer/LZ4Codec.h"
#include "Core/Renderer/SaveImageFile.h"
#include "Core/System/WavFile.h"
#include "Core/System/Zipper.h"
#include "platform/teximg/TexImg.h"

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
    return g_failures == 0 ? 0 : 1;
}
