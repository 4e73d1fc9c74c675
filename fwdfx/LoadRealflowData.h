#pragma once
// The RealFlow importer ("Realflow Data"): makes an FwdRealflowResource from the sequence
// of the BIN file named by "Filename". "Spline Optimisation Enabled" chooses whether the
// particle tracks are reduced by the spline optimiser or keep every valid key; the choice
// made last is offered to the next import.

#include "FXBase/Resource/ResourceImporter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadRealflowData : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "3FE7268D-987D-4C6A-BA7F-78C14CBFF55B";

    // "Filename" (empty) and "Spline Optimisation Enabled" ("1") in the unnamed group.
    LoadRealflowData();

    // The file dialog, then the option: this build has no options dialog, so the last
    // choice is kept and written to "Spline Optimisation Enabled".
    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // The cache path of the last resource made, when it has one.
    void GetFiles(std::vector<std::string>& files) override;
    // Chosen through the dialog only.
    bool AcceptsExtension(const std::string& extension) override;

    // The choice every importer offers first (1 until one is made).
    static int32_t GetLastChoice();
    static void SetLastChoice(int32_t choice);

protected:
    ~LoadRealflowData() override = default;

private:
    int32_t m_optimise = 1;
};

} // namespace Orvane::FwdFX
