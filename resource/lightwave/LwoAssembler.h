#pragma once
// Assembles a LightWave object file in memory and writes it in one piece. An export
// fills the three section buffers and the tag list; Assemble puts them into one "FORM"
// of type "LWO2": the TAGS chunk, then the second, third and first sections.

#include "resource/lightwave/LwoChunkBuffer.h"

#include "Core/System/DynamicArray.h"

#include <string>

namespace Orvane::OrvaneResource {

class LwoAssembler {
public:
    LwoAssembler() = default;
    LwoAssembler(const LwoAssembler&) = delete;
    LwoAssembler& operator=(const LwoAssembler&) = delete;

    // Section 0, 1 or 2.
    LwoChunkBuffer& GetSection(int index) { return m_sections[index]; }
    // The strings of the TAGS chunk, in tag-index order.
    Core::DynamicArray<std::string>& GetTags() { return m_tags; }

    // The whole file into the file buffer.
    void Assemble();
    // Writes the file buffer; false when the file can't be created or fewer bytes than
    // the buffer holds were written.
    bool WriteToFile(const std::string& path);

    const LwoChunkBuffer& GetFileBuffer() const { return m_file; }

    // Writes the live particles (position w above 0) into the third section as one layer
    // of points: LAYR, PNTS, BBOX, one-point FACE polygons and an "RGB " vertex map
    // "ParticleColours" (each 16-bit colour component / 255, held to 0 ... 1). positions
    // hold four floats per particle, colours four 16-bit values. Always true.
    bool AddParticleLayer(const float* positions, const uint16_t* colours, uint32_t count, uint16_t layerNumber);

private:
    LwoChunkBuffer m_sections[3];
    Core::DynamicArray<std::string> m_tags;
    LwoChunkBuffer m_file;
};

} // namespace Orvane::OrvaneResource
