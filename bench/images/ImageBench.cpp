// Images: decoding a 1920 x 1080 PNG, JPEG and DDS (BC1, BC7) held in memory through the
// texture loaders' decode step (what a texture made from a file runs before its upload),
// beside the decoder library's own call on the same bytes: stb_image for PNG and JPEG, and
// for DDS, whose blocks the GPU decodes, a plain read of the header and copy of the blocks.
// The CPU decompression of the BC1 and BC7 blocks is measured on its own.
#include "bench/common/BenchSupport.h"

#include "platform/teximg/TexImg.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Orvane;

namespace {

constexpr size_t kWidth = 1920;
constexpr size_t kHeight = 1080;
constexpr uint32_t kRGBA8 = 28;
constexpr uint32_t kBC1 = 71;
constexpr uint32_t kBC7 = 98;

// A picture with smooth gradients, hard-edged discs and a little noise: neither flat nor
// random, so the encoders see something like a photograph or a rendered frame.
std::vector<uint8_t> MakePicture()
{
    Bench::Random random(1920108);
    std::vector<uint8_t> rgba(kWidth * kHeight * 4);
    struct Disc {
        float x, y, r;
        uint8_t c[3];
    };
    std::vector<Disc> discs(40);
    for (Disc& d : discs) {
        d.x = static_cast<float>(random.Below(kWidth));
        d.y = static_cast<float>(random.Below(kHeight));
        d.r = 20.0f + static_cast<float>(random.Below(160));
        for (uint8_t& c : d.c)
            c = static_cast<uint8_t>(random.Below(256));
    }
    for (size_t y = 0; y < kHeight; ++y) {
        for (size_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgba[(y * kWidth + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / kWidth);
            p[1] = static_cast<uint8_t>(y * 255 / kHeight);
            p[2] = static_cast<uint8_t>((x + y) * 255 / (kWidth + kHeight));
            p[3] = 255;
            for (const Disc& d : discs) {
                const float dx = static_cast<float>(x) - d.x;
                const float dy = static_cast<float>(y) - d.y;
                if (dx * dx + dy * dy < d.r * d.r)
                    std::memcpy(p, d.c, 3);
            }
            const int noise = static_cast<int>(random.Below(9)) - 4;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::min(255, std::max(0, p[c] + noise)));
        }
    }
    return rgba;
}

struct Files {
    std::vector<uint8_t> picture;
    std::vector<uint8_t> png;
    std::vector<uint8_t> jpeg;
    std::vector<uint8_t> dds[2]; // BC1, BC7
};

Files* g_files = nullptr;

TexImg::Image PictureImage(std::vector<uint8_t>& picture)
{
    TexImg::Image image;
    image.width = kWidth;
    image.height = kHeight;
    image.format = kRGBA8;
    image.rowPitch = kWidth * 4;
    image.slicePitch = image.rowPitch * kHeight;
    image.pixels = picture.data();
    return image;
}

void MakeFiles(Files& files)
{
    files.picture = MakePicture();
    const TexImg::Image image = PictureImage(files.picture);
    Bench::Check(TexImg::SaveToPNGMemory(image, files.png) == TexImg::Result::Ok, "encoding the PNG");
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    Bench::Check(stbi_write_jpg_to_func(append, &files.jpeg, kWidth, kHeight, 4, files.picture.data(), 90) != 0,
                 "encoding the JPEG");
    const uint32_t formats[2] = {kBC1, kBC7};
    for (int i = 0; i < 2; ++i) {
        TexImg::ScratchImage compressed;
        Bench::Check(TexImg::Compress(image, formats[i], TexImg::TEX_COMPRESS_DEFAULT, 0.5f, compressed) ==
                         TexImg::Result::Ok,
                     "block compression");
        Bench::Check(TexImg::SaveToDDSMemory(compressed.GetImages(), compressed.GetImageCount(),
                                             compressed.GetMetadata(), TexImg::DDS_FLAGS_NONE,
                                             files.dds[i]) == TexImg::Result::Ok,
                     "writing the DDS");
    }
}

// ---- The two sides -------------------------------------------------------------------------

// The loaders' decode step: pixels (or blocks) in a scratch image.
bool LoaderDecode(const std::vector<uint8_t>& file, bool dds, TexImg::ScratchImage& image)
{
    TexImg::TexMetadata metadata;
    const TexImg::Result result =
        dds ? TexImg::LoadFromDDSMemory(file.data(), file.size(), TexImg::DDS_FLAGS_NONE, &metadata, image)
            : TexImg::LoadFromWICMemory(file.data(), file.size(), TexImg::WIC_FLAGS_IGNORE_SRGB, &metadata, image);
    return result == TexImg::Result::Ok;
}

uint64_t LoaderChecksum(const TexImg::ScratchImage& image)
{
    const TexImg::Image* top = image.GetImage(0, 0, 0);
    return top ? Bench::Checksum(top->pixels, top->slicePitch) : 0;
}

struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

std::unique_ptr<stbi_uc, StbFree> StbDecode(const std::vector<uint8_t>& file)
{
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 4));
    if (!pixels || width != static_cast<int>(kWidth) || height != static_cast<int>(kHeight))
        return nullptr;
    return pixels;
}

