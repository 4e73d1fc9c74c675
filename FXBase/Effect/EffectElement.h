#pragma once
// The link lines that the Effect and Instance elements of the project file share. Texts
// go out through the attribute quote escaping and WriteString, never through the
// stream's formatting buffer.

namespace Orvane::Core {
class Stream;
}

namespace Orvane::FXBase {

struct ChildLink;
struct InputLink;

// "\t\t<ChildLink guid=\"..\" subNodeId=\"..\"/>\n"
void WriteChildLinkLine(Core::Stream& stream, const ChildLink& link);
// "\t\t<InputLink guid=\"..\" [childId=\"..\"] [nodeInputName=\"..\"] inputName=\"..\"/>\n",
// the optional attributes present when their texts are not empty.
void WriteInputLinkLine(Core::Stream& stream, const InputLink& link);

} // namespace Orvane::FXBase
