#include "FXBase/Application/RenderQueue.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "FXBase/Application/ResourceManager.h"

#include <algorithm>
#include <string_view>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\RenderQueue";
constexpr const char* kLoaderModule = "Application\\DocumentLoader";

bool IsQueueElement(const char* name, const char* element)
{
    return Core::StrICmp(name, element) == 0;
}

// The stream of a save context; reports and answers null when there is none.
Core::Stream* QueueStreamOf(SaveContext* context)
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid saveContext";
        return nullptr;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream)
        ORV_FAIL(kModule) << "invalid scriptStream";
    return stream;
}

Scene* FirstScene(const Document* document)
{
    return document && document->GetNumScenes() > 0 ? document->GetScene(0) : nullptr;
}

// The layer of that GUID in the first scene of the current document.
Layer* FindQueueLayer(std::string_view guid)
{
    Scene* scene = FirstScene(Document::GetCurrent());
    return scene && !guid.empty() ? scene->FindLayerByGuid(guid) : nullptr;
}

Node* FindQueueNode(std::string_view layerGuid, std::string_view nodeGuid)
{
    Layer* layer = FindQueueLayer(layerGuid);
    return layer && !nodeGuid.empty() ? layer->FindNodeByGuid(nodeGuid) : nullptr;
}

// The item element's end line after the profile.
bool FinishItem(Core::Stream& stream, SaveContext* context, const ExportVideoProfile& profile, const char* element)
{
    const bool saved = profile.Save(context);
    stream.Printf("\t\t</%s>\n", element);
    return saved;
}

} // namespace

// ---- items --------------------------------------------------------------------------------

std::string DocumentRenderQueueItem::GetName() const
{
    return "Scene";
}

bool DocumentRenderQueueItem::Save(SaveContext* context) const
{
    Core::Stream* stream = QueueStreamOf(context);
    if (!stream)
        return false;
    stream->Printf("\t\t<DocumentRenderQueueItem enabled=\"%d\" targetFilename=\"%s\" >\n", m_enabled ? 1 : 0,
                   EscapeQuotes(m_targetFilename).c_str());
    return FinishItem(*stream, context, m_profile, "DocumentRenderQueueItem");
}

std::string LayerRenderQueueItem::GetName() const
{
    const Layer* layer = GetLayer();
    if (!layer)
        return std::string();
    std::string name = layer->GetName();
    if (!m_profile.m_cameraNodeGUID.empty()) {
        if (const Node* camera = layer->FindNodeByGuid(m_profile.m_cameraNodeGUID))
            name += ": " + camera->GetName();
    }
    return name;
}

bool LayerRenderQueueItem::Save(SaveContext* context) const
{
    Core::Stream* stream = QueueStreamOf(context);
    if (!stream)
        return false;
    if (m_layerId.empty())
        return true;
    stream->Printf("\t\t<LayerRenderQueueItem enabled=\"%d\" layerId=\"%s\" targetFilename=\"%s\">\n",
                   m_enabled ? 1 : 0, EscapeQuotes(m_layerId).c_str(), EscapeQuotes(m_targetFilename).c_str());
    return FinishItem(*stream, context, m_profile, "LayerRenderQueueItem");
}

void LayerRenderQueueItem::SetLayer(const Layer* layer)
{
    m_layerId = layer ? layer->GetGuid() : std::string();
}

Layer* LayerRenderQueueItem::GetLayer() const
{
    return FindQueueLayer(m_layerId);
}

std::string NodeRenderQueueItem::GetName() const
{
    const Node* node = GetNode();
    return node ? node->GetName() : std::string();
}

bool NodeRenderQueueItem::Save(SaveContext* context) const
{
    Core::Stream* stream = QueueStreamOf(context);
    if (!stream)
        return false;
    if (m_nodeId.empty() || m_layerId.empty())
        return true;
    stream->Printf("\t\t<NodeRenderQueueItem enabled=\"%d\" layerId=\"%s\" nodeId=\"%s\" targetFilename=\"%s\">\n",
                   m_enabled ? 1 : 0, EscapeQuotes(m_layerId).c_str(), EscapeQuotes(m_nodeId).c_str(),
                   EscapeQuotes(m_targetFilename).c_str());
    return FinishItem(*stream, context, m_profile, "NodeRenderQueueItem");
}

void NodeRenderQueueItem::SetNode(const Node* node)
{
    m_nodeId = node ? node->GetGuid() : std::string();
    if (node && node->GetLayer())
        m_layerId = node->GetLayer()->GetGuid();
}

Node* NodeRenderQueueItem::GetNode() const
{
    return FindQueueNode(m_layerId, m_nodeId);
}

TranscodeRenderQueueItem::~TranscodeRenderQueueItem()
{
    SetResource(nullptr);
}

