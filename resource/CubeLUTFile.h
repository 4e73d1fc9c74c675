#pragma once
// A colour lookup table read from a ".cube" (1D or 3D) or ".3dl" (3D) text file into one
// array of RGBA float entries. Entries keep file order: in a 3D table entry
// x + size * (y + size * z) belongs to grid point (x, y, z). The renderer's subclass
// turns the table into a texture in OnLoaded.

#include "Core/System/RefCounter.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::OrvaneResource {

class CubeLUTFile : public Core::RefCounter {
public:
    struct Entry {
        float r, g, b, a;
    };

    // Largest size along one axis.
    static constexpr uint32_t kMaxSize = 16777216;
    // Largest 3D size whose cube still fits a 32-bit entry count.
    static constexpr uint32_t kMax3DSize = 1625;

    CubeLUTFile() = default;
    ~CubeLUTFile() override;
    CubeLUTFile(const CubeLUTFile&) = delete;
    CubeLUTFile& operator=(const CubeLUTFile&) = delete;

    // Reads the file as ".3dl" when its extension says so (any case), otherwise as
    // ".cube". False when it does not open, when a ".cube" size is 0, or when the table
    // can't be held (a 3D table with more entries than the file has bytes included); a
    // missing or surplus data line is only a warning.
    bool Load(const std::string& path);
    // Called when a reader has finished; the base does nothing.
    virtual bool OnLoaded();

    const std::string& GetTitle() const { return m_title; }
    // 0 until a size was read, then 1 or 3.
    uint32_t GetDimension() const { return m_dimension; }
    uint32_t GetSize() const { return m_size; }
    uint32_t GetEntryCount() const { return m_entryCount; }
    const Entry* GetEntries() const { return m_entries; }

private:
    bool ReadCube(Core::Stream& stream);
    bool Read3DL(Core::Stream& stream);
    // Sets the size and allocates the zeroed entries; false (logged) when the table is
    // too large to count or to hold, or a 3D table has more entries than the file bytes.
    bool SetSize(uint32_t dimension, uint32_t size, uint64_t fileSize);

    std::string m_title;
    uint32_t m_dimension = 0;
    uint32_t m_size = 0;
    uint32_t m_entryCount = 0;
    Entry* m_entries = nullptr;
};

} // namespace Orvane::OrvaneResource
