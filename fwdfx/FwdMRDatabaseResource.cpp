#include "fwdfx/FwdMRDatabaseResource.h"

#include "Core/System/FileStream.h"
#include "Core/System/FileUtils.h"
#include "Core/System/StringUtils.h"

namespace Orvane::FwdFX {

FwdMRDatabaseResource::~FwdMRDatabaseResource() { delete m_record; }

std::string FwdMRDatabaseResource::GetName() const
{
    std::string name = Core::GetPathWithoutDrive(m_path);
    if (!m_record)
        name += " <Failed to load>";
    return name;
}

void FwdMRDatabaseResource::ApplyToNode(FXBase::Node* node)
{
    SetupNodeProperty(node, "Training Database", static_cast<int32_t>(GetId()));
}

bool FwdMRDatabaseResource::Load(const std::string& path, bool offline)
{
    delete m_record;
    m_record = nullptr;
    m_path = path;
    m_fileExists = Core::FileExists(path);
    if (offline) {
        if (m_fileExists) {
            m_record = new MRDatabaseRecord();
            m_record->m_path = path;
        }
        return m_record != nullptr;
    }
    Core::FileStream file;
    if (!file.Open(path))
        return false;
    const uint64_t size = file.GetSize();
    std::vector<uint8_t> data(static_cast<size_t>(size));
    const bool complete = size == 0 || file.Read(data.data(), size) == size;
    file.Close();
    if (!complete)
        return false;
    m_record = new MRDatabaseRecord();
    m_record->m_data = std::move(data);
    return true;
}

} // namespace Orvane::FwdFX
