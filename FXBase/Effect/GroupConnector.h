#pragma once
// The link records a group node keeps besides the links of every node:
//   - internal parent links (IntPLink): inner nodes, or child nodes of inner nodes, that
//     hang below the group's transform node;
//   - connectors: ports on the group's boundary joining nodes outside the group with nodes
//     inside it, as engine parent and child or by feeding a named input. Their links are
//     sorted into six modes:
//       0 inner target   (child of every mode-3 node)
//       1 inner source   (parent of every mode-2 node, feeds every mode-5 input)
//       2 outer target   (child of every mode-1 node)
//       3 outer source   (parent of every mode-0 node, feeds every mode-4 input)
//       4 inner target input (fed by every mode-3 node)
//       5 outer target input (fed by every mode-1 node)
// A group node instance keeps, per connector of its group, its own outer links (modes 2,
// 3 and 5) in an instance connector of the same id.
//
// Records name nodes by GUID text and child nodes by uid, like every other link.

#include "FXBase/Application/NodeLinks.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::FXBase {

// nodeId is the GUID; subNodeId the child node's uid, or empty for the node itself.
using IntPLink = ChildLink;

class GroupConnector {
public:
    static constexpr uint32_t kDefaultColour = 0x464646;
    static constexpr int32_t kNumModes = 6;

    // Empty id, the name "Connection", the default colour, at (0, 0), no links.
    GroupConnector() = default;

    // Whether the list of that mode holds a link with those texts (exact compares; an
    // empty child id matches only links to the node itself).
    bool HasLinkMode0(const std::string& guid, const std::string& childId) const;
    bool HasLinkMode1(const std::string& guid, const std::string& childId) const;
    bool HasLinkMode2(const std::string& guid, const std::string& childId) const;
    bool HasLinkMode3(const std::string& guid, const std::string& childId) const;
    // The node input name is not compared.
    bool HasInputLinkMode4(const std::string& inputName, const std::string& guid, const std::string& childId) const;
    bool HasInputLinkMode5(const std::string& inputName, const std::string& guid, const std::string& childId) const;

    // The child-link list of mode 0 to 3; null for any other mode.
    std::vector<ChildLink>* GetLinks(int32_t mode);
    const std::vector<ChildLink>* GetLinks(int32_t mode) const;
    // The input-link list of mode 4 or 5; null for any other mode.
    std::vector<InputLink>* GetInputLinks(int32_t mode);
    const std::vector<InputLink>* GetInputLinks(int32_t mode) const;

    std::string m_id;
    std::string m_name = "Connection";
    uint32_t m_colour = kDefaultColour;
    int32_t m_x = 0;
    int32_t m_y = 0;
    std::vector<ChildLink> m_mode0;
    std::vector<ChildLink> m_mode1;
    std::vector<InputLink> m_mode4;
    std::vector<ChildLink> m_mode2;
    std::vector<ChildLink> m_mode3;
    std::vector<InputLink> m_mode5;
};

class InstanceConnector {
public:
    // The child-link list of mode 2 or 3; null for any other mode.
    std::vector<ChildLink>* GetLinks(int32_t mode);
    const std::vector<ChildLink>* GetLinks(int32_t mode) const;

    // Equal to the id of the group connector it belongs to.
    std::string m_id;
    std::vector<ChildLink> m_mode2;
    std::vector<ChildLink> m_mode3;
    std::vector<InputLink> m_mode5;
};

// Whether a link names the node (GUID) and the child id (empty: the node itself).
inline bool LinkMatches(const ChildLink& link, const std::string& guid, const std::string& childId)
{
    return link.m_guid == guid && link.m_subNodeId == childId;
}
inline bool LinkMatches(const InputLink& link, const std::string& guid, const std::string& childId)
{
    return link.m_guid == guid && link.m_childId == childId;
}

// --- project file ---------------------------------------------------------------------------
// Writes one GCLink line of the mode (0 to 3) for the link.
void WriteGCLink(Core::Stream& stream, int32_t mode, const ChildLink& link);
// Writes one GCLink line of the mode (4 or 5) for the input link.
void WriteGCLink(Core::Stream& stream, int32_t mode, const InputLink& link);
// Writes one IntPLink line.
void WriteIntPLink(Core::Stream& stream, const IntPLink& link);

// A GCLink element's attributes: mode and id are required, childId and inputName
// optional. Names compare without regard to case; texts lose their quote escapes.
struct GCLinkAttributes {
    bool m_hasMode = false;
    bool m_hasId = false;
    bool m_hasInputName = false;
    int32_t m_mode = 0;
    std::string m_id;
    std::string m_childId;
    std::string m_inputName;

    static GCLinkAttributes Parse(int argc, const char* const* argv);
};

// Element names of the link records.
bool IsIntPLinkElement(const char* name);
bool IsGroupConnectorElement(const char* name);
bool IsGCLinkElement(const char* name);

} // namespace Orvane::FXBase
