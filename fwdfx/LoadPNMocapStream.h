#pragma once
// The Perception Neuron recording importer ("Perception Neuron Mocap Stream"): makes an FwdPNMocapStreamResource
// from the file named by "Filename". A file that does not load
// leaves an unloaded resource in the project, with a warning naming the file.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadPNMocapStream : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "2E958F66-DC35-4296-8216-41B4F50C7352";

    // "Filename" (empty) in the unnamed group.
    LoadPNMocapStream();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // The path of the last resource made when not empty.
    void GetFiles(std::vector<std::string>& files) override;
    // ".pnmocap", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadPNMocapStream() override = default;
};

} // namespace Orvane::FwdFX
