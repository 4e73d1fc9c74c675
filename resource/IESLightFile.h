#pragma once
// The photometric data of an IES (IESNA LM-63) light profile. The renderer's subclass
// turns the intensity curve of the first horizontal plane into a profile texture in
// OnLoaded.

#include "Core/System/RefCounter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

class NumberScanner;

class IESLightFile : public Core::RefCounter {
public:
    IESLightFile() = default;
    ~IESLightFile() override = default;
    IESLightFile(const IESLightFile&) = delete;
    IESLightFile& operator=(const IESLightFile&) = delete;

    // False when the file does not open or its first line is no IES label; true
    // otherwise, also when the file carries no photometric data this program uses (tilt
    // data other than TILT=NONE), in which case nothing is read and OnLoaded not called.
    bool Load(const std::string& path);
    // Called after the photometric data were read; the base does nothing.
    virtual bool OnLoaded();

    // Appends up to count numbers; stops at the first text that is no number. Answers
    // the count appended.
    static uint32_t ReadNumbers(NumberScanner& scanner, uint32_t count, std::vector<double>& list);

    // The photometric fields in file order (LM-63 names).
    uint32_t m_numberOfLamps = 0;
    double m_lumensPerLamp = 0.0;
    double m_candelaMultiplier = 0.0;
    uint32_t m_numberOfVerticalAngles = 0;
    uint32_t m_numberOfHorizontalAngles = 0;
    uint32_t m_photometricType = 0;
    uint32_t m_unitsType = 0;
    double m_width = 0.0;
    double m_length = 0.0;
    double m_height = 0.0;
    double m_ballastFactor = 0.0;
    double m_ballastLampPhotometricFactor = 0.0;
    double m_inputWatts = 0.0;
    std::vector<double> m_verticalAngles;   // degrees
    std::vector<double> m_horizontalAngles; // degrees
    // One row per horizontal angle read, each up to one value per vertical angle.
    std::vector<std::vector<double>> m_candelaValues;

private:
    void ReadPhotometricData(NumberScanner& scanner);
};

} // namespace Orvane::OrvaneResource
