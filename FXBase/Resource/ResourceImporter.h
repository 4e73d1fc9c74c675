#pragma once
// The base of every resource importer: the object that makes one type of resource from
// files or data. An importer is created by class id through the factories, which give it
// the class information of its catalogue row; its settings are ordinary properties of
// its property manager (the file name is the string property "Filename" of the unnamed
// group), saved with the resource and loaded back into a fresh importer of the same class,
// which then makes the resource again.

#include "Core/System/RefCounter.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Property/PropertyManager.h"

#include <string>
#include <vector>

namespace Orvane::FXBase {

class LoadContext;
class Resource;

class ResourceImporter : public Core::RefCounter, public PropertyManager {
public:
    // Empty class information, error text "Unknown error.".
    ResourceImporter();

    // Asks the user for the file to import and stores it in the importer's properties;
    // true when one was chosen. The owner window and the dialog service may be null; the
    // resource is the one being replaced, or null. False in the base.
    virtual bool ShowImportDialog(void* ownerWindow, Resource* replacing, void* dialogService);
    // True: no options in the base.
    virtual bool ShowOptionsDialog(void* dialogService);
    // Makes the resource from the importer's properties and hands it back with one
    // reference for the caller; false (nothing handed back) on failure. None in the base.
    virtual bool CreateResource(Resource** resource);
    // Appends the path of every file the importer reads; none in the base.
    virtual void GetFiles(std::vector<std::string>& files);
    // GetFiles in the base (mesh importers add the files their meshes refer to, resolved
    // against the document's folder when asked).
    virtual void GetFileList(std::vector<std::string>& files, bool inDocumentFolder);
    // GetFiles in the base.
    virtual void GetDocumentFileList(std::vector<std::string>& files);
    // Whether the importer reads files of that extension (with its dot, any letter case);
    // false in the base.
    virtual bool AcceptsExtension(const std::string& extension);
    // A copy of the class id of the class information.
    virtual std::string GetClassId() const { return m_classInfo.m_classId; }
    // The drive and directory of the first file GetFiles lists; empty when none.
    virtual std::string GetFolder();
    // Whether the importer has load errors to report through GetLoadErrors; false in the
    // base.
    virtual bool ReportsLoadErrors() const { return false; }
    // Messages about a failed import; none in the base.
    virtual void GetLoadErrors(std::vector<std::string>& errors);
    virtual void GetLoadMessages(std::vector<std::string>& messages);
    // Whether the project loader keeps the groups and properties a file names for this
    // importer although it does not declare them (placeholders for importers not
    // available, so that nothing a file stores is lost).
    virtual bool KeepsUnknownProperties() const { return false; }

    void SetClassInfo(const ImporterClassInfo& info) { m_classInfo = info; }
    const ImporterClassInfo& GetClassInfo() const { return m_classInfo; }
    void SetErrorText(const std::string& text) { m_errorText = text; }
    const std::string& GetErrorText() const { return m_errorText; }

    // GetFolder when that folder exists, else empty.
    std::string GetBrowseFolder();
    // The folder a file dialog opens in: the replaced resource's importer's browse folder,
    // else the folder last used for this importer class in the current document; empty
    // leaves the dialog's choice.
    std::string GetImportDialogFolder(Resource* replacing) const;
    // The last resource CreateResource made, a plain pointer (the resource holds the
    // reference, on the importer): null until one was made, and again once it is destroyed.
    Resource* GetLastResource() const { return m_lastResource; }
    void SetLastResource(Resource* resource) { m_lastResource = resource; }

    // The file lists importers share. Single-file form: the "Filename" value (unnamed
    // group) when it is not empty.
    void ListFileName(std::vector<std::string>& files) const;
    // Offline-aware form: nothing when the number property "Resource Offline" is above 0,
    // else the single-file form.
    void ListFileNameUnlessOffline(std::vector<std::string>& files) const;
    // Resource-path form: the path the last made resource holds, when not empty or when
    // the importer lists it even empty.
    static void ListResourcePath(std::vector<std::string>& files, const std::string& path, bool evenWhenEmpty);

    // Reads the property elements ("PropertyManager" or "PMAN") among the children of the
    // context's current element into the importer's properties. False (reported) without
    // a context or element, or when a property element fails.
    bool LoadProperties(LoadContext* context);

protected:
    ~ResourceImporter() override;

private:
    ImporterClassInfo m_classInfo;
    std::string m_errorText = "Unknown error.";
    Resource* m_lastResource = nullptr;
};

} // namespace Orvane::FXBase
