#include "FXBase/Resource/DummyResource.h"

#include "FXBase/Resource/ResourceImporter.h"

namespace Orvane::FXBase {

DummyResource::~DummyResource()
{
    SetImporter(nullptr);
}

void DummyResource::SetImporter(ResourceImporter* importer)
{
    if (importer)
        importer->AddRef();
    if (m_importer)
        m_importer->Release();
    m_importer = importer;
}

} // namespace Orvane::FXBase
