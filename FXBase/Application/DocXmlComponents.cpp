#include "FXBase/Application/DocXmlComponents.h"

#include "FXBase/Application/DocXmlInterface.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Property/PropertyManager.h"
#include "FXBase/Resource/ResourceImporter.h"

namespace Orvane::FXBase {

DocXmlComponents::DocXmlComponents(LoadContext* context, Document* document, int32_t mode)
    : m_document(document)
    , m_mode(mode)
{
    if (document && mode != DocXmlInterface::kModeSettingsOnly) {
        const uint32_t options = mode == DocXmlInterface::kModeFull ? ResourceSubtreeReader::kShareLoadedResources : 0u;
        m_resources = std::make_unique<ResourceSubtreeReader>(context, document, document->GetResourceManager(),
                                                              document->GetFactoryManager(), options);
    }
    m_renderQueue.SetDocument(document);
    m_renderQueue.SetLoadContext(context);
    m_renderQueue.SetSettingsOnly(mode == DocXmlInterface::kModeSettingsOnly);
}

DocXmlComponents::~DocXmlComponents() = default;

void DocXmlComponents::SetTimeBases(int32_t fileTimeBase, int32_t documentTimeBase)
{
    m_renderQueue.SetTimeBases(fileTimeBase, documentTimeBase);
}

void DocXmlComponents::SetLayerGuidMap(const std::map<std::string, std::string>* map)
{
    m_renderQueue.SetLayerGuidMap(map);
}

PropertyManager* DocXmlComponents::GetImporterManager() const
{
    return m_resources ? m_resources->GetCurrentImporter() : nullptr;
}

bool DocXmlComponents::IsPlaceholderImporter() const
{
    const ResourceImporter* importer = m_resources ? m_resources->GetCurrentImporter() : nullptr;
    return importer && importer->KeepsUnknownProperties();
}

bool DocXmlComponents::Start(const char* name, int argc, const char** argv, bool insideSettings,
                             bool readAllSettings)
{
    m_handled = true;
    if (m_document && m_document->GetSettings().ReadElement(name, argc, argv, insideSettings, readAllSettings))
        return true;
    switch (m_renderQueue.ElementStart(name, argc, argv)) {
    case RenderQueueStreamReader::kAbort:
        return false;
    case RenderQueueStreamReader::kHandled:
        return true;
    case RenderQueueStreamReader::kNotHandled:
        break;
    }
    if (m_resources && ResourceSubtreeReader::IsSubtreeElement(name))
        return m_resources->ElementStart(name, argc, argv);
    m_handled = false;
    return true;
}

bool DocXmlComponents::End(const std::string& name)
{
    if (m_renderQueue.ElementEnd(name.c_str()))
        return true;
    if (m_resources && ResourceSubtreeReader::IsSubtreeElement(name.c_str()))
        return m_resources->ElementEnd(name.c_str());
    return true;
}

} // namespace Orvane::FXBase
