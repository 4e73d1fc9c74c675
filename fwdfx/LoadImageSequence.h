#pragma once
// The image-sequence importer ("Image Sequence"): numbered image files become a
// VideoResource playing at the importer's frame rate (30 unless the options dialog changed
// it). It never fails: a sequence that does not open leaves an unloaded resource in the
// project, with a warning.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadImageSequence : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "7EF0DB53-B4AF-4D41-B9D9-C7B0097D00322";

    // "Filename" (empty), "Resource Offline" and "Alpha" (1) in the unnamed group.
    LoadImageSequence();

    // The open-file dialog; for a picture sequence the options dialog (an
    // FXBase::ImportDialogService, may be null) may change the frame rate.
    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // Unless offline: every frame file of the last resource's sequence when "Filename" ends
    // in ".png", ".jpg", ".tga", ".exr" or ".jpeg" (letter case as written), else "Filename".
    void GetFiles(std::vector<std::string>& files) override;
    // The folder of "Filename", known for an offline file too.
    std::string GetFolder() override;

    float GetFrameRate() const { return m_frameRate; }
    void SetFrameRate(float frameRate) { m_frameRate = frameRate; }

protected:
    ~LoadImageSequence() override = default;

private:
    float m_frameRate = 30.0f;
};

} // namespace Orvane::FwdFX
