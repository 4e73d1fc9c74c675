#include "FXBase/Application/Scene.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Sound/PlayAudio.h"
#include "FXBase/Sound/SoundDevice.h"

#include <algorithm>
#include <limits>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\Scene";

// Main thread only, like the rest of the document model.
int32_t g_nextSceneId = 1;

// Whether the layer's range holds the global time t: 0 <= t - start < end - start and a
// segment holds t. In doubles, so the sentinels of an empty range cannot overflow.
bool LayerHolds(const Layer* layer, double time)
{
    const Time& range = layer->GetTime();
    const double start = range.GetStartTime();
    const double local = time - start;
    return local >= 0.0 && local < static_cast<double>(range.GetEndTime()) - start && range.ContainsTime(time);
}

} // namespace

Scene::Scene() : m_id(g_nextSceneId)
{
    if (g_nextSceneId < std::numeric_limits<int32_t>::max())
        ++g_nextSceneId;
}

Scene::~Scene()
{
    Clear();
}

int32_t Scene::GetNextId()
{
    return g_nextSceneId;
}

void Scene::ReserveId(int32_t id)
{
    if (id < g_nextSceneId)
        return;
    if (id == std::numeric_limits<int32_t>::max()) {
        ORV_LOG(1, kModule) << "scene id " << id << " leaves no next id";
        return;
    }
    g_nextSceneId = id + 1;
}

void Scene::Accept(TreeNodeIterator* iterator)
{
    ORV_ASSERT(kModule, iterator != 0) << "invalid iterator";
    if (!iterator)
        return;
    iterator->Visit(this);
    for (Layer* layer : m_layers)
        layer->Accept(iterator);
}

bool Scene::InDocument() const
{
    if (!m_document)
        return false;
    for (uint32_t i = 0; i < m_document->GetNumScenes(); ++i) {
        if (m_document->GetScene(i) == this)
            return true;
    }
    return false;
}

bool Scene::AnySolo() const
{
    return std::any_of(m_layers.begin(), m_layers.end(), [](const Layer* layer) { return layer->IsSolo(); });
}

void Scene::Clear()
{
    const bool inDocument = InDocument();
    std::vector<Layer*> layers;
    layers.swap(m_layers);
    m_layersByGuid.clear();
    for (Layer* layer : layers) {
        if (inDocument) {
            StopEvent stop;
            layer->SendEvent(&stop);
        }
        layer->SetScene(nullptr);
        layer->Release();
    }
}

// ---- layers ---------------------------------------------------------------------------

Layer* Scene::GetLayer(uint32_t index) const
{
    ORV_ASSERT("FXBase/Application/Scene", index < GetNumLayers()) << "index out of bounds";
    return index < m_layers.size() ? m_layers[index] : nullptr;
}

bool Scene::AddLayer(Layer* layer)
{
    ORV_ASSERT(kModule, layer != 0) << "invalid layer";
    if (!layer)
        return false;
    m_layers.push_back(layer);
    layer->SetScene(this);
    RebuildLayerMap();
    return true;
}

bool Scene::RemoveLayer(Layer* layer)
{
    if (!layer || std::find(m_layers.begin(), m_layers.end(), layer) == m_layers.end())
        return false;
    if (InDocument()) {
        StopEvent stop;
        layer->SendEvent(&stop);
    }
    layer->SetScene(nullptr);
    auto it = std::find(m_layers.begin(), m_layers.end(), layer);
    if (it != m_layers.end())
        m_layers.erase(it);
    RebuildLayerMap();
    return true;
}

bool Scene::RemoveAndReleaseLayer(Layer* layer)
{
    if (!RemoveLayer(layer))
        return false;
    layer->Release();
    RebuildLayerMap();
    return true;
}

bool Scene::SwapLayers(Layer* first, Layer* second)
{
    if (!first || !second) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    if (first == second) {
        ORV_FAIL(kModule) << "source and dest can't be the same";
        return false;
    }
    auto a = std::find(m_layers.begin(), m_layers.end(), first);
    auto b = std::find(m_layers.begin(), m_layers.end(), second);
    if (a == m_layers.end() || b == m_layers.end()) {
        ORV_FAIL(kModule) << "unable to find layer in scene";
        return false;
    }
    std::iter_swap(a, b);
    return true;
}

