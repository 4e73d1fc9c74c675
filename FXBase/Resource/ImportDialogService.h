#pragma once
// The option dialogs of importers, supplied by an editing application; the player has
// none and passes null wherever an importer asks for one.

#include <cstdint>

namespace Orvane::FXBase {

class ResourceImporter;

class ImportDialogService {
public:
    // Dialog kinds, with the options record each passes: an object or scene options
    // record, the address of a 32-bit float frame rate, a table options record.
    static constexpr int32_t kObjectOptions = 0;
    static constexpr int32_t kFrameRateOptions = 1;
    static constexpr int32_t kTableOptions = 2;

    virtual ~ImportDialogService() = default;
    // Shows the options dialog of the kind for the importer over its options record,
    // which the dialog may change; 1 when the user confirmed.
    virtual int32_t ShowImportOptions(ResourceImporter* importer, void* options, int32_t kind) = 0;
};

} // namespace Orvane::FXBase
