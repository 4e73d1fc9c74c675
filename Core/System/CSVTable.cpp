#include "Core/System/CSVTable.h"

#include "Core/System/FileStream.h"

#include <cstdlib>

namespace Orvane::Core {

CSVTable::~CSVTable()
{
    Reset();
}

void CSVTable::Reset()
{
    delete[] m_data;
    m_data = nullptr;
    m_size = 0;
    m_cells.Clear();
    m_rowStarts.Clear();
}

bool CSVTable::Load(const char* path, char separator, bool ignoreFirstRow)
{
    Reset();
    FileStream stream;
    if (!stream.Open(path))
        return false;
    const uint64_t size = stream.GetSize();
    if (size > UINT32_MAX) {
        stream.Close();
        return false;
    }
    m_data = new char[size ? size : 1];
    m_size = static_cast<uint32_t>(stream.Read(m_data, size));
    stream.Close();
    m_separator = static_cast<unsigned char>(separator);

    const char* p = m_data;
    const char* end = m_data + m_size;
    if (m_size >= 4 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF)
        p += 3;

    m_rowStarts.PushBack(0);
    Span cell{p, 0};
    bool quoted = false;
    bool lineEndSeen = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c == '"') {
            quoted = !quoted;
            ++cell.length;
            continue;
        }
        if (quoted || (c != separator && c != '\n' && c != '\r')) {
            ++cell.length;
            continue;
        }
        if (cell.length > 0 && (!ignoreFirstRow || lineEndSeen))
            m_cells.PushBack(cell);
        cell = Span{p + 1, 0};
        if (c == '\n' || c == '\r') {
            lineEndSeen = true;
            if (m_cells.GetCount() > *m_rowStarts.At(m_rowStarts.GetCount() - 1))
                m_rowStarts.PushBack(m_cells.GetCount());
        }
    }
    if (cell.length > 0 && (!ignoreFirstRow || lineEndSeen))
        m_cells.PushBack(cell);
    // A trailing line end leaves a row start with no cell behind it.
    if (*m_rowStarts.At(m_rowStarts.GetCount() - 1) >= m_cells.GetCount())
        m_rowStarts.Reserve(m_rowStarts.GetCount() - 1);
    return true;
}

uint32_t CSVTable::GetNumColumns(uint32_t row) const
{
    if (row >= GetNumRows())
        return 0;
    const uint32_t next = row + 1 < GetNumRows() ? *m_rowStarts.At(row + 1) : GetNumCells();
    return next - *m_rowStarts.At(row);
}

bool CSVTable::FlatIndex(uint32_t column, uint32_t row, uint32_t& cell) const
{
    if (row >= GetNumRows())
        return false;
    cell = *m_rowStarts.At(row) + column;
    return cell < GetNumCells();
}

const std::string& CSVTable::GetCellString(uint32_t cell)
{
    m_scratch.clear();
    if (cell < GetNumCells()) {
        const Span& span = *m_cells.At(cell);
        m_scratch.assign(span.start, static_cast<size_t>(span.length));
    }
    return m_scratch;
}

float CSVTable::GetCellFloat(uint32_t cell)
{
    if (cell >= GetNumCells())
        return 0.0f;
    return static_cast<float>(std::atof(GetCellString(cell).c_str()));
}

float CSVTable::GetFloat(uint32_t column, uint32_t row)
{
    uint32_t cell = 0;
    return FlatIndex(column, row, cell) ? GetCellFloat(cell) : 0.0f;
}

const std::string& CSVTable::GetString(uint32_t column, uint32_t row)
{
    uint32_t cell = 0;
    if (!FlatIndex(column, row, cell)) {
        m_scratch.clear();
        return m_scratch;
    }
    return GetCellString(cell);
}

} // namespace Orvane::Core
