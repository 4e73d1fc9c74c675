#pragma once
// New identities for nodes, layers, node bins, group connectors and exposed properties.

#include <string>

namespace Orvane::FXBase {

// A new time-based UUID as 36 lower-case characters ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx").
// Never empty: links between objects are made by these texts.
std::string NewGuidText();

} // namespace Orvane::FXBase
