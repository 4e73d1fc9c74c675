#include "fwdfx/FwdFontResource.h"

#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"
#include "fwd/FontResource.h"

#include <cstdint>
#include <memory>
#include <new>

namespace Orvane::FwdFX {

FwdFontResource::~FwdFontResource()
{
    delete m_font;
}

std::string FwdFontResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

void FwdFontResource::ApplyToNode(FXBase::Node* node)
{
    SetupNodeProperty(node, "Font", static_cast<int32_t>(GetId()));
}

bool FwdFontResource::Load(const std::string& path)
{
    m_path = path;
    Core::FileStream file;
    if (!file.Open(path))
        return false;
    const uint64_t size = file.GetSize();
    // A file too large to hold is as good as one that does not open.
    std::unique_ptr<uint8_t[]> bytes(size < SIZE_MAX ? new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1] : nullptr);
    if (!bytes) {
        file.Close();
        return false;
    }
    const uint64_t read = file.Read(bytes.get(), size);
    file.Close();

    delete m_font;
    m_font = new Fwd::FontResource();
    m_font->SetData(bytes.get(), static_cast<size_t>(read));
    return true;
}

} // namespace Orvane::FwdFX
