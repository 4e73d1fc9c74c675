#include "FXBase/Effect/GroupConnector.h"

#include "Core/System/Stream.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/AttributeText.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

bool HasLink(const std::vector<ChildLink>& list, const std::string& guid, const std::string& childId)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const ChildLink& link) { return LinkMatches(link, guid, childId); });
}

bool HasInputLink(const std::vector<InputLink>& list, const std::string& inputName, const std::string& guid,
                  const std::string& childId)
{
    return std::any_of(list.begin(), list.end(), [&](const InputLink& link) {
        return LinkMatches(link, guid, childId) && link.m_inputName == inputName;
    });
}

bool IsConnectorElement(const char* name, const char* element)
{
    return name && Core::StrICmp(name, element) == 0;
}

} // namespace

// ---- GroupConnector ------------------------------------------------------------------------------

bool GroupConnector::HasLinkMode0(const std::string& guid, const std::string& childId) const
{
    return HasLink(m_mode0, guid, childId);
}
bool GroupConnector::HasLinkMode1(const std::string& guid, const std::string& childId) const
{
    return HasLink(m_mode1, guid, childId);
}
bool GroupConnector::HasLinkMode2(const std::string& guid, const std::string& childId) const
{
    return HasLink(m_mode2, guid, childId);
}
bool GroupConnector::HasLinkMode3(const std::string& guid, const std::string& childId) const
{
    return HasLink(m_mode3, guid, childId);
}
bool GroupConnector::HasInputLinkMode4(const std::string& inputName, const std::string& guid,
                                       const std::string& childId) const
{
    return HasInputLink(m_mode4, inputName, guid, childId);
}
bool GroupConnector::HasInputLinkMode5(const std::string& inputName, const std::string& guid,
                                       const std::string& childId) const
{
    return HasInputLink(m_mode5, inputName, guid, childId);
}

std::vector<ChildLink>* GroupConnector::GetLinks(int32_t mode)
{
    return const_cast<std::vector<ChildLink>*>(static_cast<const GroupConnector*>(this)->GetLinks(mode));
}

const std::vector<ChildLink>* GroupConnector::GetLinks(int32_t mode) const
{
    switch (mode) {
    case 0:
        return &m_mode0;
    case 1:
        return &m_mode1;
    case 2:
        return &m_mode2;
    case 3:
        return &m_mode3;
    default:
        return nullptr;
    }
}

std::vector<InputLink>* GroupConnector::GetInputLinks(int32_t mode)
{
    return const_cast<std::vector<InputLink>*>(static_cast<const GroupConnector*>(this)->GetInputLinks(mode));
}

const std::vector<InputLink>* GroupConnector::GetInputLinks(int32_t mode) const
{
    if (mode == 4)
        return &m_mode4;
    if (mode == 5)
        return &m_mode5;
    return nullptr;
}

// ---- InstanceConnector -----------------------------------------------------------------------------

std::vector<ChildLink>* InstanceConnector::GetLinks(int32_t mode)
{
    return const_cast<std::vector<ChildLink>*>(static_cast<const InstanceConnector*>(this)->GetLinks(mode));
}

const std::vector<ChildLink>* InstanceConnector::GetLinks(int32_t mode) const
{
    if (mode == 2)
        return &m_mode2;
    if (mode == 3)
        return &m_mode3;
    return nullptr;
}

// ---- project file ------------------------------------------------------------------------------------
// Link texts go through WriteAttributeText so that a double quote inside a GUID, uid or
// input name cannot end the attribute early; the readers undo the escaping.

void WriteGCLink(Core::Stream& stream, int32_t mode, const ChildLink& link)
{
    stream.Printf("\t\t\t\t<GCLink mode=\"%d\" id=\"", mode);
    WriteAttributeText(stream, link.m_guid);
    if (!link.m_subNodeId.empty()) {
        stream.Printf("\" childId=\"");
        WriteAttributeText(stream, link.m_subNodeId);
    }
    stream.Printf("\"/>\n");
}

void WriteGCLink(Core::Stream& stream, int32_t mode, const InputLink& link)
{
    stream.Printf("\t\t\t\t<GCLink mode=\"%d\" id=\"", mode);
    WriteAttributeText(stream, link.m_guid);
    if (!link.m_childId.empty()) {
        stream.Printf("\" childId=\"");
        WriteAttributeText(stream, link.m_childId);
    }
    stream.Printf("\" inputName=\"");
    WriteAttributeText(stream, link.m_inputName);
    stream.Printf("\"/>\n");
}

void WriteIntPLink(Core::Stream& stream, const IntPLink& link)
{
    stream.Printf("\t\t\t<IntPLink nodeId=\"");
    WriteAttributeText(stream, link.m_guid);
    stream.Printf("\" subNodeId=\"");
    WriteAttributeText(stream, link.m_subNodeId);
    stream.Printf("\"/>\n");
}

GCLinkAttributes GCLinkAttributes::Parse(int argc, const char* const* argv)
{
    GCLinkAttributes out;
    if (argc < 0 || !argv)
        return out;
    for (int i = 0; i + 1 < argc; i += 2) {
        const char* value = argv[i + 1] ? argv[i + 1] : "";
        if (IsConnectorElement(argv[i], "mode")) {
            out.m_hasMode = true;
            out.m_mode = ParseIntAttribute(value);
        } else if (IsConnectorElement(argv[i], "id")) {
            out.m_hasId = true;
            out.m_id = UnescapeQuotes(value);
        } else if (IsConnectorElement(argv[i], "childId")) {
            out.m_childId = UnescapeQuotes(value);
        } else if (IsConnectorElement(argv[i], "inputName")) {
            out.m_hasInputName = true;
            out.m_inputName = UnescapeQuotes(value);
        }
    }
    return out;
}

bool IsIntPLinkElement(const char* name) { return IsConnectorElement(name, "IntPLink"); }
bool IsGroupConnectorElement(const char* name) { return IsConnectorElement(name, "GroupConnector"); }
bool IsGCLinkElement(const char* name) { return IsConnectorElement(name, "GCLink"); }

} // namespace Orvane::FXBase
