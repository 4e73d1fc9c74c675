// Table resources: CSV files, read with and without a header row and every cell taken.
#include "fuzz/FuzzTarget.h"

#include "Core/System/CSVTable.h"

namespace {
// What the reads add up to, kept so that they are not optimised away.
volatile float g_sink = 0;
} // namespace

ORVANE_FUZZ_TARGET(csv)
{
    const std::string path = Orvane::Fuzz::WriteScratchFile(data, size, ".csv");
    const char separator = size > 0 && data[0] == ';' ? ';' : ',';
    Orvane::Core::CSVTable table;
    if (!table.Load(path.c_str(), separator, size > 1 && (data[1] & 1)))
        return false;
    float sum = 0.0f;
    for (uint32_t cell = 0; cell < table.GetNumCells(); ++cell)
        sum += table.GetCellFloat(cell) + static_cast<float>(table.GetCellString(cell).size());
    for (uint32_t row = 0; row < table.GetNumRows(); ++row)
        sum += static_cast<float>(table.GetNumColumns(row)) + table.GetFloat(0, row);
    g_sink = g_sink + sum;
    return true;
}