bool Scene::MoveLayer(Layer* layer, Layer* target, bool before)
{
    if (!layer || !target) {
        ORV_FAIL(kModule) << "invalid params";
        return false;
    }
    // A layer moved onto itself or next to a layer of another scene would be listed twice
    // or lost: refused, nothing changes.
    if (layer == target || std::find(m_layers.begin(), m_layers.end(), layer) == m_layers.end() ||
        std::find(m_layers.begin(), m_layers.end(), target) == m_layers.end())
        return false;
    RemoveLayer(layer);
    std::vector<Layer*> list;
    list.reserve(m_layers.size() + 1);
    for (Layer* entry : m_layers) {
        if (entry == target && before)
            list.push_back(layer);
        list.push_back(entry);
        if (entry == target && !before)
            list.push_back(layer);
    }
    // The stop event cannot take the target out of the list, but be safe: a layer that
    // found no place goes to the end rather than being lost.
    if (std::find(list.begin(), list.end(), layer) == list.end())
        list.push_back(layer);
    m_layers.swap(list);
    layer->SetScene(this);
    RebuildLayerMap();
    return true;
}

void Scene::ReorderLayers(const std::vector<std::string>& guids)
{
    std::vector<Layer*> previous;
    previous.swap(m_layers);
    for (const std::string& guid : guids) {
        for (Layer* layer : previous) {
            if (layer && layer->GetGuid() == guid) {
                m_layers.push_back(layer);
                break;
            }
        }
    }
    RebuildLayerMap();
    // Layers the list does not name are no longer in the scene: their scene pointer is
    // cleared and the scene's reference released.
    for (Layer* layer : previous) {
        if (std::find(m_layers.begin(), m_layers.end(), layer) != m_layers.end())
            continue;
        layer->SetScene(nullptr);
        layer->Release();
    }
}

void Scene::RebuildLayerMap()
{
    m_layersByGuid.clear();
    for (Layer* layer : m_layers)
        m_layersByGuid.emplace(layer->GetGuid(), layer);
}

Layer* Scene::FindLayerByGuid(std::string_view guid) const
{
    auto it = m_layersByGuid.find(guid);
    return it != m_layersByGuid.end() ? it->second : nullptr;
}

int32_t Scene::GetStartTime() const
{
    int32_t start = std::numeric_limits<int32_t>::max();
    for (const Layer* layer : m_layers)
        start = std::min(start, layer->GetTime().GetStartTime());
    return start;
}

int32_t Scene::GetEndTime() const
{
    int32_t end = std::numeric_limits<int32_t>::min();
    for (const Layer* layer : m_layers)
        end = std::max(end, layer->GetTime().GetEndTime());
    return end;
}

void Scene::CollectAllNodes(std::vector<Node*>& list) const
{
    for (const Layer* layer : m_layers)
        layer->CollectAllNodes(list);
}

void Scene::CollectActiveNodesAt(double time, std::vector<Node*>& list) const
{
    const bool solo = AnySolo();
    for (const Layer* layer : m_layers) {
        if ((!solo || layer->IsSolo()) && LayerHolds(layer, time))
            layer->CollectActiveNodesAt(time - layer->GetTime().GetStartTime(), list);
    }
}

bool Scene::QueryLayersAtTime(double time) const
{
    const bool solo = AnySolo();
    for (const Layer* layer : m_layers) {
        if ((!solo || layer->IsSolo()) && LayerHolds(layer, time) &&
            layer->QueryNodesAtTime(time - layer->GetTime().GetStartTime()))
            return true;
    }
    return false;
}

// ---- per-frame passes and events ----------------------------------------------------------------

