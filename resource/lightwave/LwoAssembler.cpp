#include "resource/lightwave/LwoAssembler.h"

#include "resource/lightwave/LwoFile.h"

#include "Core/System/FileStream.h"

#include <algorithm>
#include <cfloat>

namespace Orvane::OrvaneResource {

void LwoAssembler::Assemble()
{
    m_file.BeginChunk(LwoId("FORM"));
    m_file.WriteID4(LwoId("LWO2"));
    if (m_tags.GetCount() > 0) {
        m_file.BeginChunk(LwoId("TAGS"));
        for (uint32_t i = 0; i < m_tags.GetCount(); ++i)
            m_file.WriteS0(m_tags.At(i)->c_str());
        m_file.EndChunk();
    }
    for (int section : {1, 2, 0})
        m_file.WriteBytes(m_sections[section].GetData(), m_sections[section].GetSize());
    m_file.EndChunk();
}

bool LwoAssembler::WriteToFile(const std::string& path)
{
    Core::FileStream stream;
    if (!stream.Create(path, true))
        return false;
    const uint64_t written = stream.Write(m_file.GetData(), m_file.GetSize());
    stream.Close();
    // A full disk or a failing device leaves a cut file: report it.
    return written == m_file.GetSize();
}

bool LwoAssembler::AddParticleLayer(const float* positions, const uint16_t* colours, uint32_t count,
                                   uint16_t layerNumber)
{
    LwoChunkBuffer& layer = m_sections[2];
    layer.BeginChunk(LwoId("LAYR"));
    layer.WriteU2(layerNumber);
    layer.WriteU2(0);
    for (int i = 0; i < 3; ++i)
        layer.WriteF4(0.0f);
    layer.WriteS0("");
    layer.WriteU2(0xFFFF);
    layer.EndChunk();

    auto live = [positions](uint32_t i) { return positions[static_cast<size_t>(i) * 4 + 3] > 0.0f; };

    float lower[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float upper[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    layer.BeginChunk(LwoId("PNTS"));
    for (uint32_t i = 0; i < count; ++i) {
        if (!live(i))
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            const float value = positions[static_cast<size_t>(i) * 4 + axis];
            layer.WriteF4(value);
            lower[axis] = std::min(lower[axis], value);
            upper[axis] = std::max(upper[axis], value);
        }
    }
    layer.EndChunk();

    layer.BeginChunk(LwoId("BBOX"));
    for (float value : lower)
        layer.WriteF4(value);
    for (float value : upper)
        layer.WriteF4(value);
    layer.EndChunk();

    // Point numbers count the live particles only.
    layer.BeginChunk(LwoId("POLS"));
    layer.WriteID4(LwoId("FACE"));
    uint32_t point = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!live(i))
            continue;
        layer.WriteU2(1);
        layer.WriteVX(point++);
    }
    layer.EndChunk();

    layer.BeginChunk(LwoId("VMAP"));
    layer.WriteID4(LwoId("RGB "));
    layer.WriteU2(3);
    layer.WriteS0("ParticleColours");
    point = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!live(i))
            continue;
        layer.WriteVX(point++);
        for (int c = 0; c < 3; ++c)
            layer.WriteF4(std::min(static_cast<float>(colours[static_cast<size_t>(i) * 4 + c]) / 255.0f, 1.0f));
    }
    layer.EndChunk();
    return true;
}

} // namespace Orvane::OrvaneResource
