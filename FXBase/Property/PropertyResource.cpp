#include "FXBase/Property/PropertyResource.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Resource/DummyResource.h"
#include "FXBase/Application/ResourceManager.h"

#include <cstdlib>

namespace Orvane::FXBase {

namespace {

// The text's integer value as the C library reads it (0 when it is not a number), kept
// to 32 bits.
uint32_t ParseId(const std::string& text)
{
    return static_cast<uint32_t>(std::strtoll(text.c_str(), nullptr, 10));
}

} // namespace

bool PropertyResource::Create(const std::string& name, const std::string& defaultValue, Resource** member)
{
    SetName(name);
    SetDefaultValueText(defaultValue);
    m_resourceId = ParseId(defaultValue);
    m_boundResource = member;
    return true;
}

void PropertyResource::Evaluate(float, bool applyModifiers)
{
    if (!applyModifiers || !m_boundResource)
        return;
    *m_boundResource = GetResource();
}

std::string PropertyResource::GetValueString() const
{
    return Core::FormatString("%d", static_cast<int32_t>(m_resourceId));
}

void PropertyResource::SetValueString(const std::string& text)
{
    m_resourceId = ParseId(text);
}

void PropertyResource::GetResourceId(int32_t* id) const
{
    if (id)
        *id = static_cast<int32_t>(m_resourceId);
}

Resource* PropertyResource::GetResource() const
{
    if (m_resourceId == 0)
        return nullptr;
    const Document* document = Document::GetCurrent();
    if (!document)
        return nullptr;
    // The manager resolves the sub-resource part as well.
    Resource* resource = document->GetResourceManager()->FindResource(m_resourceId);
    if (resource && Core::StrICmp(resource->GetTypeId(), DummyResource::kTypeId) == 0)
        return nullptr;
    return resource;
}

} // namespace Orvane::FXBase