void Scene::SoundPass(UpdateContext& context, bool solo)
{
    m_soundSources.clear();
    if (context.m_skipSubNodes)
        return;
    for (Layer* layer : m_layers) {
        if (!layer->IsVisible() || (solo && !layer->IsSolo()) || !LayerHolds(layer, context.m_time))
            continue;
        const double start = layer->GetTime().GetStartTime();
        const double time = context.m_time;
        const double secondTime = context.m_secondTime;
        context.m_time = time - start;
        context.m_secondTime = secondTime - start;
        for (uint32_t i = 0; i < layer->GetNumNodes(); ++i) {
            Node::PrefetchWalkAhead(layer->GetNodes(), i);
            Node* node = layer->GetNode(i);
            if (!node || !node->IsActive())
                continue;
            // Only effects of the two sound classes (the kind their class info gave
            // them) are sources.
            if (node->GetNodeKind() != Node::kNodeKindEffect)
                continue;
            const uint8_t source = node->GetSoundSourceKind();
            if (source == Node::kSoundSourcePlay) {
                node->Update(context);
                const auto* player = dynamic_cast<const PlayAudio*>(node);
                const SoundObject* sound = player ? player->GetSoundObject() : nullptr;
                if (AudioStream* stream = sound ? sound->GetOutputStream() : nullptr)
                    m_soundSources.emplace_back(stream, node);
            } else if (source == Node::kSoundSourceCapture) {
                node->Update(context);
                const BaseSoundDevice* device = BaseSoundDevice::GetInstance();
                if (AudioStream* stream = device ? device->GetCaptureStream() : nullptr)
                    m_soundSources.emplace_back(stream, node);
            }
        }
        context.m_time = time;
        context.m_secondTime = secondTime;
    }
}

void Scene::Update(UpdateContext& context)
{
    const bool solo = AnySolo();
    SoundPass(context, solo);
    for (Layer* layer : m_layers) {
        if (context.m_skipSubNodes)
            continue;
        const Time& time = layer->GetTime();
        if (layer->IsVisible() && (!solo || layer->IsSolo()) && time.ContainsTime(context.m_time)) {
            context.m_time = time.GlobalToLocalTime(context.m_globalTime);
            context.m_secondTime = time.GlobalToLocalTime(context.m_secondGlobalTime);
            layer->Update(context);
            context.m_time = context.m_globalTime;
            context.m_secondTime = context.m_secondGlobalTime;
            continue;
        }
        context.m_time = context.m_globalTime;
        context.m_secondTime = context.m_secondGlobalTime;
        for (uint32_t i = 0; i < layer->GetNumNodes(); ++i)
            layer->GetNode(i)->SetInRange(false);
    }
}

void Scene::Process(ProcessContext& context)
{
    const bool solo = AnySolo();
    for (Layer* layer : m_layers) {
        const Time& time = layer->GetTime();
        if (!time.ContainsTime(context.m_globalTime))
            continue;
        context.m_time = time.GlobalToLocalTime(context.m_globalTime);
        context.m_secondTime = time.GlobalToLocalTime(context.m_secondGlobalTime);
        if (!solo || layer->IsSolo())
            layer->Process(context);
        context.m_time = context.m_globalTime;
        context.m_secondTime = context.m_secondGlobalTime;
    }
}

void Scene::ProcessLate(ProcessContext& context)
{
    const bool solo = AnySolo();
    for (Layer* layer : m_layers) {
        const Time& time = layer->GetTime();
        if (!time.ContainsTime(context.m_globalTime))
            continue;
        context.m_time = time.GlobalToLocalTime(context.m_globalTime);
        context.m_secondTime = time.GlobalToLocalTime(context.m_secondGlobalTime);
        if (!solo || layer->IsSolo())
            layer->ProcessLate(context);
        context.m_time = context.m_globalTime;
        context.m_secondTime = context.m_secondGlobalTime;
    }
}

bool Scene::SendEvent(Event* event)
{
    if (!event)
        return true;
    const bool solo = AnySolo();
    const double time = event->GetTime();
    const bool outside = event->DeliverOutsideTimeRange();
    for (Layer* layer : m_layers) {
        if (!outside && !LayerHolds(layer, time))
            continue;
        event->SetTime(time - static_cast<double>(layer->GetTime().GetStartTime()));
        if (!solo || layer->IsSolo() || outside)
            layer->SendEvent(event);
        event->SetTime(time);
    }
    return true;
}

Scene* Scene::Duplicate(bool newGuids) const
{
    auto* copy = new Scene();
    copy->m_name = m_name;
    copy->m_progress = m_progress;
    copy->m_id = m_id;
    for (const Layer* layer : m_layers)
        copy->AddLayer(layer->Duplicate(newGuids));
    return copy;
}

} // namespace Orvane::FXBase
