#pragma once
// The open-file dialog that the file importers (tables, Art-Net recordings, images) show
// to choose the file to import. The steps are the same for all of them: open in the folder
// of the resource being replaced or in the last folder used for the importer's class, and
// on a choice remember the chosen folder as the current document's last folder for the
// importer's class and set the importer's "Filename" property (unnamed group) to the path.

#include <string>

namespace Orvane::FXBase {

class Resource;
class ResourceImporter;

// The filter is pairs of display text and pattern, each ended by a zero byte, the list
// ended by a further zero byte (give the whole literal: the embedded zeros count). Answers
// false when the dialog was cancelled (no property changed); otherwise stores the path in
// "Filename", hands it back in `chosen` and answers true.
bool ShowImportFileDialog(ResourceImporter* importer, void* ownerWindow, Resource* replacing, const char* filter,
                          const char* title, std::string& chosen);

} // namespace Orvane::FXBase
