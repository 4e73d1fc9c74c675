#pragma once
// The importer of node-generated data ("Node Generated Resource"): reads back the data
// file named by its "Filename" property, with the node's text in "String Data".

#include "FXBase/Resource/ResourceImporter.h"

namespace Orvane::FXBase {

class NodeGeneratedResourceImporter : public ResourceImporter {
public:
    static constexpr const char* kClassId = "3D650562-CBEF-4774-91F0-9CC1F6CA126D";

    // "Filename" and "String Data", both empty, in the unnamed group.
    NodeGeneratedResourceImporter();

    // False at once: there is nothing to choose.
    bool ShowImportDialog(void* ownerWindow, Resource* replacing, void* dialogService) override;
    // A NodeGeneratedResource read from the data file; false (nothing handed back) when a
    // property is missing, the file name is empty or the file cannot be read.
    bool CreateResource(Resource** resource) override;
    void GetFiles(std::vector<std::string>& files) override;

protected:
    ~NodeGeneratedResourceImporter() override;
};

} // namespace Orvane::FXBase
