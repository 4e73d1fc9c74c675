#include "FXBase/Resource/CSVResource.h"

#include "Core/System/CSVTable.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Node.h"

#include <cstdio>

namespace Orvane::FXBase {

CSVResource::~CSVResource()
{
    delete m_table;
}

std::string CSVResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_fileName);
}

std::string CSVResource::GetInfo() const
{
    if (!m_table)
        return std::string();
    char text[64];
    std::snprintf(text, sizeof(text), "%d entries, using '", static_cast<int32_t>(m_table->GetNumCells()));
    // Appended as a character, so that a zero separator does not end the text.
    std::string info = text;
    info += m_separator;
    info += "' as the separator";
    if (GetLoadTime() > 0.0f) {
        std::snprintf(text, sizeof(text), ", loaded in %.2fs", static_cast<double>(GetLoadTime()));
        info += text;
    }
    return info;
}

void CSVResource::ApplyToNode(Node* node)
{
    // No node type presents a table by itself: table nodes pick it in their own property.
    (void)node;
}

bool CSVResource::Load(const std::string& path, char separator, bool ignoreFirstRow)
{
    delete m_table;
    m_table = new Core::CSVTable();
    m_separator = separator;
    if (!m_table->Load(path.c_str(), separator, ignoreFirstRow)) {
        delete m_table;
        m_table = nullptr;
        return false;
    }
    m_fileName = path;
    return true;
}

} // namespace Orvane::FXBase