std::string TranscodeRenderQueueItem::GetName() const
{
    if (!m_resource)
        return std::string();
    // The importer's "Filename" property (unnamed group) is the resource's file.
    std::string path;
    if (const ResourceImporter* importer = m_resource->GetImporter()) {
        if (const Property* filename = importer->FindProperty("", "Filename"))
            path = filename->GetValueString();
    }
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    return name + extension + " " + m_resource->GetInfo();
}

bool TranscodeRenderQueueItem::Save(SaveContext* context) const
{
    Core::Stream* stream = QueueStreamOf(context);
    if (!stream)
        return false;
    if (!m_resource)
        return true;
    stream->Printf("\t\t<TranscodeRenderQueueItem enabled=\"%d\" resId=\"%d\" targetFilename=\"%s\" >\n",
                   m_enabled ? 1 : 0, static_cast<int32_t>(m_resource->GetId()),
                   EscapeQuotes(m_targetFilename).c_str());
    return FinishItem(*stream, context, m_profile, "TranscodeRenderQueueItem");
}

void TranscodeRenderQueueItem::SetResource(Resource* resource)
{
    if (resource == m_resource)
        return;
    if (resource)
        resource->AddRef();
    if (m_resource)
        m_resource->Release();
    m_resource = resource;
}

// ---- queue --------------------------------------------------------------------------------

RenderQueue::~RenderQueue()
{
    Clear();
}

void RenderQueue::AddItem(RenderQueueItem* item)
{
    if (!item) {
        ORV_FAIL(kModule) << "invalid resource";
        return;
    }
    m_items.push_back(item);
}

void RenderQueue::RemoveItem(RenderQueueItem* item)
{
    const auto found = std::find(m_items.begin(), m_items.end(), item);
    if (found != m_items.end())
        m_items.erase(found);
}

bool RenderQueue::MoveItem(RenderQueueItem* target, RenderQueueItem* moved, bool after)
{
    if (moved == target)
        return false;
    // Refused unless both are listed: moving next to an absent target would leave the
    // moved item nowhere, and an unlisted item is not the queue's to place.
    const auto movedAt = std::find(m_items.begin(), m_items.end(), moved);
    if (movedAt == m_items.end() || std::find(m_items.begin(), m_items.end(), target) == m_items.end())
        return false;
    m_items.erase(movedAt);
    auto targetAt = std::find(m_items.begin(), m_items.end(), target);
    if (after)
        ++targetAt;
    m_items.insert(targetAt, moved);
    return true;
}

bool RenderQueue::MoveItemBefore(RenderQueueItem* target, RenderQueueItem* moved)
{
    return MoveItem(target, moved, false);
}

bool RenderQueue::MoveItemAfter(RenderQueueItem* target, RenderQueueItem* moved)
{
    return MoveItem(target, moved, true);
}

void RenderQueue::RemoveStaleItems()
{
    std::vector<RenderQueueItem*> kept;
    kept.reserve(m_items.size());
    for (RenderQueueItem* item : m_items) {
        bool stale = false;
        if (item->GetType() == RenderQueueItem::kLayerItem)
            stale = static_cast<const LayerRenderQueueItem*>(item)->GetLayer() == nullptr;
        else if (item->GetType() == RenderQueueItem::kNodeItem)
            stale = static_cast<const NodeRenderQueueItem*>(item)->GetNode() == nullptr;
        // Nothing else refers to an item the queue lets go of, so it is destroyed here.
        if (stale)
            delete item;
        else
            kept.push_back(item);
    }
    m_items = std::move(kept);
}

void RenderQueue::Clear()
{
    std::vector<RenderQueueItem*> items;
    items.swap(m_items);
    for (RenderQueueItem* item : items)
        delete item;
}

RenderQueueItem* RenderQueue::GetItem(uint32_t index) const
{
    return index < m_items.size() ? m_items[index] : nullptr;
}

bool RenderQueue::Save(SaveContext* context) const
{
    Core::Stream* stream = QueueStreamOf(context);
    if (!stream)
        return false;
    stream->Printf("\t\t<RenderQueue>\n");
    bool saved = true;
    for (const RenderQueueItem* item : m_items)
        saved = item->Save(context) && saved;
    stream->Printf("\t\t</RenderQueue>\n");
    return saved;
}

// ---- streaming reader -----------------------------------------------------------------------

namespace {

bool IsItemElement(const char* name)
{
    return IsQueueElement(name, "DocumentRenderQueueItem") || IsQueueElement(name, "LayerRenderQueueItem") ||
           IsQueueElement(name, "NodeRenderQueueItem") || IsQueueElement(name, "TranscodeRenderQueueItem");
}

} // namespace

RenderQueue* RenderQueueStreamReader::Queue() const
{
    return m_document ? m_document->GetRenderQueue() : nullptr;
}

RenderQueueStreamReader::Result RenderQueueStreamReader::ElementStart(const char* name, int argc,
                                                                      const char* const* argv)
{
    if (!name)
        return kNotHandled;
    if (argc < 0 || !argv)
        argc = 0;
    if (IsQueueElement(name, "ExportVideoProfile"))
        return ReadProfile(argc, argv);
    if (IsItemElement(name)) {
        m_insideItem = true;
        m_currentItem = nullptr;
        // The settings-only pass creates no jobs; the element is still followed so that
        // its profile does not reach the settings.
        return m_settingsOnly ? kHandled : StartItem(name, argc, argv);
    }
    return kNotHandled;
}

