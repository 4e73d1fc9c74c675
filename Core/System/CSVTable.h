#pragma once
// A delimited text file loaded once and split into cells without copying: each cell is
// a span into the loaded bytes, each row the index of its first cell. Empty cells are
// not stored; quotes protect separators and line ends and stay in the cell text.

#include "Core/System/DynamicArray.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {

class CSVTable {
public:
    CSVTable() = default;
    ~CSVTable();
    CSVTable(const CSVTable&) = delete;
    CSVTable& operator=(const CSVTable&) = delete;

    // False only when the file cannot be opened.
    bool Load(const char* path, char separator, bool ignoreFirstRow);

    uint32_t GetNumRows() const { return m_rowStarts.GetCount(); }
    uint32_t GetNumCells() const { return m_cells.GetCount(); }
    uint32_t GetRowStart(uint32_t row) const { return row < GetNumRows() ? *m_rowStarts.At(row) : 0; }
    uint32_t GetNumColumns(uint32_t row) const;
    float GetCellFloat(uint32_t cell);
    // The column is not checked against the row's length: past its end the next row's
    // cells are read, which table readers rely on.
    float GetFloat(uint32_t column, uint32_t row);
    const std::string& GetCellString(uint32_t cell);
    const std::string& GetString(uint32_t column, uint32_t row);

private:
    struct Span {
        const char* start;
        uint64_t length;
    };
    void Reset();
    bool FlatIndex(uint32_t column, uint32_t row, uint32_t& cell) const;

    char* m_data = nullptr;
    uint32_t m_size = 0;
    int32_t m_separator = ',';
    DynamicArray<Span> m_cells;
    DynamicArray<uint32_t> m_rowStarts;
    std::string m_scratch;
};

} // namespace Orvane::Core
