#include "fwdfx/FwdObjectResource.h"

#include "Core/System/StringUtils.h"
#include "resource/Object.h"

namespace Orvane::FwdFX {

FwdObjectResource::~FwdObjectResource() { SetObject(nullptr); }

std::string FwdObjectResource::GetName() const
{
    return m_object ? Core::GetPathWithoutDrive(m_object->GetPath()) : std::string();
}

void FwdObjectResource::SetObject(OrvaneResource::Object* object)
{
    if (object)
        object->AddRef();
    if (m_object)
        m_object->Release();
    m_object = object;
}

} // namespace Orvane::FwdFX
