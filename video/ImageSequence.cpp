#include "video/ImageSequence.h"

#include "Core/System/FileStream.h"
#include "Core/System/Log.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Format.h"
#include "platform/teximg/TexImg.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace Orvane::D3D11 {

namespace {

constexpr const char* kModule = "ImageSequence";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The numbered siblings of the frame: same text before the trailing number, same extension
// (any letter case, as the file system of the projects folds it). Empty when the folder
// cannot be listed.
std::vector<std::string> FindNumberedFrames(const std::string& path)
{
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    size_t digits = 0;
    while (digits < name.size() && IsDigit(name[name.size() - 1 - digits]))
        ++digits;
    if (digits == 0)
        return {};
    const std::string prefix = name.substr(0, name.size() - digits);

    const std::string folder = drive + directory;
    std::string native = Core::ToNativePath(folder.empty() ? std::string(".") : folder);
    if (!native.empty() && !Core::FindNativePathNoCase(native).empty())
        native = Core::FindNativePathNoCase(native);
    DIR* dir = native.empty() ? nullptr : opendir(native.c_str());
    if (!dir)
        return {};

    std::vector<std::pair<uint64_t, std::string>> found;
    while (const dirent* entry = readdir(dir)) {
        const std::string entryName = entry->d_name;
        const std::string entryExtension = Core::GetExtension(entryName);
        if (Core::StrICmp(entryExtension, extension) != 0)
            continue;
        const std::string stem = entryName.substr(0, entryName.size() - entryExtension.size());
        if (stem.size() <= prefix.size() || stem.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string number = stem.substr(prefix.size());
        // Frame numbers beyond 18 digits cannot be ordered as numbers; such names are no frames.
        if (number.size() > 18 || !std::all_of(number.begin(), number.end(), IsDigit))
            continue;
        found.emplace_back(std::stoull(number), entryName);
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    std::vector<std::string> files;
    files.reserve(found.size());
    for (const auto& [number, entryName] : found)
        files.push_back(folder + entryName);
    return files;
}

} // namespace

ImageSequence::ImageSequence()
{
    m_framesPerSecond = 30.0f;
}

ImageSequence::~ImageSequence()
{
    if (m_texture)
        m_texture->Release();
}

bool ImageSequence::DecodeFile(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& width,
                               uint32_t& height)
{
    Core::FileStream file;
    if (!file.Open(path))
        return false;
    const uint64_t size = file.GetSize();
    if (size == 0 || size > (uint64_t(1) << 31))
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file.Read(bytes.data(), size) != size)
        return false;

    TexImg::TexMetadata metadata;
    TexImg::ScratchImage image;
    const bool dds = Core::StrICmp(Core::GetExtension(path), ".dds") == 0;
    const TexImg::Result loaded = dds ? TexImg::LoadFromDDSMemory(bytes.data(), bytes.size(), 0, &metadata, image)
                                      : TexImg::LoadFromWICMemory(bytes.data(), bytes.size(), 0, &metadata, image);
    if (loaded != TexImg::Result::Ok || !image.GetImages())
        return false;
    const TexImg::Image* source = image.GetImages();
    TexImg::ScratchImage converted;
    if (source->format != Gpu::FORMAT_R8G8B8A8_UNORM) {
        TexImg::ScratchImage decoded;
        if (TexImg::IsCompressed(source->format)) {
            if (TexImg::Decompress(*source, Gpu::FORMAT_R8G8B8A8_UNORM, decoded) != TexImg::Result::Ok)
                return false;
            converted = std::move(decoded);
        } else if (TexImg::Convert(*source, Gpu::FORMAT_R8G8B8A8_UNORM, 0, 0.5f, converted) != TexImg::Result::Ok) {
            return false;
        }
        source = converted.GetImages();
        if (!source)
            return false;
    }
    width = static_cast<uint32_t>(source->width);
    height = static_cast<uint32_t>(source->height);
    if (width == 0 || height == 0)
        return false;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(rgba.data() + static_cast<size_t>(y) * width * 4, source->pixels + y * source->rowPitch,
                    static_cast<size_t>(width) * 4);
    return true;
}

bool ImageSequence::DecodeFrame(uint32_t frame, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) const
{
    if (frame >= m_files.size())
        return false;
    std::optional<Core::BaseFileStream::ScopedArchiveOverride> diskOnly;
    if (m_diskOnly)
        diskOnly.emplace(nullptr);
    return DecodeFile(m_files[frame], rgba, width, height);
}

bool ImageSequence::Open(const std::string& path)
{
    m_diskOnly = Core::BaseFileStream::GetMountedArchive() == nullptr;
    m_files = FindNumberedFrames(path);
    // A name without a trailing number, or a frame only the archive holds, is a sequence of
    // that one file.
    if (m_files.empty())
        m_files.push_back(path);

    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
    if (!DecodeFrame(0, pixels, width, height)) {
        ORV_WARNING(kModule) << "unable to read image sequence frame: " << m_files.front();
        m_files.clear();
        return false;
    }
    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(height);
    m_frameCount = static_cast<uint32_t>(m_files.size());
    return true;
}

void ImageSequence::SetFrame(float framePosition, float /*frameRate*/, float /*timeStep*/, bool loop)
{
    if (m_frameCount == 0)
        return;
    const double position = std::floor(std::max(0.0, static_cast<double>(framePosition)));
    uint32_t frame = position >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(position);
    frame = loop ? frame % m_frameCount : std::min(frame, m_frameCount - 1);
    if (static_cast<int32_t>(frame) == m_currentFrame && m_texture)
        return;

    uint32_t width = 0, height = 0;
    if (!DecodeFrame(frame, m_pixels, width, height)) {
        ORV_WARNING(kModule) << "unable to read image sequence frame: " << m_files[frame];
        return;
    }
    auto* texture = new Texture();
    if (!texture->Create(width, height, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, m_pixels.data(), width * 4, 0, false,
                         0)) {
        texture->Release();
        return;
    }
    texture->SetName(m_files[frame]);
    if (m_texture)
        m_texture->Release();
    m_texture = texture;
    m_currentFrame = static_cast<int32_t>(frame);
}

const uint8_t* ImageSequence::GetFrameBits()
{
    return m_pixels.empty() ? nullptr : m_pixels.data();
}

Core::BaseTexture* ImageSequence::GetTexture()
{
    return m_texture;
}

} // namespace Orvane::D3D11
