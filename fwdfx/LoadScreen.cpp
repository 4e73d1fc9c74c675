#include "fwdfx/LoadScreen.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyNumber.h"
#include "fwdfx/FwdScreenResource.h"

#include <cstdint>

namespace Orvane::FwdFX {

namespace {
constexpr const char* kScreenModule = "LoadScreen";

// The importer of the open size dialog; null once it ended.
LoadScreen* g_screenDialogImporter = nullptr;

// The first channel of the number property as an integer. A value that no 32-bit integer
// holds (or not a number) reads as the most negative one, which the screen, taking sides
// as unsigned, holds to its largest size like any other negative request.
int32_t ScreenSizeProperty(const FXBase::ResourceImporter& importer, const char* name)
{
    const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(importer.FindProperty("", name));
    if (!number)
        return 0;
    const double value = number->GetValue(0);
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

void CopyScreenSizeToControl(ScreenSizeDialog& dialog, const FXBase::ResourceImporter& importer, const char* name,
                   int32_t control)
{
    if (const FXBase::Property* property = importer.FindProperty("", name))
        dialog.SetItemText(control, property->GetValueString());
}

void CopyScreenSizeFromControl(const ScreenSizeDialog& dialog, FXBase::ResourceImporter& importer, const char* name,
                     int32_t control)
{
    if (FXBase::Property* property = importer.FindProperty("", name))
        property->SetValueText(dialog.GetItemText(control).substr(0, ScreenSizeDialog::kMaxText).c_str());
}
} // namespace

LoadScreen::LoadScreen()
{
    AddPropertyInt("", "Width", "1024", nullptr);
    AddPropertyInt("", "Height", "1024", nullptr);
}

bool LoadScreen::ShowImportDialog(void* /*ownerWindow*/, FXBase::Resource* /*replacing*/, void* /*dialogService*/)
{
    // The player has no size dialog to show: the stored or default size stands.
    return true;
}

bool LoadScreen::CreateResource(FXBase::Resource** resource)
{
    EvaluateProperties(0.0f);
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kScreenModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* screen = new FwdScreenResource(this);
    *resource = screen;
    if (screen->Create(ScreenSizeProperty(*this, "Width"), ScreenSizeProperty(*this, "Height"))) {
        SetLastResource(screen);
        return true;
    }
    ORV_FAIL(kScreenModule) << "unable to create screen";
    screen->Release();
    *resource = nullptr;
    return false;
}

std::string ScreenSizeDialog::GetItemText(int32_t control) const
{
    const auto found = m_texts.find(control);
    return found != m_texts.end() ? found->second : std::string();
}

void ScreenSizeDialog::SetItemText(int32_t control, const std::string& text)
{
    m_texts[control] = text;
}

void ScreenSizeDialog::End(int32_t result)
{
    m_ended = true;
    m_result = result;
}

int64_t LoadScreenDialogProc(ScreenSizeDialog* dialog, uint32_t message, uint64_t wParam, int64_t lParam)
{
    if (!dialog)
        return 0;
    if (message == ScreenSizeDialog::kInitDialogMessage) {
        LoadScreen* screenResource = reinterpret_cast<LoadScreen*>(lParam);
        g_screenDialogImporter = screenResource;
        ORV_ASSERT(kScreenModule, screenResource != 0) << "invalid importer";
        if (screenResource) {
            CopyScreenSizeToControl(*dialog, *screenResource, "Width", ScreenSizeDialog::kWidthControl);
            CopyScreenSizeToControl(*dialog, *screenResource, "Height", ScreenSizeDialog::kHeightControl);
        }
        return 1;
    }
    if (message != ScreenSizeDialog::kCommandMessage)
        return 0;
    switch (static_cast<int32_t>(wParam & 0xFFFFu)) {
    case ScreenSizeDialog::kOk:
        if (g_screenDialogImporter) {
            CopyScreenSizeFromControl(*dialog, *g_screenDialogImporter, "Width", ScreenSizeDialog::kWidthControl);
            CopyScreenSizeFromControl(*dialog, *g_screenDialogImporter, "Height", ScreenSizeDialog::kHeightControl);
        }
        g_screenDialogImporter = nullptr;
        dialog->End(ScreenSizeDialog::kOk);
        return 1;
    case ScreenSizeDialog::kCancel:
        g_screenDialogImporter = nullptr;
        dialog->End(ScreenSizeDialog::kCancel);
        return 1;
    default:
        return 0;
    }
}

} // namespace Orvane::FwdFX
