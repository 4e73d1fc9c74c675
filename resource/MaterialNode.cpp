#include "resource/MaterialNode.h"

namespace Orvane::OrvaneResource {

MaterialNode::MaterialNode() = default;

MaterialNode::~MaterialNode() = default;

uint64_t MaterialNode::GetTypeId() const { return kTypeId; }

void MaterialNode::ToMaterialSettings(MaterialSettings& settings) const { settings = m_settings; }

} // namespace Orvane::OrvaneResource
