// The XML tree reader (settings files, node tables, effect annotations).
#include "fuzz/FuzzTarget.h"

#include "Core/System/XmlDocument.h"

#include <string>

ORVANE_FUZZ_TARGET(xml_tree)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Orvane::Core::XmlDocument document;
    return document.Parse(text.c_str(), 0) && document.GetRoot() != nullptr;
}
