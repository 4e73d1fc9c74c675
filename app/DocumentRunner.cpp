#include "app/DocumentRunner.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Resource/Image.h"

namespace Orvane::FXApplication {

PlaybackClock::PlaybackClock() : m_timer(false)
{
    for (double& delta : m_history)
        delta = 1.0 / 60.0;
}

DocumentRunner::DocumentRunner(Application* application, uint8_t flag)
    : m_application(application), m_frameTimer(false), m_flag(flag)
{
}

DocumentRunner::~DocumentRunner()
{
    m_scene = nullptr;
    if (m_document) {
        FXBase::Document::SetCurrent(m_document);
        if (FXBase::ResourceManager* resources = m_document->GetResourceManager()) {
            for (const ExposedTextureRecord& record : m_exposedTextures)
                if (record.m_image)
                    resources->RemoveResource(record.m_image);
        }
    }
    for (std::vector<ExposedTextureRecord>* records : {&m_exposedTextures, &m_freeExposedTextures}) {
        for (ExposedTextureRecord& record : *records)
            if (record.m_image)
                record.m_image->Release();
        records->clear();
    }
    if (m_document) {
        m_document->ReleaseContents();
        delete m_document;
        m_document = nullptr;
    }
}

} // namespace Orvane::FXApplication
