#include "scenegraph/NodeInput.h"

namespace Orvane::Scenegraph {

NodeInput::~NodeInput() = default;

} // namespace Orvane::Scenegraph
