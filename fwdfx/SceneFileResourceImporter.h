#pragma once
// What the Cinema 4D, FBX and Alembic scene importers share beyond the options exchange:
// the resource creation (the load, the handler's messages, the failure record), the file
// lists (the file, then the loaded scene's textures; nothing for an offline resource) and
// the extension check.

#include "fwdfx/SceneFileImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class FwdSceneFileResource;

class SceneFileResourceImporter : public SceneFileImporter {
public:
    // The texts and fixed line numbers of the importer's log records.
    struct LogTexts {
        const char* m_module;
        int m_missingDocumentLine;
        int m_failureLine;
        const char* m_failurePrefix; // followed by the file name
    };

    // Missing document: an assertion record, and the load still runs. ReadOptions; the
    // resource is handed out at once; an empty "Filename" answers true with it unloaded.
    // A failed load is logged (the failure prefix and the file), the resource released
    // and none handed out. The handler's messages reach the lists either way.
    bool CreateResource(FXBase::Resource** resource) override;
    // Nothing when "Resource Offline" is above 0; else "Filename" when not empty, then the
    // texture files of the last loaded scene's object.
    void GetFiles(std::vector<std::string>& files) override;
    void GetFileList(std::vector<std::string>& files, bool) override { GetFiles(files); }
    void GetDocumentFileList(std::vector<std::string>& files) override { GetFiles(files); }
    // The format's extension, any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    // usesReplacementFiles: the importer declares "ResolveFilenameList", whose paths
    // replace referenced files of the same name.
    SceneFileResourceImporter(std::vector<FXBase::ObjectOptionField> fields, std::string formatName,
                              std::string extension, const LogTexts& texts, bool usesReplacementFiles);
    ~SceneFileResourceImporter() override = default;

    // A new, unloaded resource bound to this importer (one reference for the caller).
    virtual FwdSceneFileResource* CreateSceneResource() = 0;
    // Loads the file into the resource with the options record, rebuilding from the file.
    virtual bool LoadSceneResource(FwdSceneFileResource& resource, const std::string& path, bool offline) = 0;
    // After a successful load, before CreateResource answers.
    virtual void OnSceneLoaded(FwdSceneFileResource&) {}

    // The open-file dialog with the format's filter and title; on a choice, the options step.
    bool ShowSceneFileDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService,
                             const char* filter, const char* title);

private:
    // The record's replacement files from "ResolveFilenameList": split at ';', empty
    // pieces skipped, one leading space taken off each piece.
    void ReadReplacementFiles();

    std::string m_extension;
    LogTexts m_texts;
    bool m_usesReplacementFiles;
};

} // namespace Orvane::FwdFX
