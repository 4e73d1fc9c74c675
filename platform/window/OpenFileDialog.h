#pragma once
// The open-file and save-file dialogs, Win32-shaped, on one request record. The player has
// no file dialog of its own: every request answers "cancelled" (false, buffer untouched),
// unless a test has given the path that the next request of that dialog answers with
// (SetOpenFileDialogAnswer, SetSaveFileDialogAnswer).
#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <string>

namespace Orvane::Platform {

constexpr uint32_t OFN_READONLY = 0x00000001u;
constexpr uint32_t OFN_OVERWRITEPROMPT = 0x00000002u;
constexpr uint32_t OFN_FILEMUSTEXIST = 0x00001000u;
constexpr uint32_t OFN_EXPLORER = 0x00080000u;

// The request record (the fields of the Win32 record that callers fill).
struct OpenFileName {
    uint32_t m_structSize = 0;
    WindowHandle m_owner = nullptr;
    // Pairs of display text and pattern, each ended by a zero byte, the list ended by a
    // further zero byte.
    const char* m_filter = nullptr;
    // Receives the chosen path, zero-terminated.
    char* m_file = nullptr;
    uint32_t m_maxFile = 0;
    // Null or empty: the dialog's own choice.
    const char* m_initialDir = nullptr;
    const char* m_title = nullptr;
    uint32_t m_flags = 0;
    // Save dialog: the extension added to a chosen name that has none (with or without
    // its dot); null or empty adds nothing.
    const char* m_defExt = nullptr;
};

// True when a path was chosen and copied into the record's buffer; false when the dialog
// was cancelled or the record cannot take the answer (no buffer, a path that does not fit).
bool GetOpenFileNameA(OpenFileName* request);

// Test hook: the next request answers this path (used once); Clear forgets a pending one.
void SetOpenFileDialogAnswer(const std::string& path);
void ClearOpenFileDialogAnswer();

// The save-file form: the same answers; a chosen name without extension gets the record's
// default extension.
bool GetSaveFileNameA(OpenFileName* request);
void SetSaveFileDialogAnswer(const std::string& path);
void ClearSaveFileDialogAnswer();

// The last request seen (title, initial folder, filter pairs and flags), for tests.
struct OpenFileDialogRequest {
    std::string m_title;
    std::string m_initialDir;
    // The filter's texts in order (display, pattern, display, pattern...).
    std::string m_filter[8];
    uint32_t m_filterCount = 0;
    uint32_t m_flags = 0;
    uint32_t m_maxFile = 0;
    std::string m_defExt;
};
OpenFileDialogRequest GetLastOpenFileDialogRequest();
OpenFileDialogRequest GetLastSaveFileDialogRequest();

} // namespace Orvane::Platform
