#include "resource/IESLightFile.h"

#include "resource/TextNumbers.h"
#include "resource/WholeFile.h"

#include "Core/System/MemStream.h"

namespace Orvane::OrvaneResource {

bool IESLightFile::OnLoaded()
{
    return true;
}

uint32_t IESLightFile::ReadNumbers(NumberScanner& scanner, uint32_t count, std::vector<double>& list)
{
    // The list grows as numbers arrive: a stated count is never trusted for a size.
    uint32_t appended = 0;
    double value = 0.0;
    while (appended < count && scanner.ReadDouble(value)) {
        list.push_back(value);
        ++appended;
    }
    return appended;
}

bool IESLightFile::Load(const std::string& path)
{
    Core::MemStream stream;
    if (!ReadWholeFile(path, stream))
        return false;

    // The label line: any of the letters of "IESNA" passes it.
    std::string line;
    stream.ReadLine(line);
    if (line.empty() || line.find_first_of("IESNA") == std::string::npos)
        return false;

    // Header keyword lines up to the tilt line.
    for (;;) {
        if (stream.IsEOF())
            return true;
        stream.ReadLine(line);
        if (line.size() >= 5 && line.compare(0, 5, "TILT=") == 0)
            break;
    }
    if (line.find("TILT=NONE") == std::string::npos || stream.IsEOF())
        return true;

    // The rest is numbers; commas are dropped, so only white space separates them.
    const auto* data = stream.GetData();
    std::string numbers;
    numbers.reserve(static_cast<size_t>(stream.GetSize() - stream.Tell()));
    for (uint64_t i = stream.Tell(); i < stream.GetSize(); ++i) {
        if (data[i] != ',')
            numbers.push_back(static_cast<char>(data[i]));
    }
    NumberScanner scanner(numbers);
    ReadPhotometricData(scanner);
    OnLoaded();
    return true;
}

void IESLightFile::ReadPhotometricData(NumberScanner& scanner)
{
    scanner.ReadUnsigned(m_numberOfLamps);
    scanner.ReadDouble(m_lumensPerLamp);
    scanner.ReadDouble(m_candelaMultiplier);
    scanner.ReadUnsigned(m_numberOfVerticalAngles);
    scanner.ReadUnsigned(m_numberOfHorizontalAngles);
    scanner.ReadUnsigned(m_photometricType);
    scanner.ReadUnsigned(m_unitsType);
    scanner.ReadDouble(m_width);
    scanner.ReadDouble(m_length);
    scanner.ReadDouble(m_height);
    scanner.ReadDouble(m_ballastFactor);
    scanner.ReadDouble(m_ballastLampPhotometricFactor);
    scanner.ReadDouble(m_inputWatts);

    m_verticalAngles.clear();
    m_horizontalAngles.clear();
    m_candelaValues.clear();
    ReadNumbers(scanner, m_numberOfVerticalAngles, m_verticalAngles);
    ReadNumbers(scanner, m_numberOfHorizontalAngles, m_horizontalAngles);
    // One row per horizontal angle while numbers remain; reading stops at the end of the
    // data, whatever the stated counts say.
    if (m_numberOfVerticalAngles == 0)
        return;
    for (uint32_t h = 0; h < m_numberOfHorizontalAngles && !scanner.AtEnd(); ++h) {
        std::vector<double> row;
        if (ReadNumbers(scanner, m_numberOfVerticalAngles, row) == 0)
            break;
        m_candelaValues.push_back(std::move(row));
    }
}

} // namespace Orvane::OrvaneResource
