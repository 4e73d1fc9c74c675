#include "fwd/ExportVideoPostProcessNode.h"

namespace Orvane::Fwd {

ExportVideoPostProcessNode::ExportVideoPostProcessNode() = default;

ExportVideoPostProcessNode::~ExportVideoPostProcessNode() = default;

} // namespace Orvane::Fwd
