#pragma once
// The published result of one profiled frame: named timing records with their nesting
// (parent indices into the same list), filled by the GPU timer and copied out to whoever
// displays or sends it.

#include "Core/System/DynamicArray.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {

class ProfilerCapture {
public:
    struct Record {
        std::string name;
        void* userData = nullptr;  // the section owner's opaque value, passed through
        double gpuMs = 0.0;
        double cpuMs = 0.0;
        int32_t parentIndex = -1;  // enclosing section's record, -1 for none
    };

    DynamicArray<Record> m_records;
    uint32_t m_frameNumber = 0;
    uint32_t m_frameValue = 0;  // kept and copied with the frame number

    ProfilerCapture() = default;
    ProfilerCapture(const ProfilerCapture& other) { *this = other; }
    virtual ~ProfilerCapture();

    // Copies the frame number, the second value and every record.
    ProfilerCapture& operator=(const ProfilerCapture& other);

    // Record count 0; storage and frame number kept.
    void Clear() { m_records.Clear(); }

    // Appends a record without a parent; answers its index.
    int32_t AddRecord(const char* name, double gpuMs, double cpuMs, void* userData);
    // Appends a copy of a whole record; answers its index.
    int32_t AppendRecord(const Record& record);

    uint32_t GetRecordCount() const { return m_records.GetCount(); }
    const Record& GetRecord(uint32_t index) const { return *m_records.At(index); }
    Record& GetRecord(uint32_t index) { return *m_records.At(index); }

    // Sums the GPU and CPU times of the records of that owner whose parent (if any)
    // belongs to another owner, so that nested sections of one owner count once.
    // Answers how many records were summed.
    uint32_t GetTotalsForUserData(double& gpuMs, double& cpuMs, const void* userData) const;
};

} // namespace Orvane::Core
