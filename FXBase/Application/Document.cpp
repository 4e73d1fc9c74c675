#include "FXBase/Application/Document.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/OutputFeedManager.h"
#include "FXBase/Application/RenderQueue.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Application/ResourceManager.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\Document";

// The documents in order of construction. Main thread only.
std::vector<Document*>& DocumentList()
{
    static std::vector<Document*> list;
    return list;
}

} // namespace

Document* Document::m_current = nullptr;

Document::Document()
    : m_resourceManager(std::make_unique<ResourceManager>(this))
    , m_outputFeedManager(std::make_unique<OutputFeedManager>())
    , m_settings(std::make_unique<Settings>())
{
    m_current = this;
    DocumentList().push_back(this);
}

Document::~Document()
{
    // Exposed entries point into the layers: they go before the contents.
    m_exposedProperties.Clear();
    std::erase(DocumentList(), this);
    for (Document* document : DocumentList())
        if (document->m_sharedDocument == this)
            document->m_sharedDocument = nullptr;
    // The referenced documents this one loaded go with it.
    std::vector<Document*> owned;
    owned.swap(m_ownedReferencedDocuments);
    m_referencedDocuments.clear();
    for (Document* document : owned)
        delete document;
    m_outputFeedManager.reset();
    for (auto& [node, copy] : m_recordedChanges) {
        if (copy)
            copy->Release();
        node->Release();
    }
    m_recordedChanges.clear();
    for (PropertyChange& change : m_recordedPropertyChanges)
        change.m_copy->Release();
    m_recordedPropertyChanges.clear();
    ReleaseContents();
    // Whichever document was current: a dying document may have been handed out as a
    // parent of what is current.
    m_current = nullptr;
}

bool Document::Initialise()
{
    ReleaseContents();
    m_settings->SetDefaults();
    if (FactoryManager* shared = FactoryManager::GetInstance()) {
        SetFactoryManager(shared);
    } else {
        auto* manager = new FactoryManager();
        if (!manager->Initialise()) {
            manager->Release();
            return false;
        }
        // The creation reference becomes the document's.
        m_factoryManager = manager;
    }
    m_resourceManager = std::make_unique<ResourceManager>(this);
    m_renderQueue = new RenderQueue();
    return true;
}

void Document::ReleaseContents()
{
    m_exposedProperties.Clear();
    if (m_renderQueue) {
        m_renderQueue->Release();
        m_renderQueue = nullptr;
    }
    std::vector<Scene*> scenes;
    scenes.swap(m_scenes);
    for (Scene* scene : scenes) {
        if (scene->GetDocument() == this)
            scene->SetDocument(nullptr);
        scene->Release();
    }
    m_resourceManager.reset();
    m_sharedDocument = nullptr;
    SetFactoryManager(nullptr);
}

void Document::ShareDocument(Document* other)
{
    if (!other || other == this)
        return;
    for (Scene* scene : other->m_scenes) {
        scene->AddRef();
        m_scenes.push_back(scene);
    }
    *m_settings = *other->m_settings;
    m_timeBase = other->m_timeBase;
    m_fixedRenderSize = other->m_fixedRenderSize;
    m_renderWidth = other->m_renderWidth;
    m_renderHeight = other->m_renderHeight;
    m_sharedDocument = other;
}

int32_t Document::GetCurrentTimeBase()
{
    return m_current ? m_current->GetTimeBase() : kDefaultTimeBase;
}

uint32_t Document::GetNumDocuments()
{
    return static_cast<uint32_t>(DocumentList().size());
}

Document* Document::GetDocument(uint32_t index)
{
    return index < DocumentList().size() ? DocumentList()[index] : nullptr;
}

void Document::Accept(TreeNodeIterator* iterator)
{
    ORV_ASSERT(kModule, iterator != 0) << "invalid iterator";
    if (!iterator)
        return;
    iterator->Visit(this);
    if (m_resourceManager) {
        for (uint32_t i = 0; i < m_resourceManager->GetNumResources(); ++i)
            m_resourceManager->GetResource(i)->Accept(iterator);
    }
    for (Scene* scene : m_scenes)
        scene->Accept(iterator);
}

void Document::SendEvent(Event* event)
{
    std::vector<Document*> visited;
    SendEvent(event, visited);
}

void Document::SendEvent(Event* event, std::vector<Document*>& visited)
{
    if (!event || std::find(visited.begin(), visited.end(), this) != visited.end())
        return;
    visited.push_back(this);
    for (Scene* scene : m_scenes)
        scene->SendEvent(event);
    for (Document* document : m_referencedDocuments)
        document->SendEvent(event, visited);
}

void Document::SetFactoryManager(FactoryManager* manager)
{
    if (manager)
        manager->AddRef();
    if (m_factoryManager)
        m_factoryManager->Release();
    m_factoryManager = manager;
}

