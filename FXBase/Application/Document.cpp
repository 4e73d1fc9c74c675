#include "FXBase/Application/Document.h"

#include "Core/System/Log.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/OutputFeedManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceManager.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Application\\Document";
}

Document* Document::m_current = nullptr;

Document::Document()
    : m_resourceManager(std::make_unique<ResourceManager>(this))
    , m_outputFeedManager(std::make_unique<OutputFeedManager>())
{
}

Document::~Document()
{
    if (m_current == this)
        m_current = nullptr;
    for (auto& [node, copy] : m_recordedChanges) {
        if (copy)
            copy->Release();
        node->Release();
    }
    for (Scene* scene : m_scenes)
        scene->Release();
    SetFactoryManager(nullptr);
}

int32_t Document::GetCurrentTimeBase()
{
    return m_current ? m_current->GetTimeBase() : kDefaultTimeBase;
}

void Document::Accept(TreeNodeIterator* iterator)
{
    ORV_ASSERT(kModule, iterator != 0) << "invalid iterator";
    if (!iterator)
        return;
    iterator->Visit(this);
    for (uint32_t i = 0; i < m_resourceManager->GetNumResources(); ++i)
        m_resourceManager->GetResource(i)->Accept(iterator);
    for (Scene* scene : m_scenes)
        scene->Accept(iterator);
}

void Document::SendEvent(Event* event)
{
    if (!event)
        return;
    for (Scene* scene : m_scenes)
        scene->SendEvent(event);
    for (Document* document : m_referencedDocuments) {
        // The scenes of the referenced documents themselves; their own references are not
        // followed, so documents that refer to each other cannot loop.
        for (Scene* scene : document->m_scenes)
            scene->SendEvent(event);
    }
}

void Document::SetFactoryManager(FactoryManager* manager)
{
    if (manager)
        manager->AddRef();
    if (m_factoryManager)
        m_factoryManager->Release();
    m_factoryManager = manager;
}

bool Document::AddScene(Scene* scene)
{
    if (!scene)
        return false;
    scene->AddRef();
    m_scenes.push_back(scene);
    return true;
}

Scene* Document::GetScene(uint32_t index) const
{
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

namespace {

Layer* FindLayerInScenes(const std::vector<Scene*>& scenes, std::string_view guid)
{
    for (Scene* scene : scenes) {
        for (uint32_t i = 0; i < scene->GetNumLayers(); ++i) {
            Layer* layer = scene->GetLayer(i);
            if (layer && layer->GetGuid() == guid)
                return layer;
        }
    }
    return nullptr;
}

} // namespace

Layer* Document::FindLayerByGuid(std::string_view guid) const
{
    if (Layer* layer = FindLayerInScenes(m_scenes, guid))
        return layer;
    for (const Document* document : m_referencedDocuments) {
        if (Layer* layer = FindLayerInScenes(document->m_scenes, guid))
            return layer;
    }
    return nullptr;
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

} // namespace Orvane::FXBase
