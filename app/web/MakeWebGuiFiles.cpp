// Build tool: writes the C++ source that carries the web control page's files as data.
//   MakeWebGuiFiles <output.cpp> <folder of the page sources> <jquery.min.js>
// The page is written with a UTF-8 byte-order mark, and the page, its style sheet and its
// scripts with CR LF line ends; jQuery is carried unchanged. The colour wheel is drawn here:
// 2048 x 2048 RGBA, hue around the centre (red to the right, counter-clockwise), saturation
// from the centre outwards at full brightness, transparent outside the disc.
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace MakeWebGuiFiles {

constexpr int kWheelSize = 2048;

bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Every line end becomes CR LF.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            continue;
        if (text[i] == '\n')
            out += '\r';
        out += text[i];
    }
    return out;
}

void AppendBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendChunk(std::string& png, const char* type, const std::string& data)
{
    AppendBigEndian(png, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    AppendBigEndian(png, static_cast<uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

void HsvToRgb(double hue, double saturation, double value, double rgb[3])
{
    const double h = hue * 6.0;
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double p = value * (1.0 - saturation);
    const double q = value * (1.0 - saturation * f);
    const double t = value * (1.0 - saturation * (1.0 - f));
    const double table[6][3] = {{value, t, p}, {q, value, p}, {p, value, t},
                                {p, q, value}, {t, p, value}, {value, p, q}};
    for (int c = 0; c < 3; ++c)
        rgb[c] = table[sector][c];
}

uint8_t ToByte(double v)
{
    const double clamped = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
    return static_cast<uint8_t>(std::lround(clamped * 255.0));
}

// The wheel as a PNG file: rows filtered with "Up", which suits smooth gradients.
std::string MakeColourWheel()
{
    const double pi = 3.14159265358979323846;
    const double half = kWheelSize / 2.0;
    const size_t stride = static_cast<size_t>(kWheelSize) * 4;
    std::vector<uint8_t> previous(stride, 0);
    std::vector<uint8_t> row(stride);
    std::string raw;
    raw.reserve((stride + 1) * kWheelSize);
    for (int y = 0; y < kWheelSize; ++y) {
        for (int x = 0; x < kWheelSize; ++x) {
            const double dx = (x + 0.5 - half) / half;
            const double dy = (half - (y + 0.5)) / half;
            const double radius = std::sqrt(dx * dx + dy * dy);
            // One pixel of soft edge.
            const double alpha = (1.0 - radius) * half + 0.5;
            uint8_t* pixel = &row[static_cast<size_t>(x) * 4];
            if (alpha <= 0.0) {
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
                continue;
            }
            double hue = std::atan2(dy, dx) / (2.0 * pi);
            if (hue < 0.0)
                hue += 1.0;
            double rgb[3];
            HsvToRgb(hue, radius > 1.0 ? 1.0 : radius, 1.0, rgb);
            for (int c = 0; c < 3; ++c)
                pixel[c] = ToByte(rgb[c]);
            pixel[3] = ToByte(alpha);
        }
        raw += '\2';
        for (size_t i = 0; i < stride; ++i)
            raw += static_cast<char>(static_cast<uint8_t>(row[i] - previous[i]));
        previous.swap(row);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        return std::string();
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    AppendBigEndian(header, kWheelSize);
    AppendBigEndian(header, kWheelSize);
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no interlace
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", std::string());
    return png;
}

// The bytes as a C++ string literal, 96 bytes a line.
std::string Literal(const std::string& bytes)
{
    std::string out = "\"";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 96 == 0)
            out += "\"\n    \"";
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\%03o", c);
            out += escape;
        }
    }
    return out + "\"";
}

struct PageFile {
    const char* path;
    const char* contentType;
    int data; // index into the data blocks
};

int Main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: MakeWebGuiFiles <output.cpp> <page folder> <jquery.min.js>\n");
        return 1;
    }
    const std::string folder = argv[2];
    std::vector<std::string> blocks;
    const char* const ownTexts[] = {"index.html", "gui.css", "gui.js", "oo.js", "misc.js"};
    for (const char* name : ownTexts) {
        std::string text;
        if (!ReadFile(folder + "/" + name, text)) {
            std::fprintf(stderr, "MakeWebGuiFiles: cannot read %s/%s\n", folder.c_str(), name);
            return 1;
        }
        text = WithCrLf(text);
        if (blocks.empty() && text.compare(0, 3, "\xEF\xBB\xBF") != 0)
            text.insert(0, "\xEF\xBB\xBF");
        blocks.push_back(text);
    }
    std::string jquery;
    if (!ReadFile(argv[3], jquery)) {
        std::fprintf(stderr, "MakeWebGuiFiles: cannot read %s\n", argv[3]);
        return 1;
    }
    blocks.push_back(jquery);
    const std::string wheel = MakeColourWheel();
    if (wheel.empty()) {
        std::fprintf(stderr, "MakeWebGuiFiles: cannot compress the colour wheel\n");
        return 1;
    }
    blocks.push_back(wheel);

    const PageFile files[] = {
        {"/index.html", "text/html", 0},
        {"/", "text/html", 0},
        {"/gui.css", "text/css", 1},
        {"/gui.js", "application/x-javascript", 2},
        {"/oo.js", "application/x-javascript", 3},
        {"/misc.js", "application/x-javascript", 4},
        {"/jquery-1.7.1.min.js", "application/x-javascript", 5},
        {"/colorwheel.png", "image/png", 6},
    };

    std::ostringstream out;
    out << "// Generated by MakeWebGuiFiles from app/web; do not edit.\n"
           "#include \"app/WebGuiFiles.h\"\n\n"
           "namespace Orvane::FXBase {\n\nnamespace {\n\n";
    for (size_t i = 0; i < blocks.size(); ++i)
        out << "const char kWebGuiData" << i << "[] =\n    " << Literal(blocks[i]) << ";\n\n";
    out << "} // namespace\n\nconst WebGuiFile kWebGuiFiles[] = {\n";
    for (const PageFile& file : files)
        out << "    {\"" << file.path << "\", \"" << file.contentType << "\", kWebGuiData" << file.data
            << ", sizeof(kWebGuiData" << file.data << ") - 1},\n";
    out << "    {nullptr, nullptr, nullptr, 0},\n};\n\n} // namespace Orvane::FXBase\n";

    // Rewritten only when the text changes, so an unchanged result compiles nothing.
    const std::string text = out.str();
    std::string old;
    if (ReadFile(argv[1], old) && old == text)
        return 0;
    std::ofstream file(argv[1], std::ios::binary);
    file << text;
    return file ? 0 : 1;
}

} // namespace MakeWebGuiFiles

int main(int argc, char** argv)
{
    return MakeWebGuiFiles::Main(argc, argv);
}