// ---- scenes -------------------------------------------------------------------------------------

bool Document::AddScene(Scene* scene)
{
    ORV_ASSERT(kModule, scene != 0) << "invalid scene";
    if (!scene)
        return false;
    m_scenes.push_back(scene);
    scene->SetDocument(this);
    scene->AddRef();
    return true;
}

bool Document::DetachScene(Scene* scene)
{
    auto it = std::find(m_scenes.begin(), m_scenes.end(), scene);
    if (!scene || it == m_scenes.end())
        return false;
    m_scenes.erase(it);
    // The scene no longer names this document, which may go before it does.
    if (scene->GetDocument() == this && std::find(m_scenes.begin(), m_scenes.end(), scene) == m_scenes.end())
        scene->SetDocument(nullptr);
    return true;
}

bool Document::RemoveScene(Scene* scene)
{
    if (!DetachScene(scene))
        return false;
    scene->Release();
    return true;
}

Scene* Document::GetScene(uint32_t index) const
{
    ORV_ASSERT("FXBase/Application/Document", index < GetNumScenes()) << "index out of bounds";
    return index < m_scenes.size() ? m_scenes[index] : nullptr;
}

void Document::AddReferencedDocument(Document* document)
{
    if (document && document != this)
        m_referencedDocuments.push_back(document);
}

Document* Document::GetReferencedDocument(uint32_t index) const
{
    return index < m_referencedDocuments.size() ? m_referencedDocuments[index] : nullptr;
}

Layer* Document::FindLayer(std::string_view guid) const
{
    for (Scene* scene : m_scenes) {
        for (uint32_t i = 0; i < scene->GetNumLayers(); ++i) {
            Layer* layer = scene->GetLayer(i);
            if (layer && layer->GetGuid() == guid)
                return layer;
        }
    }
    return nullptr;
}

Layer* Document::FindLayerIncludingReferences(std::string_view guid) const
{
    if (Layer* layer = FindLayer(guid))
        return layer;
    for (const Document* document : m_referencedDocuments) {
        if (Layer* layer = document->FindLayer(guid))
            return layer;
    }
    return nullptr;
}

// ---- node services --------------------------------------------------------------------------------

void Document::ReportNodeMessage(const std::string& title, const std::string& message) const
{
    if (m_messageSink)
        m_messageSink->ShowMessage(title, message);
}

bool Document::IsNodeSelected(const Node* node) const
{
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [node](const auto& entry) { return entry.first == node && entry.second == nullptr; });
}

std::string Document::GetLastImportDirectory(const std::string& importerClassId) const
{
    auto it = m_lastImportFolders.find(importerClassId);
    return it != m_lastImportFolders.end() ? it->second : std::string();
}

void Document::SetLastImportDirectory(const std::string& importerClassId, const std::string& folder)
{
    m_lastImportFolders[importerClassId] = folder;
}

void Document::RecordEffectChange(Node* node)
{
    if (!node || GetRecordedEffectChange(node))
        return;
    // The duplicate is made while this document is current, as node copying asks.
    Document* previous = m_current;
    m_current = this;
    Node* copy = node->Duplicate(false, true, nullptr, true);
    m_current = previous;
    if (!copy)
        return;
    // The node is held too, so that its address keeps naming it while it is recorded.
    node->AddRef();
    m_recordedChanges.emplace_back(node, copy);
}

Node* Document::GetRecordedEffectChange(const Node* node) const
{
    for (const auto& [recorded, copy] : m_recordedChanges) {
        if (recorded == node)
            return copy;
    }
    return nullptr;
}

void Document::RecordPropertyChange(Node* node, Property* property)
{
    if (!node || !property || GetRecordedPropertyChange(node, property))
        return;
    Property* copy = property->Clone();
    if (!copy)
        return;
    copy->SetParentGroup(property->GetParentGroup());
    m_recordedPropertyChanges.push_back(PropertyChange{node, property, copy});
}

Property* Document::GetRecordedPropertyChange(const Node* node, const Property* property) const
{
    for (const PropertyChange& change : m_recordedPropertyChanges) {
        if (change.m_node == node && change.m_property == property)
            return change.m_copy;
    }
    return nullptr;
}

// ---- script requests -----------------------------------------------------------------------------

void Document::SetPausePlayback(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (m_scenes.empty())
        return;
    StateEvent event(paused ? StateEvent::kPaused : StateEvent::kPlaying);
    event.SetTime(0.0);
    m_scenes.front()->SendEvent(&event);
}

Effect* Document::CreateEffect(std::string_view classId) const
{
    return CreateEffectWithFactories(m_factoryManager, classId);
}

ResourceImporter* Document::CreateResourceImporter(std::string_view classId) const
{
    return CreateResourceImporterWithFactories(m_factoryManager, classId);
}

} // namespace Orvane::FXBase
