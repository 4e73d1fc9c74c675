#pragma once
// Fixtures of the project file tests: the player's factory manager (framework factory,
// then the effect-side factory), file and text helpers, and a save of a document into
// text.

#include "Core/System/MemStream.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/FxBaseFactory.h"
#include "FXBase/Application/SaveContext.h"
#include "fwdfx/FwdFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace Orvane::FXBase::Testing {

// The player's factories for the length of a test.
class PlayerFactories {
public:
    PlayerFactories()
    {
        m_manager = new FactoryManager();
        m_manager->Initialise();
        auto* framework = new Factory();
        InitFxBaseFactory(*framework);
        m_manager->AddFactory(framework);
        auto* effects = new Factory();
        FwdFX::InitFwdFactory(*effects);
        m_manager->AddFactory(effects);
    }
    ~PlayerFactories() { m_manager->Release(); }
    PlayerFactories(const PlayerFactories&) = delete;
    PlayerFactories& operator=(const PlayerFactories&) = delete;

private:
    FactoryManager* m_manager;
};

inline std::string ReadFileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::string SourceRoot()
{
    const char* data = std::getenv("ORVANE_TEST_DATA");
    return std::string(data ? data : "tests/data") + "/../..";
}

inline std::string SampleFolder()
{
    return SourceRoot() + "/examples/basic";
}

// The sample project's text as stored (with its NUL byte).
inline std::string SampleText()
{
    return ReadFileText(SampleFolder() + "/Orvane.script");
}

// The document's project text as Document::Save writes it (the NUL byte included).
inline std::string SaveText(const Document& document)
{
    Core::MemStream stream;
    SaveContext context(&stream);
    EXPECT_TRUE(document.Save(&context));
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

// "\n" line ends of a test text as the writers produce them, "\r\n".
inline std::string CrLf(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The text with every occurrence of `from` replaced.
inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace Orvane::FXBase::Testing
