#pragma once
// The Art-Net recording importer ("Artnet Recording"): makes an ArtnetRecordingResource
// from the ".artnet" file named by its "Filename" property. It never fails: a file that
// cannot be read gives a resource without recording and a warning naming the file.

#include "FXBase/Resource/ResourceImporter.h"

namespace Orvane::FXBase {

class ArtnetRecordingResource;

class LoadArtnetRecording : public ResourceImporter {
public:
    static constexpr const char* kClassId = "A3F73168-E065-4D06-8B50-8EE490ABF786";

    // "Filename" (empty) in the unnamed group.
    LoadArtnetRecording();

    bool ShowImportDialog(void* ownerWindow, Resource* replacing, void* dialogService) override;
    bool CreateResource(Resource** resource) override;
    void GetFiles(std::vector<std::string>& files) override;
    // ".artnet", any letter case.
    bool AcceptsExtension(const std::string& extension) override;


protected:
    ~LoadArtnetRecording() override;

};

} // namespace Orvane::FXBase
