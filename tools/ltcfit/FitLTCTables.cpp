// Fits the area-light tables and writes them as DDS files:
//   fit_ltc_tables <output folder>
// gives LTCTransformTable.dds and LTCMagnitudeTable.dds. The player embeds the committed
// files (fwd/data); run this only to remake them.
#include "LTCFit.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fit_ltc_tables <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<Orvane::LTCFit::Cell> table = Orvane::LTCFit::FitTable();
    const bool ok = WriteFile(folder + "/LTCTransformTable.dds", Orvane::LTCFit::TransformTableDDS(table)) &&
                    WriteFile(folder + "/LTCMagnitudeTable.dds", Orvane::LTCFit::MagnitudeTableDDS(table));
    return ok ? 0 : 1;
}
