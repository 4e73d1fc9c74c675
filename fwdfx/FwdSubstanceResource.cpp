#include "fwdfx/FwdSubstanceResource.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Property/Property.h"
#include "d3d11/Texture.h"

#include <cstdio>

namespace Orvane::FwdFX {

D3D11::Texture* FwdSubstanceTextureHandler::CreateTexture(uint32_t width, uint32_t height, uint32_t mipLevels,
                                                          uint32_t format, const void* initialData, uint32_t rowPitch)
{
    auto* texture = new D3D11::Texture();
    if (texture->Create(width, height, mipLevels, format, false, initialData, rowPitch, 0, false, 0))
        return texture;
    texture->Release();
    return nullptr;
}

FwdSubstanceResource::FwdSubstanceResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

FwdSubstanceResource::~FwdSubstanceResource() = default;

std::string FwdSubstanceResource::GetName() const { return Core::GetPathWithoutDrive(m_path); }

std::string FwdSubstanceResource::GetInfo() const
{
    if (GetLoadTime() <= 0.0f)
        return std::string();
    char text[64];
    std::snprintf(text, sizeof(text), "Loaded in %.2fs", static_cast<double>(GetLoadTime()));
    return text;
}

void FwdSubstanceResource::ApplyToNode(FXBase::Node* node)
{
    // The material node keeps its package in its own group, not in "Attributes".
    if (!node || node->GetNodeKind() != FXBase::Node::kNodeKindEffect)
        return;
    FXBase::Property* property = node->FindProperty("Substance", "Substance SBS");
    if (!property)
        return;
    property->SetValueString(Core::FormatString("%d", static_cast<int32_t>(GetId())));
    node->OnPropertyChanged(property);
}

bool FwdSubstanceResource::Load(const std::string& path)
{
    m_path = path;
    return false;
}

void FwdSubstanceResource::RenderTextures(OrvaneSubstance::OutputList* outputs)
{
    if (!m_package || !outputs)
        return;
    FwdSubstanceTextureHandler handler;
    m_package->Render(*outputs, handler);
}

} // namespace Orvane::FwdFX

namespace Orvane::OrvaneSubstance {

OutputList::~OutputList() { Clear(); }

void OutputList::Add(const std::string& usage, D3D11::Texture* texture) { m_outputs.push_back({usage, texture}); }

void OutputList::Clear()
{
    for (Output& output : m_outputs)
        if (output.m_texture)
            output.m_texture->Release();
    m_outputs.clear();
}

} // namespace Orvane::OrvaneSubstance
