#include "fwdfx/ImageResource.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Vector.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace Orvane::FwdFX {

namespace {

constexpr const char* kModule = "Image";

constexpr const char* kCompressDXT1 = "Compress to DXT1 (RGB)";
constexpr const char* kCompressDXT5 = "Compress to DXT5 (RGBA)";
constexpr const char* kCompressBC4 = "Compress to BC4 (Greyscale)";
constexpr const char* kCompressBC7 = "Compress to BC7";
constexpr std::array<uint8_t, 4> kCompressFlags = {1, 0, 1, 1};

struct FormatSummary {
    const char* name;
    uint32_t bitsPerPixel;
};

// The short name and bits per pixel of the formats the information line names itself;
// null name for the others.
FormatSummary SummariseFormat(uint32_t format)
{
    auto in = [format](uint32_t first, uint32_t last) { return format >= first && format <= last; };
    if (format == 1 || format == 3 || format == 4) return {"RGBA32", 128};
    if (format == 2) return {"RGBA32F", 128};
    if (format == 5 || format == 7 || format == 8) return {"RGB32", 96};
    if (format == 6) return {"RGB32F", 96};
    if (format == 9 || in(11, 14)) return {"RGBA16", 64};
    if (format == 10) return {"RGBA16F", 64};
    if (format == 15 || format == 17 || format == 18) return {"RG32", 64};
    if (format == 16) return {"RG32F", 64};
    if (in(28, 32)) return {"RGBA8", 32};
    if (format == 34) return {"RG16F", 32};
    if (in(35, 38)) return {"RG16", 32};
    if (format == 41) return {"R32F", 32};
    if (format == 42 || format == 43) return {"R32", 32};
    if (in(49, 52)) return {"RG8", 16};
    if (format == 54) return {"R16F", 16};
    if (in(56, 59)) return {"R16", 16};
    if (in(61, 64)) return {"R8", 8};
    if (format == 71) return {"DXT1", 4};
    if (format == 77) return {"DXT5", 8};
    if (format == 80 || format == 81) return {"BC4", 4};
    if (format == 83 || format == 84) return {"BC5", 8};
    if (format == 87) return {"BGRA8", 32};
    if (format == 98) return {"BC7", 8};
    return {nullptr, 32};
}

// The block format an action compresses to, or 0 for a name that is no compression action.
uint32_t ActionFormat(const std::string& action)
{
    if (action == kCompressDXT1) return Gpu::FORMAT_BC1_UNORM;
    if (action == kCompressDXT5) return Gpu::FORMAT_BC3_UNORM;
    if (action == kCompressBC4) return Gpu::FORMAT_BC4_UNORM;
    if (action == kCompressBC7) return Gpu::FORMAT_BC7_UNORM;
    return 0;
}

// Whether a relative directory stays inside the folder it is put under: no ".." may climb
// above the folder's own level.
bool StaysInside(const std::string& directory)
{
    int32_t depth = 0;
    std::string part;
    auto step = [&depth, &part]() {
        if (part == "..")
            --depth;
        else if (!part.empty() && part != ".")
            ++depth;
        part.clear();
        return depth >= 0;
    };
    for (char c : directory) {
        if (c == '\\' || c == '/') {
            if (!step())
                return false;
        } else {
            part += c;
        }
    }
    return step();
}

uint32_t RoundUpToFour(uint32_t value)
{
    return (value + 3u) & ~3u;
}

} // namespace

ImageResource::~ImageResource()
{
    if (m_quad)
        m_quad->Release();
}

std::string ImageResource::GetFormatName(int32_t format)
{
    if (format == -1)
        return "FORCE_UINT";
    if (format < 1 || format > 115)
        return "UNKNOWN";
    return Gpu::GetFormatName(static_cast<uint32_t>(format));
}

std::string ImageResource::GetInfo() const
{
    const auto* texture = dynamic_cast<const D3D11::Texture*>(GetTexture());
    if (!texture)
        return std::string();
    const Gpu::Texture2DDesc& desc = texture->GetDesc();
    const FormatSummary summary = SummariseFormat(desc.Format);
    const std::string name = summary.name ? summary.name : GetFormatName(static_cast<int32_t>(desc.Format));

    static constexpr const char* kUnits[] = {"B", "kB", "MB", "GB", "TB"};
    uint64_t bytes = static_cast<uint64_t>(summary.bitsPerPixel) * desc.Width * desc.Height / 8u;
    uint64_t remainder = 0;
    uint32_t unit = 0;
    while (bytes >= 1024u && unit < 4u) {
        remainder = bytes % 1024u;
        bytes /= 1024u;
        ++unit;
    }
    const double value = std::floor((static_cast<double>(bytes) + static_cast<double>(remainder) / 1024.0) * 100.0 + 0.5) / 100.0;
    std::string info = Core::FormatString("%d x %d, %s;\t %.1f %s", static_cast<int32_t>(desc.Width),
                                          static_cast<int32_t>(desc.Height), name.c_str(), value, kUnits[unit]);
    if (GetLoadTime() > 0.0f)
        info += Core::FormatString(", loaded in %.2fs", static_cast<double>(GetLoadTime()));
    return info;
}

