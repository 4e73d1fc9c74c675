#pragma once
// Event-driven XML reader working in place on a writable, zero-terminated text. It
// reports each element start (name, attribute strings in name/value pairs, the
// character data right after the start tag) and each element end to a callback.
// It reads the small subset the system's own writers produce: no entities, comments,
// CDATA or single-quoted values.

namespace Orvane::Core {

class FastXmlInterface {
public:
    virtual ~FastXmlInterface() = default;
    // argc counts strings (twice the attributes); text is null when the element has none.
    virtual bool OnElementStart(const char* elementName, int argc, const char** argv, const char* elementData,
                                int lineno) = 0;
    virtual bool OnElementEnd() = 0;
};

class FastXml {
public:
    virtual ~FastXml() = default;
    virtual bool Parse(char* text, int length, FastXmlInterface* callback) = 0;
    // Answers the current error (null when none), the current line, and clears the error.
    virtual const char* GetError(int& lineno) = 0;
};

FastXml* CreateFastXml();
void ReleaseFastXml(FastXml* reader);

} // namespace Orvane::Core
