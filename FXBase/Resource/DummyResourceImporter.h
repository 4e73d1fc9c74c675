#pragma once
// The placeholder importer of a resource entry whose importer class is not registered
// (or failed): it carries the stored class information and keeps the properties that the
// entry's PropertyManager element holds, created as they are read, so that saving the
// document writes them back unchanged.

#include "FXBase/Resource/ResourceImporter.h"

namespace Orvane::FXBase {

using ResourceImporterClassInfo = ImporterClassInfo;

class DummyResourceImporter : public ResourceImporter {
public:
    static constexpr const char* kClassId = "7B2AA553-8DAC-470E-98AB-F97C9801D1C8";

    // The placeholder's own class information ("Dummy Resource").
    DummyResourceImporter();

    bool KeepsUnknownProperties() const override { return true; }

protected:
    ~DummyResourceImporter() override;
};

} // namespace Orvane::FXBase
