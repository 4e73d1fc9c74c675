#include "FXBase/Application/Settings.h"

#include "Core/System/StringUtils.h"

#include <algorithm>

namespace Orvane::FXBase {

Settings::Settings()
{
    SetDefaults();
}

void Settings::SetDefaults()
{
    Values fresh;
    // Values a reset leaves as they are.
    fresh.m_artnet.m_transportChannel = m_values.m_artnet.m_transportChannel;
    fresh.m_artnet.m_layerSelectionChannel = m_values.m_artnet.m_layerSelectionChannel;
    fresh.m_vr.m_useEyeLevel = m_values.m_vr.m_useEyeLevel;
    fresh.m_videoIn.m_captureMethod = m_values.m_videoIn.m_captureMethod;
    m_values = std::move(fresh);
}

void Settings::AddAuthor(const std::string& name)
{
    std::vector<std::string>& authors = m_values.m_authors;
    if (std::none_of(authors.begin(), authors.end(),
                     [&name](const std::string& author) { return Core::StrICmp(author, name) == 0; }))
        authors.push_back(name);
}

void Settings::AddShaderCombinations(const std::string& entries)
{
    std::string& stored = m_values.m_ShaderCombinations;
    if (stored.empty()) {
        stored = entries;
        return;
    }
    size_t position = 0;
    while (position <= entries.size()) {
        size_t end = entries.find(' ', position);
        if (end == std::string::npos)
            end = entries.size();
        const std::string piece = entries.substr(position, end - position);
        if (piece.find('_') != std::string::npos && Core::StrNICmp(piece, "version", 7) != 0)
            stored += " " + piece;
        position = end + 1;
    }
}

} // namespace Orvane::FXBase
