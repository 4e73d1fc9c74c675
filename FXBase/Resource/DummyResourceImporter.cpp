#include "FXBase/Resource/DummyResourceImporter.h"

namespace Orvane::FXBase {

DummyResourceImporter::DummyResourceImporter()
{
    SetClassInfo({kClassId, "Dummy Resource", "Dummy Resource", "Internal"});
}

DummyResourceImporter::~DummyResourceImporter() = default;

} // namespace Orvane::FXBase
