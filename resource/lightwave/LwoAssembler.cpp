#include "resource/lightwave/LwoAssembler.h"

#include "resource/lightwave/LwoFile.h"

#include "Core/System/FileStream.h"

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

} // namespace Orvane::OrvaneResource
