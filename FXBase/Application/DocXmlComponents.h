#pragma once
// The element readers the project reader drives besides its own: the resource subtree,
// the settings children and the render queue with its export profiles. Private to the
// project reader.

#include "FXBase/Application/RenderQueue.h"
#include "FXBase/Application/ResourceSubtreeReader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Orvane::FXBase {

class Document;
class LoadContext;
class PropertyManager;

struct DocXmlComponents {
    DocXmlComponents(LoadContext* context, Document* document, int32_t mode);
    ~DocXmlComponents();

    DocXmlComponents(const DocXmlComponents&) = delete;
    DocXmlComponents& operator=(const DocXmlComponents&) = delete;

    void SetTimeBases(int32_t fileTimeBase, int32_t documentTimeBase);
    void SetLayerGuidMap(const std::map<std::string, std::string>* map);

    // The property manager of the open resource's importer, or null.
    PropertyManager* GetImporterManager() const;
    // Whether the open resource's importer keeps properties it does not know.
    bool IsPlaceholderImporter() const;

    // A start tag the project reader did not take. False ends the load; WasHandled tells
    // whether one of the readers took it.
    bool Start(const char* name, int argc, const char** argv, bool insideSettings, bool readAllSettings);
    bool WasHandled() const { return m_handled; }
    // An end tag the project reader did not take. False ends the load.
    bool End(const std::string& name);

    Document* m_document;
    int32_t m_mode;
    std::unique_ptr<ResourceSubtreeReader> m_resources;
    RenderQueueStreamReader m_renderQueue;
    bool m_handled = false;
};

} // namespace Orvane::FXBase
