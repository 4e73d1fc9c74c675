#pragma once
// The importer of a catalogue row whose importer class is not built yet. It carries the
// row's class information, keeps whatever groups and properties a project file names for
// it, and makes a placeholder resource, so a project that uses such an importer loads and
// saves without loss; once the real importer exists, its row constructs that instead.

#include "FXBase/Resource/ResourceImporter.h"

namespace Orvane::FXBase {

class StandInResourceImporter : public ResourceImporter {
public:
    StandInResourceImporter();

    // A placeholder resource holding this importer (and the value of a "Filename"
    // property, when there is one); logs one warning naming the importer. Never fails.
    bool CreateResource(Resource** resource) override;
    // The file named by a "Filename" property of the unnamed group, when there is one.
    void GetFiles(std::vector<std::string>& files) override;
    bool KeepsUnknownProperties() const override { return true; }

protected:
    ~StandInResourceImporter() override;
};

} // namespace Orvane::FXBase
