// The runner's operations for a hosting program: pausing, stepping and the playback rate,
// textures of the host shown as image resources, the layers by name and duration, and the
// document's exposed properties.
#include "app/DocumentRunner.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/ExposedProperties.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Resource/Image.h"
#include "FXBase/Resource/ResourceImporter.h"

#include <algorithm>
#include <cstring>

namespace Orvane::FXApplication {

namespace {

constexpr const char* kHostedModule = "DocumentRunner";
constexpr double kStepSeconds = 0.25;
constexpr int32_t kClockRestartTicks = 200;
// Layer names are handed out in texts of this size, NUL included.
constexpr size_t kLayerNameSize = 64;
// The rank of the host among the setters of exposed properties.
constexpr uint32_t kHostSourceRank = 0;

// Copies at most 63 characters and always terminates: a name of 64 characters or more
// must not leave the text open.
void CopyLayerName(const std::string& name, char* text)
{
    const size_t length = std::min(name.size(), kLayerNameSize - 1);
    std::memcpy(text, name.data(), length);
    text[length] = '\0';
}

} // namespace

// ---- playback -------------------------------------------------------------------------------

void DocumentRunner::RestartClock()
{
    m_clock.Start(false);
    for (int32_t i = 0; i < kClockRestartTicks; ++i)
        m_clock.Tick();
}

void DocumentRunner::SetPaused(bool paused)
{
    if (!MakeCurrent())
        return;
    // Running means not paused.
    if (m_clock.IsRunning() != paused)
        return;
    if (paused)
        m_clock.GetTimer().Stop();
    else
        m_clock.GetTimer().Start();
    if (!m_scene)
        return;
    if (!paused) {
        FXBase::TimeEvent time;
        SendToScene(time, m_currentFrame);
    }
    FXBase::StateEvent state(paused ? 2 : 1);
    SendToScene(state, m_currentFrame);
}

void DocumentRunner::Step(double seconds)
{
    if (!MakeCurrent())
        return;
    const double timeBase = GetTimeBase();
    const double position = std::max(m_currentFrame / timeBase + seconds, 0.0);
    m_currentFrame = position * timeBase;
    FXBase::TimeEvent time;
    SendToScene(time, m_currentFrame);
}

void DocumentRunner::StepForward()
{
    Step(kStepSeconds);
}

void DocumentRunner::StepBack()
{
    Step(-kStepSeconds);
}

// ---- exposed textures -----------------------------------------------------------------------------

FXBase::Image* DocumentRunner::ExposeTexture(void* hostTexture, uint32_t /*flags*/)
{
    if (!hostTexture || !MakeCurrent())
        return nullptr;
    for (const ExposedTextureRecord& record : m_exposedTextures)
        if (record.m_hostTexture == hostTexture)
            return record.m_image;
    FXBase::ResourceManager* resources = m_document->GetResourceManager();
    if (!resources)
        return nullptr;

    // The last free record is reused; one that lost its image is dropped and a new image
    // made, rather than the texture being bound to nothing.
    FXBase::Image* image = nullptr;
    if (!m_freeExposedTextures.empty()) {
        image = m_freeExposedTextures.back().m_image;
        m_freeExposedTextures.pop_back();
        if (!image)
            ORV_LOG_AT(2, kHostedModule, 1864, "exposedTexture->m_imageResource")
                << "exposed texture record without image resource";
    }
    if (!image) {
        FXBase::FactoryManager* factories = m_document->GetFactoryManager();
        FXBase::ResourceImporter* importer =
            factories ? factories->CreateResourceImporter(FXBase::Image::kImporterClassId) : nullptr;
        if (!importer)
            return nullptr;
        FXBase::Resource* made = nullptr;
        const bool created = importer->CreateResource(&made) && made;
        importer->Release();
        image = created ? dynamic_cast<FXBase::Image*>(made) : nullptr;
        if (!image) {
            if (made)
                made->Release();
            ORV_LOG(1, kHostedModule) << "unable to create an image resource for an exposed texture";
            return nullptr;
        }
    }
    image->SetId(resources->GetMaxResourceId() + 1);
    image->AttachExternalTexture(hostTexture, nullptr);
    resources->AddResource(image);
    m_exposedTextures.push_back(ExposedTextureRecord{image, hostTexture});
    return image;
}

void DocumentRunner::ReleaseExposedTextures()
{
    if (!MakeCurrent())
        return;
    FXBase::ResourceManager* resources = m_document->GetResourceManager();
    for (ExposedTextureRecord& record : m_exposedTextures) {
        if (!record.m_image)
            continue;
        const uint32_t id = record.m_image->GetId();
        // Image properties exposed for outside control no longer name the resource.
        for (uint32_t i = 0; i < m_document->GetNumExposedProperties(); ++i) {
            auto* entry = dynamic_cast<FXBase::Document::ExposedProperty*>(m_document->GetExposedProperty(i));
            if (!entry || entry->GetKind() == 1 || entry->m_propertyKind != FXBase::kPropertyResource)
                continue;
            for (const auto& binding : entry->m_bindings) {
                auto* property = dynamic_cast<FXBase::PropertyResource*>(binding.m_property);
                if (property && (property->GetResourceId() & 0xFFFFu) == id)
                    property->SetResourceId(0);
            }
        }
        if (resources)
            resources->RemoveAndReleaseResource(record.m_image);
        record.m_image->DetachExternalTexture();
        record.m_hostTexture = nullptr;
        m_freeExposedTextures.push_back(record);
    }
    m_exposedTextures.clear();
}

// ---- layers -----------------------------------------------------------------------------------------

bool DocumentRunner::GetLayerName(int32_t index, char* text) const
{
    if (!text || !MakeCurrent() || !m_scene || index < 0 || static_cast<uint32_t>(index) >= m_scene->GetNumLayers())
        return false;
    const FXBase::Layer* layer = m_scene->GetLayer(static_cast<uint32_t>(index));
    if (!layer)
        return false;
    CopyLayerName(layer->GetName(), text);
    return true;
}

bool DocumentRunner::GetSelectedLayerName(char* text) const
{
    if (!text || !MakeCurrent() || !m_scene || m_scene->GetNumLayers() == 0)
        return false;
    for (uint32_t i = 0; i < m_document->GetNumExposedProperties(); ++i) {
        auto* selector = dynamic_cast<FXBase::Document::ExposedLayerProperty*>(m_document->GetExposedProperty(i));
        if (!selector)
            continue;
        const int32_t last = static_cast<int32_t>(m_scene->GetNumLayers()) - 1;
        return GetLayerName(std::clamp(selector->m_selectedLayer, 0, last), text);
    }
    return false;
}

int32_t DocumentRunner::FindLayer(const char* name) const
{
    if (!name || !MakeCurrent() || !m_scene)
        return -1;
    for (uint32_t i = 0; i < m_scene->GetNumLayers(); ++i) {
        const FXBase::Layer* layer = m_scene->GetLayer(i);
        if (layer && layer->GetName() == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool DocumentRunner::GetLayerDuration(const char* name, double* seconds) const
{
    if (!seconds || !MakeCurrent() || !m_scene || !m_document->GetSettings().GetSelectLayersSeparately())
        return false;
    const int32_t index = FindLayer(name);
    if (index < 0)
        return false;
    const FXBase::Layer* layer = m_scene->GetLayer(static_cast<uint32_t>(index));
    *seconds = static_cast<double>(layer->GetTime().GetDuration()) / GetTimeBase();
    return true;
}

bool DocumentRunner::GetDuration(double* seconds) const
{
    if (!seconds || !MakeCurrent() || !m_scene)
        return false;
    const bool separately = m_document->GetSettings().GetSelectLayersSeparately();
    int32_t largest = 0;
    for (uint32_t i = 0; i < m_scene->GetNumLayers(); ++i) {
        const FXBase::Layer* layer = m_scene->GetLayer(i);
        if (!layer)
            continue;
        if (separately)
            largest = std::max(largest, layer->GetTime().GetDuration());
        else if (layer->IsVisible())
            largest = std::max(largest, layer->GetTime().GetEndTime());
    }
    const auto timeBase = static_cast<int32_t>(GetTimeBase());
    const int32_t whole = largest / timeBase;
    if (whole == 0)
        return false;
    *seconds = static_cast<double>(whole);
    return true;
}

// ---- exposed properties -------------------------------------------------------------------------------

void DocumentRunner::UpdateExposedProperties()
{
    if (MakeCurrent())
        m_document->UpdateExposedProperties();
}

uint32_t DocumentRunner::GetNumExposedProperties() const
{
    return MakeCurrent() ? m_document->GetNumExposedProperties() : 0;
}

int32_t DocumentRunner::FindExposedProperty(const char* uniqueId) const
{
    if (!uniqueId || !MakeCurrent())
        return -1;
    const uint32_t index = m_document->FindExposedPropertyIndex(uniqueId);
    return index == FXBase::Document::kExposedPropertyNotFound ? -1 : static_cast<int32_t>(index);
}

bool DocumentRunner::GetExposedPropertyTexts(uint32_t index, std::string* uniqueId, std::string* name,
                                             std::string* groupName) const
{
    if (!MakeCurrent())
        return false;
    const FXBase::Document::BaseExposedProperty* entry = m_document->GetExposedProperty(index);
    if (!entry)
        return false;
    if (uniqueId)
        *uniqueId = entry->m_id;
    if (name)
        *name = entry->m_name;
    if (groupName)
        *groupName = entry->m_groupName;
    return true;
}

bool DocumentRunner::GetExposedPropertyType(uint32_t index, char* type) const
{
    return type && MakeCurrent() && m_document->GetExposedPropertyType(index, type);
}

bool DocumentRunner::GetExposedPropertyValue(uint32_t index, double* value) const
{
    float number = 0.0f;
    if (!value || !MakeCurrent() || !m_document->GetExposedPropertyFloat(index, &number))
        return false;
    *value = static_cast<double>(number);
    return true;
}

bool DocumentRunner::GetExposedPropertyFloats(uint32_t index, float* values, uint32_t count) const
{
    return values && MakeCurrent() && m_document->GetExposedPropertyFloats(index, values, count);
}

bool DocumentRunner::GetExposedPropertyInt(uint32_t index, int32_t* value) const
{
    float number = 0.0f;
    if (!value || !MakeCurrent() || !m_document->GetExposedPropertyFloat(index, &number))
        return false;
    *value = static_cast<int32_t>(std::clamp(number, -2147483648.0f, 2147483520.0f));
    return true;
}

bool DocumentRunner::GetExposedPropertyString(uint32_t index, char* text) const
{
    return text && MakeCurrent() && m_document->GetExposedPropertyString(index, text);
}

const FXBase::Layer* DocumentRunner::GetSetterLayer() const
{
    if (!m_scene || !m_document->GetSettings().GetSelectLayersSeparately() || m_selectedLayer < 0 ||
        static_cast<uint32_t>(m_selectedLayer) >= m_scene->GetNumLayers())
        return nullptr;
    return m_scene->GetLayer(static_cast<uint32_t>(m_selectedLayer));
}

bool DocumentRunner::SetExposedPropertyString(uint32_t index, const char* text)
{
    return text && MakeCurrent() &&
           m_document->SetExposedPropertyString(index, text, kHostSourceRank, GetSetterLayer(), nullptr);
}

bool DocumentRunner::SetExposedPropertyValue(uint32_t index, double value)
{
    return MakeCurrent() && m_document->SetExposedPropertyFloat(index, static_cast<float>(value), kHostSourceRank,
                                                                GetSetterLayer(), nullptr);
}

bool DocumentRunner::SetExposedPropertyFloats(uint32_t index, const float* values, uint32_t count)
{
    return values && MakeCurrent() &&
           m_document->SetExposedPropertyFloats(index, values, count, kHostSourceRank, GetSetterLayer(), nullptr);
}

} // namespace Orvane::FXApplication
