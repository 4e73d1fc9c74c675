#include "FXBase/Application/Scene.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Layer.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Application\\Scene";
}

Scene::~Scene()
{
    for (Layer* layer : m_layers) {
        if (layer->GetScene() == this)
            layer->SetScene(nullptr);
        layer->Release();
    }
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

bool Scene::AddLayer(Layer* layer)
{
    if (!layer)
        return false;
    layer->AddRef();
    layer->SetScene(this);
    m_layers.push_back(layer);
    return true;
}

Layer* Scene::GetLayer(uint32_t index) const
{
    return index < m_layers.size() ? m_layers[index] : nullptr;
}

void Scene::SendEvent(Event* event)
{
    if (!event)
        return;
    for (Layer* layer : m_layers)
        layer->SendEvent(event);
}

} // namespace Orvane::FXBase
