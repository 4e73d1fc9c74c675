#include "resource/SceneFile.h"

#include "resource/Object.h"

namespace Orvane::OrvaneResource {

SceneFile::~SceneFile() { SetObject(nullptr); }

void SceneFile::GetTextureFiles(std::vector<std::string>& list, const std::string&) const
{
    if (m_object)
        m_object->GetTextureFiles(list);
}

void SceneFile::SetObject(Object* object)
{
    if (object)
        object->AddRef();
    if (m_object)
        m_object->Release();
    m_object = object;
}

} // namespace Orvane::OrvaneResource
