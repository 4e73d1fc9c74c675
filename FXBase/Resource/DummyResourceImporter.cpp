#include "FXBase/Resource/DummyResourceImporter.h"

namespace Orvane::FXBase {

DummyResourceImporter::DummyResourceImporter()
    : m_classInfo{kClassId, "Dummy Resource", "Internal", "Dummy Resource"}
{
}

DummyResourceImporter::~DummyResourceImporter() = default;

} // namespace Orvane::FXBase
