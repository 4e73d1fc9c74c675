// Light profiles (IES files), every angle and candela value taken as the profile
// builder takes them once the reader is done.
#include "fuzz/FuzzTarget.h"

#include "resource/IESLightFile.h"

namespace IesFuzz {

// What the reads add up to, kept so that they are not optimised away.
volatile double g_sink = 0.0;

class Profile : public Orvane::OrvaneResource::IESLightFile {
public:
    bool OnLoaded() override
    {
        double sum = 0.0;
        for (const std::vector<double>& row : m_candelaValues)
            for (double value : row)
                sum += value;
        for (double angle : m_verticalAngles)
            sum += angle;
        for (double angle : m_horizontalAngles)
            sum += angle;
        g_sink = g_sink + sum;
        return true;
    }
};

} // namespace IesFuzz

ORVANE_FUZZ_TARGET(ies)
{
    const Orvane::Fuzz::MemoryFileScope file(data, size);
    // Shared, as the resource holds it: the last reference deletes it.
    IesFuzz::Profile* profile = new IesFuzz::Profile;
    const bool loaded = profile->Load("\\media\\fuzz.ies");
    profile->Release();
    return loaded;
}
