#pragma once
// The movie importer ("Video"): AVI, QuickTime/MP4, DXV, VXV16 and the other common movie
// extensions become VideoResource objects. It never fails: a file that does not open leaves
// an unloaded resource in the project, with a warning and the load error "Failed to load
// video.".

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadMovie : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "955F23B0-D04A-41fc-B3F3-4C4A1303FA02";

    // "Filename" (empty), "Resource Offline" and "Alpha" (1) in the unnamed group.
    LoadMovie();

    // The open-file dialog; an ".avi" choice asks whether to keep the alpha channel.
    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // "Filename" unless offline.
    void GetFiles(std::vector<std::string>& files) override;
    bool AcceptsExtension(const std::string& extension) override;
    // The folder of "Filename", known for an offline file too.
    std::string GetFolder() override;
    bool ReportsLoadErrors() const override { return true; }
    // "Failed to load video." when the last resource made did not load.
    void GetLoadErrors(std::vector<std::string>& errors) override;

    // The rate an image sequence opened by this importer plays at (30 by default).
    float GetFrameRate() const { return m_frameRate; }
    void SetFrameRate(float frameRate) { m_frameRate = frameRate; }

protected:
    ~LoadMovie() override = default;

private:
    float m_frameRate = 30.0f;
};

// The drive and directory of the importer's "Filename"; empty without the property.
std::string GetFileNameFolder(const FXBase::ResourceImporter& importer);

} // namespace Orvane::FwdFX