bool ImageResource::DrawPreview()
{
    auto* texture = dynamic_cast<D3D11::Texture*>(GetTexture());
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!texture || !device)
        return true;
    const Core::RenderDeviceSettings& output = device->GetSettings();
    if (output.width <= 0 || output.height <= 0)
        return true;
    if (!m_quad) {
        m_quad = new D3D11::DrawTexturedQuad();
        m_quad->Create();
    }
    const Gpu::Texture2DDesc& desc = texture->GetDesc();
    const Core::Vector2 scale(static_cast<float>(desc.Width) / static_cast<float>(output.width),
                              static_cast<float>(desc.Height) / static_cast<float>(output.height));
    // The quad drawer scales about the centre of the target; this offset moves the scaled
    // picture's top-left corner to the target's, so the picture shows at its pixel size
    // from there.
    const Core::Vector2 offset(1.0f / scale.x - 1.0f, 1.0f - 1.0f / scale.y);
    m_quad->RenderQuad(texture, scale, offset, false, Core::Colour(0.0f, 0.0f, 0.0f, 0.0f), false, false, false);
    return true;
}

void ImageResource::MakeThumbnail()
{
    auto* source = dynamic_cast<D3D11::Texture*>(GetTexture());
    if (!source)
        return;
    auto* staging = new D3D11::Texture();
    if (staging->CreateThumbnail(kThumbnailSize, kThumbnailSize, source)) {
        Gpu::MappedSubresource mapping;
        if (staging->LockRead(0, mapping, true)) {
            FXBase::ImageThumbnail& thumbnail = GetThumbnail();
            thumbnail.Allocate(kThumbnailSize, kThumbnailSize);
            thumbnail.CopyFromRows(mapping.pData, mapping.RowPitch);
            staging->Unlock(0);
            thumbnail.MakeBitmap();
        }
    }
    staging->Release();
}

void ImageResource::FinishLoading()
{
    if (auto* texture = dynamic_cast<D3D11::Texture*>(GetTexture()))
        texture->GenerateMipMaps(UINT32_MAX);
}

void ImageResource::GetActions(std::vector<FXBase::ResourceAction>& actions)
{
    const auto* texture = dynamic_cast<const D3D11::Texture*>(GetTexture());
    if (!texture)
        return;
    const uint32_t format = texture->GetDesc().Format;
    if (format >= Gpu::FORMAT_BC1_TYPELESS && format <= Gpu::FORMAT_BC5_SNORM)
        return;
    actions.emplace_back(kCompressDXT1, kCompressFlags);
    actions.emplace_back(kCompressDXT5, kCompressFlags);
    actions.emplace_back(kCompressBC4, kCompressFlags);
}

void ImageResource::ExecuteAction(const std::string& action, void* /*ownerWindow*/)
{
    auto* texture = dynamic_cast<D3D11::Texture*>(GetTexture());
    const FXBase::Document* document = FXBase::Document::GetCurrent();
    const uint32_t target = ActionFormat(action);
    if (!texture || !document || target == 0)
        return;
    switch (texture->GetDesc().Format) {
    case Gpu::FORMAT_BC1_UNORM:
    case Gpu::FORMAT_BC2_UNORM:
    case Gpu::FORMAT_BC3_UNORM:
    case Gpu::FORMAT_BC4_UNORM:
    case Gpu::FORMAT_BC5_UNORM:
    case Gpu::FORMAT_BC7_UNORM:
        return;
    default:
        break;
    }

    std::string drive;
    std::string directory;
    std::string name;
    std::string extension;
    Core::SplitPath(texture->GetName(), drive, directory, name, extension);
    const std::string fileName = name + "_dxt" + ".dds";
    // The copy goes into the project folder under the texture's own directory; a directory
    // that climbs out of the project folder is refused.
    if (!StaysInside(directory)) {
        ORV_FAIL(kModule) << "unable to compress image to file";
        return;
    }
    const std::string newName = drive + directory + fileName;
    // A relative directory still goes below the project folder, not beside it.
    std::string written = document->GetProjectFolder();
    const bool folderEnds = !written.empty() && (written.back() == '\\' || written.back() == '/');
    const bool directoryStarts = !directory.empty() && (directory.front() == '\\' || directory.front() == '/');
    if (!written.empty() && !folderEnds && !directoryStarts)
        written += '\\';
    written += directory + fileName;

    auto* compressed = new D3D11::Texture();
    if (!compressed->CompressToFile(RoundUpToFour(texture->GetDesc().Width), RoundUpToFour(texture->GetDesc().Height),
                                    target, texture, written)) {
        ORV_FAIL(kModule) << "unable to compress image to file";
        compressed->Release();
        return;
    }
    compressed->SetName(newName);
    if (FXBase::ResourceImporter* importer = GetImporter()) {
        if (FXBase::Property* property = importer->FindProperty("", "Filename"))
            property->SetValueString(newName);
    }
    ReplaceTexture(compressed);
    compressed->Release();
}

void ImageResource::AttachExternalTexture(void* texture, void* view)
{
    if (!texture)
        return;
    auto* gpuTexture = static_cast<Gpu::Texture2D*>(texture);
    auto* gpuView = static_cast<Gpu::ShaderResourceView*>(view);
    gpuTexture->AddRef();
    if (gpuView)
        gpuView->AddRef();
    auto* wrapper = new D3D11::Texture();
    wrapper->Attach(gpuTexture, gpuView);
    if (!gpuView)
        wrapper->CreateShaderViews(0);
    ReplaceTexture(wrapper);
    wrapper->Release();
}

void ImageResource::DetachExternalTexture()
{
    ReplaceTexture(nullptr);
}

} // namespace Orvane::FwdFX