RenderQueueStreamReader::Result RenderQueueStreamReader::StartItem(const char* name, int argc,
                                                                   const char* const* argv)
{
    bool enabled = false; // an element without the attribute yields a disabled job
    std::string targetFilename;
    std::string layerId;
    std::string nodeId;
    int32_t resId = 0;
    for (int i = 0; i + 1 < argc; i += 2) {
        const char* attribute = argv[i] ? argv[i] : "";
        const char* value = argv[i + 1] ? argv[i + 1] : "";
        if (IsQueueElement(attribute, "enabled"))
            enabled = ParseIntAttribute(value) != 0;
        else if (IsQueueElement(attribute, "targetFilename"))
            targetFilename = UnescapeQuotes(value);
        else if (IsQueueElement(attribute, "layerId"))
            layerId = UnescapeQuotes(value);
        else if (IsQueueElement(attribute, "nodeId"))
            nodeId = UnescapeQuotes(value);
        else if (IsQueueElement(attribute, "resId"))
            resId = ParseIntAttribute(value);
    }

    RenderQueue* queue = Queue();
    Scene* scene = FirstScene(m_document);
    RenderQueueItem* item = nullptr;
    if (IsQueueElement(name, "DocumentRenderQueueItem")) {
        if (queue && scene)
            item = new DocumentRenderQueueItem();
    } else if (IsQueueElement(name, "LayerRenderQueueItem")) {
        if (!layerId.empty() && queue && scene) {
            // A layer that this load gave a new GUID is found under that GUID.
            if (m_layerGuidMap) {
                const auto renamed = m_layerGuidMap->find(layerId);
                if (renamed != m_layerGuidMap->end())
                    layerId = renamed->second;
            }
            if (Layer* layer = scene->FindLayerByGuid(layerId)) {
                auto* layerItem = new LayerRenderQueueItem();
                layerItem->SetLayer(layer);
                item = layerItem;
            }
        }
    } else if (IsQueueElement(name, "NodeRenderQueueItem")) {
        if (!layerId.empty() && !nodeId.empty() && queue && scene) {
            Layer* layer = scene->FindLayerByGuid(layerId);
            if (Node* node = layer ? layer->FindNodeByGuid(nodeId) : nullptr) {
                auto* nodeItem = new NodeRenderQueueItem();
                nodeItem->SetNode(node);
                // The job names the layer it was saved with, even when the node reports
                // no layer of its own.
                if (nodeItem->GetLayerId().empty())
                    nodeItem->SetLayerId(layer->GetGuid());
                item = nodeItem;
            }
        }
    } else if (IsQueueElement(name, "TranscodeRenderQueueItem")) {
        ResourceManager* resources = m_document ? m_document->GetResourceManager() : nullptr;
        if (resId != 0 && queue && resources && m_context) {
            // Stored resource ids are those of the saving document: the id follows the
            // renumbering of this load, as folder entries do.
            const uint32_t stored = static_cast<uint32_t>(resId) + m_context->GetResourceIdOffset();
            const uint32_t id = m_context->MapResourceId(stored);
            if (Resource* resource = id != 0 ? resources->FindResource(id) : nullptr) {
                auto* transcodeItem = new TranscodeRenderQueueItem();
                transcodeItem->SetResource(resource);
                item = transcodeItem;
            }
        }
    }
    if (item) {
        item->SetEnabled(enabled);
        item->SetTargetFilename(targetFilename);
        queue->AddItem(item);
        m_currentItem = item;
    }
    return kHandled;
}

RenderQueueStreamReader::Result RenderQueueStreamReader::ReadProfile(int argc, const char* const* argv)
{
    ExportVideoProfile* profile = nullptr;
    if (m_insideItem)
        profile = m_currentItem ? &m_currentItem->GetProfile() : nullptr;
    else if (m_document)
        profile = &m_document->GetSettings().GetExportVideoProfile();
    if (!profile)
        return kHandled;
    for (int i = 0; i + 1 < argc; i += 2) {
        if (!profile->ReadStreamAttribute(argv[i], argv[i + 1], m_fileTimeBase, m_documentTimeBase)) {
            ORV_LOG(1, kLoaderModule) << "ExportVideoProfile " << argv[i] << " \"" << (argv[i + 1] ? argv[i + 1] : "")
                                      << "\" cannot be held as a time of the document";
            return kAbort;
        }
    }
    return kHandled;
}

bool RenderQueueStreamReader::ElementEnd(const char* name)
{
    if (!name || !IsItemElement(name))
        return false;
    m_insideItem = false;
    m_currentItem = nullptr;
    return true;
}

} // namespace Orvane::FXBase
