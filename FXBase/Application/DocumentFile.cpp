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

    stream->Printf("\t<XRefDocuments>\n");
    for (const Document* document : m_referencedDocuments) {
        if (document->GetFileName().empty())
            continue;
        stream->Printf("\t\t<XRefDocument filename=\"");
        WriteAttributeText(*stream, document->GetFileName());
        stream->Printf("\"/>\n");
    }
    stream->Printf("\t</XRefDocuments>\n");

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

} // namespace Orvane::FXBase
