// The project text of a document: the root element and the order of its parts, and the
// Scene element.
#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/RenderQueue.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/TreeNode/Iterators/ResourceRefIterator.h"

#include <algorithm>
#include <vector>

namespace Orvane::FXBase {

namespace {

constexpr const char* kDocumentModule = "Application\\Document";
constexpr const char* kSceneModule = "Application\\Scene";

// The stream of the context; null (reported under the module) when either is missing.
Core::Stream* StreamOf(SaveContext* context, const char* module)
{
    if (!context) {
        ORV_FAIL(module) << "invalid saveContext";
        return nullptr;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream)
        ORV_FAIL(module) << "invalid scriptStream";
    return stream;
}

void WriteReferencedDocuments(Core::Stream& stream, const std::vector<Document*>& documents)
{
    stream.Printf("\t<XRefDocuments>\n");
    for (const Document* document : documents) {
        if (document->GetFileName().empty())
            continue;
        stream.Printf("\t\t<XRefDocument filename=\"");
        WriteAttributeText(stream, document->GetFileName());
        stream.Printf("\"/>\n");
    }
    stream.Printf("\t</XRefDocuments>\n");
}

// Whether some resource property of the subtree holds the reference.
bool UsesResource(TreeNode* tree, uint32_t reference)
{
    ResourceRefIterator counter(reference);
    tree->Accept(&counter);
    return counter.GetCount() > 0;
}

} // namespace

bool Document::Save(SaveContext* context) const
{
    Core::Stream* stream = StreamOf(context, kDocumentModule);
    if (!stream)
        return false;
    stream->Printf("<Orvane version=\"%d\" isCompiledProject=\"%d\" build=\"", kFileVersion,
                   context->IsCompiledProject() ? 1 : 0);
    WriteAttributeText(*stream, context->GetBuild());
    stream->Printf("\" timeBase=\"%d\" >\n", GetTimeBase());

    if (!m_settings->Save(context)) {
        ORV_FAIL(kDocumentModule) << "unable to save settings";
        return false;
    }

    WriteReferencedDocuments(*stream, m_referencedDocuments);

    SaveRenderTargetCache(context);
    SaveOutputFeeds(context);

    if (!m_resourceManager || !m_resourceManager->Save(context)) {
        ORV_FAIL(kDocumentModule) << "unable to save resourceManager";
        return false;
    }
    for (const Scene* scene : m_scenes) {
        if (!scene->Save(context)) {
            ORV_FAIL(kDocumentModule) << "unable to save scene";
            return false;
        }
    }
    if (m_renderQueue)
        m_renderQueue->Save(context);

    stream->Printf("</Orvane>\n");
    const char terminator = '\0';
    stream->Write(&terminator, 1);
    return true;
}

bool Document::SaveLayer(SaveContext* context, const Layer* layer) const
{
    Core::Stream* stream = StreamOf(context, kDocumentModule);
    if (!stream)
        return false;
    stream->Printf("<Orvane version=\"%d\" isCompiledProject=\"%d\" build=\"", kFileVersion,
                   context->IsCompiledProject() ? 1 : 0);
    WriteAttributeText(*stream, context->GetBuild());
    stream->Printf("\" timeBase=\"%d\" >\n", GetTimeBase());
    if (!m_settings->Save(context)) {
        ORV_FAIL(kDocumentModule) << "unable to save settings";
        return false;
    }
    WriteReferencedDocuments(*stream, m_referencedDocuments);

    // The resources the layer needs, in manager order.
    std::vector<Resource*> resources;
    if (m_resourceManager && layer) {
        for (uint32_t i = 0; i < m_resourceManager->GetNumResources(); ++i) {
            Resource* resource = m_resourceManager->GetResource(i);
            if (UsesResource(const_cast<Layer*>(layer), resource->GetId())) {
                resources.push_back(resource);
                continue;
            }
            Document* current = Document::GetCurrent();
            for (uint32_t j = 0; current && j < resource->GetNumSubResources(); ++j) {
                const uint32_t reference = resource->GetSubResource(j)->GetId() * 65536u + resource->GetId();
                if (UsesResource(current, reference)) {
                    resources.push_back(resource);
                    break;
                }
            }
        }
    }
    if (!m_resourceManager || !m_resourceManager->SaveResources(context, resources, true)) {
        ORV_FAIL(kDocumentModule) << "unable to save resourceManager";
        return false;
    }
    for (const Scene* scene : m_scenes) {
        if (!scene->SaveLayer(context, layer)) {
            ORV_FAIL(kDocumentModule) << "unable to save scene";
            return false;
        }
    }
    stream->Printf("</Orvane>\n");
    const char terminator = '\0';
    stream->Write(&terminator, 1);
    return true;
}

void Document::SaveRenderTargetCache(SaveContext* context) const
{
    if (!context || !context->GetStream())
        return;
    context->GetStream()->Printf("\t<RenderTargetCache>\n");
    context->GetStream()->Printf("\t</RenderTargetCache>\n");
}

bool Scene::Save(SaveContext* context) const
{
    Core::Stream* stream = StreamOf(context, kSceneModule);
    if (!stream)
        return false;
    stream->Printf("\t<Scene name=\"");
    WriteAttributeText(*stream, m_name);
    stream->Printf("\" progress=\"%d\" id=\"%d\">\n", m_progress ? 1 : 0, m_id);
    for (const Layer* layer : m_layers) {
        if (!layer->Save(context)) {
            ORV_FAIL(kSceneModule) << "unable to save layer";
            return false;
        }
    }
    stream->Printf("\t</Scene>\n");
    return true;
}

bool Scene::SaveLayer(SaveContext* context, const Layer* layer) const
{
    Core::Stream* stream = StreamOf(context, kSceneModule);
    if (!stream)
        return false;
    if (std::find(m_layers.begin(), m_layers.end(), layer) == m_layers.end())
        return true;
    stream->Printf("\t<Scene name=\"");
    WriteAttributeText(*stream, m_name);
    stream->Printf("\" progress=\"%d\" id=\"%d\">\n", m_progress ? 1 : 0, m_id);
    if (!layer->Save(context)) {
        ORV_FAIL(kSceneModule) << "unable to save layer";
        return false;
    }
    stream->Printf("\t</Scene>\n");
    return true;
}

} // namespace Orvane::FXBase