// A DDS as a plain reader takes it: check the magic, find the payload behind the header
// (and the extended header of BC7), copy the top level's blocks.
std::vector<uint8_t> PlainDdsBlocks(const std::vector<uint8_t>& file, size_t blockBytes)
{
    if (file.size() < 128 || std::memcmp(file.data(), "DDS ", 4) != 0)
        return {};
    const bool extended = std::memcmp(file.data() + 84, "DX10", 4) == 0;
    const size_t offset = 128 + (extended ? 20 : 0);
    const size_t bytes = ((kWidth + 3) / 4) * ((kHeight + 3) / 4) * blockBytes;
    if (file.size() < offset + bytes)
        return {};
    return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(offset),
                                file.begin() + static_cast<std::ptrdiff_t>(offset + bytes));
}

struct Case {
    const char* name;
    const std::vector<uint8_t>* file;
    bool dds;
    size_t blockBytes;
};

void Verify(const Case& c)
{
    TexImg::ScratchImage image;
    Bench::Check(LoaderDecode(*c.file, c.dds, image), std::string(c.name) + ": the loader's decode");
    if (c.dds) {
        const std::vector<uint8_t> blocks = PlainDdsBlocks(*c.file, c.blockBytes);
        Bench::Check(!blocks.empty() && LoaderChecksum(image) == Bench::Checksum(blocks.data(), blocks.size()),
                     std::string(c.name) + ": blocks differ from the plain read's");
    } else {
        const auto pixels = StbDecode(*c.file);
        Bench::Check(pixels != nullptr && LoaderChecksum(image) == Bench::Checksum(pixels.get(), kWidth * kHeight * 4),
                     std::string(c.name) + ": pixels differ from stb_image's");
    }
}

void BM_Loader(benchmark::State& state, const Case* c)
{
    for (auto _ : state) {
        TexImg::ScratchImage image;
        if (!LoaderDecode(*c->file, c->dds, image))
            Bench::Fail(std::string(c->name) + ": the loader's decode");
        benchmark::DoNotOptimize(image.GetPixels());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWidth * kHeight));
}

void BM_Library(benchmark::State& state, const Case* c)
{
    for (auto _ : state) {
        if (c->dds) {
            const std::vector<uint8_t> blocks = PlainDdsBlocks(*c->file, c->blockBytes);
            if (blocks.empty())
                Bench::Fail(std::string(c->name) + ": plain read");
            benchmark::DoNotOptimize(blocks.data());
        } else {
            const auto pixels = StbDecode(*c->file);
            if (!pixels)
                Bench::Fail(std::string(c->name) + ": stb_image decode");
            benchmark::DoNotOptimize(pixels.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWidth * kHeight));
}

// The blocks' CPU decode to RGBA8 (used where a texture's pixels are needed on the CPU).
void BM_Decompress(benchmark::State& state, const std::vector<uint8_t>* file)
{
    TexImg::ScratchImage blocks;
    if (!LoaderDecode(*file, true, blocks))
        Bench::Fail("reading the DDS");
    for (auto _ : state) {
        TexImg::ScratchImage pixels;
        if (TexImg::Decompress(*blocks.GetImage(0, 0, 0), 0, pixels) != TexImg::Result::Ok)
            Bench::Fail("block decompression");
        benchmark::DoNotOptimize(pixels.GetPixels());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWidth * kHeight));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    static Files files;
    g_files = &files;
    MakeFiles(files);

    static const Case cases[] = {
        {"png", &files.png, false, 0},
        {"jpeg", &files.jpeg, false, 0},
        {"dds-bc1", &files.dds[0], true, 8},
        {"dds-bc7", &files.dds[1], true, 16},
    };
    for (const Case& c : cases) {
        Verify(c);
        const std::string base = std::string("images/") + c.name + "-1920x1080";
        benchmark::RegisterBenchmark((base + "/ours").c_str(), BM_Loader, &c)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((base + "/ref").c_str(), BM_Library, &c)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("images/bc1-decompress-1920x1080", BM_Decompress, &files.dds[0])
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("images/bc7-decompress-1920x1080", BM_Decompress, &files.dds[1])
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
