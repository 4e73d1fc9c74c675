#include "resource/BaseObjectLoaderHandler.h"

namespace Orvane::OrvaneResource {

BaseObjectLoaderHandler::~BaseObjectLoaderHandler() = default;

void BaseObjectLoaderHandler::Clear()
{
    m_missingFileNames.clear();
    m_missingTextureNames.clear();
}

SharedEntry::~SharedEntry() = default;

} // namespace Orvane::OrvaneResource
