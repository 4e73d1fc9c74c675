#pragma once
// The screen importer ("Offscreen Render Target"): makes an FwdScreenResource of the size
// given by its "Width" and "Height" properties (1024 each by default). It reads no file.
//
// Its size dialog is a modal dialog with the width in edit control 2055 and the height in
// 2056. The player shows no dialog: ShowImportDialog keeps the properties as they are and
// answers true. The dialog's procedure works on ScreenSizeDialog, a model of the dialog
// (the texts of its controls and how it ended), so a host or a test can drive it.

#include "FXBase/Resource/ResourceImporter.h"

#include <cstdint>
#include <map>
#include <string>

namespace Orvane::FwdFX {

class LoadScreen : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "11FB4342-EA58-4698-9B34-433E5C926959";

    // "Width" and "Height" (integers, "1024") in the unnamed group.
    LoadScreen();

    // True, nothing shown.
    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    // Evaluates the properties at time 0 and creates a screen of their size; false
    // (reported, nothing handed out) when the render target cannot be created.
    bool CreateResource(FXBase::Resource** resource) override;

protected:
    ~LoadScreen() override = default;
};

// The screen-size dialog as the dialog procedure sees it.
class ScreenSizeDialog {
public:
    // Window messages the procedure handles (Win32 numbers) and its controls.
    static constexpr uint32_t kInitDialogMessage = 0x0110;
    static constexpr uint32_t kCommandMessage = 0x0111;
    static constexpr int32_t kOk = 1;
    static constexpr int32_t kCancel = 2;
    static constexpr int32_t kWidthControl = 2055;
    static constexpr int32_t kHeightControl = 2056;
    // The longest text read from an edit control.
    static constexpr size_t kMaxText = 511;

    // Empty for a control that was never set.
    std::string GetItemText(int32_t control) const;
    void SetItemText(int32_t control, const std::string& text);

    void End(int32_t result);
    bool IsEnded() const { return m_ended; }
    // The button that ended the dialog; 0 while it is open.
    int32_t GetResult() const { return m_result; }

private:
    std::map<int32_t, std::string> m_texts;
    bool m_ended = false;
    int32_t m_result = 0;
};

// The dialog procedure. Initialisation (lParam: the LoadScreen importer) fills the two
// edit controls from "Width" and "Height"; OK (wParam's low word 1) writes them back and
// ends the dialog; Cancel (2) ends it changing nothing. Answers 1 for a message it handled,
// else 0. One dialog at a time: the importer is remembered process-wide until the next
// initialisation.
int64_t LoadScreenDialogProc(ScreenSizeDialog* dialog, uint32_t message, uint64_t wParam, int64_t lParam);

} // namespace Orvane::FwdFX
