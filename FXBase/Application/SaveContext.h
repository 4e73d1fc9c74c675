#pragma once
// What every Save of the document model writes through: the script stream (possibly
// missing: writers then report "invalid scriptStream" and fail), whether a compiled
// project is being saved, and the build text written into root elements.

#include <string>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::FXBase {

class SaveContext {
public:
    SaveContext() = default;
    // The stream is not owned.
    explicit SaveContext(Core::Stream* stream, bool compiledProject = false, const std::string& build = std::string())
        : m_stream(stream)
        , m_compiledProject(compiledProject)
        , m_build(build)
    {
    }
    virtual ~SaveContext() = default;

    Core::Stream* GetStream() const { return m_stream; }
    void SetStream(Core::Stream* stream) { m_stream = stream; }
    bool IsCompiledProject() const { return m_compiledProject; }
    void SetCompiledProject(bool compiled) { m_compiledProject = compiled; }
    const std::string& GetBuild() const { return m_build; }
    void SetBuild(const std::string& build) { m_build = build; }

    // Whether properties that hold their default values may be left out and the others
    // written in the short form. Every save of this system writes the full form.
    virtual bool IsCompact() const { return false; }

    // The text written in place of a class id. Class ids are written as they are.
    virtual std::string EncodeClassId(const std::string& classId) const { return classId; }

private:
    Core::Stream* m_stream = nullptr;
    bool m_compiledProject = false;
    std::string m_build;
};

} // namespace Orvane::FXBase
