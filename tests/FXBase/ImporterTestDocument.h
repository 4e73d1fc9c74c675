#pragma once
// A current document for the resource tests: its factory manager makes the framework's
// file and data importers (tables, Art-Net recordings, node-generated data, placeholders)
// and whatever importer rows a test adds, and its file name places it in a fresh folder.

#include "FXBase/Application/Catalogue.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Resource/DummyResourceImporter.h"
#include "FXBase/Resource/LoadArtnetRecording.h"
#include "FXBase/Resource/LoadCSV.h"
#include "FXBase/Resource/NodeGeneratedResourceImporter.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace Orvane::FXBase::Testing {

inline constexpr CatalogueRow kResourceTestImporterRows[] = {
    {NodeGeneratedResourceImporter::kClassId, "Node Generated Resource", "Node Generated Resource", "Internal", 0},
    {DummyResourceImporter::kClassId, "Dummy Resource", "Dummy Resource", "Internal", 0},
    {LoadCSV::kClassId, "CSV/Table File", "Loads a CSV file", "Interactive", 0},
    {LoadArtnetRecording::kClassId, "Artnet Recording", "Loads an Artnet recording file", "Interactive", 0},
};

inline ResourceImporter* ConstructResourceTestImporter(int32_t index)
{
    switch (index) {
    case 0:
        return new NodeGeneratedResourceImporter();
    case 1:
        return new DummyResourceImporter();
    case 2:
        return new LoadCSV();
    default:
        return new LoadArtnetRecording();
    }
}

inline void* ResourceTestImporterCatalogue(int32_t query, int32_t index)
{
    return AnswerImporterCatalogue(kResourceTestImporterRows, 4, &ConstructResourceTestImporter, query, index);
}

class ImporterTestDocument {
public:
    // `extraCatalogue`: a second factory's importer catalogue, or null.
    explicit ImporterTestDocument(CatalogueFunction extraCatalogue = nullptr)
    {
        m_folder = std::filesystem::temp_directory_path() /
                   ("orvane_resources_" + std::to_string(::getpid()) + "_" + std::to_string(s_counter++));
        std::filesystem::create_directories(m_folder);
        FactoryManager* factories = new FactoryManager();
        auto factory = std::make_unique<Factory>();
        factory->SetResourceImporterCatalogue(&ResourceTestImporterCatalogue);
        factories->AddFactory(std::move(factory));
        if (extraCatalogue) {
            auto extra = std::make_unique<Factory>();
            extra->SetResourceImporterCatalogue(extraCatalogue);
            factories->AddFactory(std::move(extra));
        }
        // The new manager is the process's instance, which the document takes.
        m_document.Initialise();
        m_document.SetFactoryManager(factories);
        factories->Release();
        m_document.SetFileName((m_folder / "project.xml").string());
        m_previous = Document::GetCurrent();
        Document::SetCurrent(&m_document);
    }
    ~ImporterTestDocument()
    {
        Document::SetCurrent(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    ImporterTestDocument(const ImporterTestDocument&) = delete;
    ImporterTestDocument& operator=(const ImporterTestDocument&) = delete;

    Document* operator->() { return &m_document; }
    Document* Get() { return &m_document; }
    ResourceManager* Resources() { return m_document.GetResourceManager(); }
    const std::filesystem::path& Folder() const { return m_folder; }
    std::string PathOf(const std::string& name) const { return (m_folder / name).string(); }

private:
    static inline int s_counter = 0;
    Document m_document;
    Document* m_previous = nullptr;
    std::filesystem::path m_folder;
};

} // namespace Orvane::FXBase::Testing
