#pragma once
// The files of the web control page, generated into the program by the build from
// app/web (the page, its style sheet and scripts), Debian's jQuery and a colour wheel drawn
// by the generator.

#include <cstddef>

namespace Orvane::FXBase {

struct WebGuiFile {
    const char* m_path;
    const char* m_contentType;
    const char* m_data;
    size_t m_size;
};

// Ends with an entry whose path is null.
extern const WebGuiFile kWebGuiFiles[];

} // namespace Orvane::FXBase
