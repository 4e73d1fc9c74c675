#pragma once
// A pressure-floor recording (".fr") as a project resource: the frames of cell values,
// played by the process-wide pressure-floor processor at 60 frames a second. The resource
// owns the arrays the processor reads and takes them back from it before freeing them.
//
// File (little-endian): 8 bytes not read; width and height (cells per row, rows; signed
// 32-bit); frame count (unsigned 32-bit); per frame a 64-bit float time stamp (not used)
// and width x height 32-bit floats.

#include "FXBase/Resource/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FwdFX {

class FwdPressureFloorDataResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "8CB077AA-26E6-4B78-8308-00560A31AE51";
    static constexpr uint32_t kHeaderSize = 20;

    explicit FwdPressureFloorDataResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Pressure Floor Data"; }

    // Stores the path and reads the recording; each frame's time becomes its index / 60.
    // When the processor exists it is handed the recording. A file that does not open, a
    // width or height not above 0, or frames that do not fit the file leave the resource
    // empty and hand nothing over. Always true.
    bool Load(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    const std::vector<float>& GetCells() const { return m_cells; }
    const std::vector<double>& GetFrameTimes() const { return m_times; }

protected:
    ~FwdPressureFloorDataResource() override;

private:
    // Takes the recording back from the processor when it plays this resource's arrays,
    // then frees them.
    void Free();

    std::string m_path;
    std::vector<float> m_cells;
    std::vector<double> m_times;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_frameCount = 0;
};

} // namespace Orvane::FwdFX
