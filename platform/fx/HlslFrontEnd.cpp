#include "platform/fx/HlslFrontEnd.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <cctype>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace Orvane::Fx::Detail {

namespace {

constexpr int kHlslVersion = 50;
constexpr size_t kMaxIncludeDepth = 32;

void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

EShLanguage Language(ShaderStage stage)
{
    switch (stage) {
    case ShaderStage::Vertex: return EShLangVertex;
    case ShaderStage::Hull: return EShLangTessControl;
    case ShaderStage::Domain: return EShLangTessEvaluation;
    case ShaderStage::Geometry: return EShLangGeometry;
    case ShaderStage::Pixel: return EShLangFragment;
    case ShaderStage::Compute: return EShLangCompute;
    }
    return EShLangVertex;
}

// glslang writes "ERROR: name:line: text"; we answer "name(line): error: text" like the
// platform's compiler. Summary lines ("N compilation errors") are dropped.
std::string FormatLog(const char* log)
{
    std::string out;
    const std::string text = log ? log : "";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos)
            eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::string kind;
        if (line.rfind("ERROR: ", 0) == 0) {
            kind = "error";
            line = line.substr(7);
        } else if (line.rfind("WARNING: ", 0) == 0) {
            kind = "warning";
            line = line.substr(9);
        }
        if (kind.empty()) {
            if (line.find("HLSL parsing failed") == std::string::npos)
                out += line + "\n";
            continue;
        }
        if (line.find("compilation errors.") != std::string::npos ||
            line.find("compilation warnings.") != std::string::npos)
            continue;
        // Find "<name>:<digits>: " scanning from the left; names may hold colons.
        bool placed = false;
        for (size_t c = line.find(':'); c != std::string::npos; c = line.find(':', c + 1)) {
            size_t d = c + 1;
            while (d < line.size() && std::isdigit(static_cast<unsigned char>(line[d])))
                ++d;
            if (d > c + 1 && d + 1 < line.size() && line[d] == ':' && line[d + 1] == ' ') {
                out += line.substr(0, c) + "(" + line.substr(c + 1, d - c - 1) + "): " + kind + ": " +
                       line.substr(d + 2) + "\n";
                placed = true;
                break;
            }
        }
        if (!placed)
            out += kind + ": " + line + "\n";
    }
    return out;
}

// Files written on Windows often start with a UTF-8 byte-order mark; it is not text.
void SkipByteOrderMark(const char*& text, size_t& length)
{
    if (length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        text += 3;
        length -= 3;
    }
}

class IncludeAdapter : public glslang::TShader::Includer {
public:
    IncludeAdapter(IncludeHandler* handler, std::string& problems) : m_handler(handler), m_problems(problems) {}

    IncludeResult* includeLocal(const char* header, const char* includer, size_t depth) override
    {
        return Include(IncludeType::Local, header, includer, depth);
    }
    IncludeResult* includeSystem(const char* header, const char* includer, size_t depth) override
    {
        return Include(IncludeType::System, header, includer, depth);
    }
    void releaseInclude(IncludeResult* result) override
    {
        if (result == nullptr)
            return;
        if (result->userData != nullptr)
            m_handler->Close(result->userData);
        delete result;
    }

private:
    IncludeResult* Include(IncludeType type, const char* header, const char* includer, size_t depth)
    {
        if (m_handler == nullptr)
            return nullptr;
        if (depth > kMaxIncludeDepth) {
            m_problems += std::string(includer ? includer : "") + ": error: includes nested deeper than " +
                          std::to_string(kMaxIncludeDepth) + " levels at '" + header + "'\n";
            return nullptr;
        }
        // A header marked `#pragma once` that was included before is empty the next time.
        if (m_once.count(header) != 0)
            return new IncludeResult(header, "", 0, nullptr);
        const void* parent = nullptr;
        if (includer != nullptr) {
            const auto it = m_data.find(includer);
            if (it != m_data.end())
                parent = it->second;
        }
        const void* data = nullptr;
        uint32_t bytes = 0;
        if (!m_handler->Open(type, header, parent, &data, &bytes))
            return nullptr;
        m_data[header] = data;
        static const char kEmpty = '\0';
        const char* text = data ? static_cast<const char*>(data) : &kEmpty;
        size_t length = data ? bytes : 0;
        SkipByteOrderMark(text, length);
        std::string& copy = m_texts.emplace_back(text, length);
        if (BlankPragmaOnce(copy))
            m_once.insert(header);
        return new IncludeResult(header, copy.data(), copy.size(), const_cast<void*>(data));
    }

    // The HLSL preprocessor does not implement `#pragma once`: it is found and blanked here.
    static bool BlankPragmaOnce(std::string& text)
    {
        bool found = false;
        size_t lineStart = 0;
        while (lineStart < text.size()) {
            size_t lineEnd = text.find('\n', lineStart);
            if (lineEnd == std::string::npos)
                lineEnd = text.size();
            size_t i = lineStart;
            auto blanks = [&] {
                while (i < lineEnd && (text[i] == ' ' || text[i] == '\t'))
                    ++i;
            };
            blanks();
            if (i < lineEnd && text[i] == '#') {
                ++i;
                blanks();
                if (text.compare(i, 6, "pragma") == 0) {
                    i += 6;
                    blanks();
                    if (text.compare(i, 4, "once") == 0) {
                        i += 4;
                        blanks();
                        if (i == lineEnd || text[i] == '\r') {
                            for (size_t k = lineStart; k < i; ++k)
                                text[k] = ' ';
                            found = true;
                        }
                    }
                }
            }
            lineStart = lineEnd + 1;
        }
        return found;
    }

    IncludeHandler* m_handler;
    std::string& m_problems;
    std::map<std::string, const void*> m_data;
    std::list<std::string> m_texts; // include texts as handed to glslang, stable while preprocessing
    std::set<std::string> m_once;
};

bool IsIdentifier(const std::string& s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

EShMessages HlslMessages()
{
    return static_cast<EShMessages>(EShMsgReadHlsl | EShMsgSpvRules | EShMsgVulkanRules | EShMsgHlslOffsets);
}

void ConfigureHlsl(glslang::TShader& shader, EShLanguage language)
{
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setHlslIoMapping(true);
    shader.setEnvTargetHlslFunctionality1();
    // SV_Position.w in pixel shaders is the clip-space w, as on the platform.
    shader.setDxPositionW(true);
}

} // namespace

bool PreprocessHlsl(const std::string& sourceName, const char* source, size_t size,
                    const std::vector<ShaderMacro>& macros, IncludeHandler* includes, std::string& output,
                    std::string& errors)
{
    InitialiseOnce();
    std::string preamble;
    for (const ShaderMacro& m : macros) {
        if (!IsIdentifier(m.name)) {
            errors += sourceName + ": error: invalid macro name '" + m.name + "'\n";
            return false;
        }
        std::string definition = m.definition;
        for (char& c : definition)
            if (c == '\n' || c == '\r')
                c = ' ';
        preamble += "#define " + m.name + " " + definition + "\n";
    }
    glslang::TShader shader(EShLangFragment);
    const char* text = source;
    SkipByteOrderMark(text, size);
    const int length = static_cast<int>(size);
    const char* name = sourceName.c_str();
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setPreamble(preamble.c_str());
    ConfigureHlsl(shader, EShLangFragment);
    std::string problems;
    IncludeAdapter includer(includes, problems);
    std::string out;
    const bool ok =
        shader.preprocess(GetDefaultResources(), kHlslVersion, ENoProfile, false, false, HlslMessages(), &out, includer);
    const std::string log = FormatLog(shader.getInfoLog());
    if (!ok) {
        errors += problems + log;
        if (problems.empty() && log.empty())
            errors += sourceName + ": error: preprocessing failed\n";
        return false;
    }
    errors += log;
    output = std::move(out);
    return true;
}

bool CompileHlslToSpirv(const std::string& sourceName, const std::string& text, ShaderStage stage,
                        const std::string& entry, std::vector<uint32_t>& spirv, std::string& messages)
{
    InitialiseOnce();
    const EShLanguage language = Language(stage);
    auto shader = std::make_unique<glslang::TShader>(language);
    const char* source = text.c_str();
    const int length = static_cast<int>(text.size());
    const char* name = sourceName.c_str();
    shader->setStringsWithLengthsAndNames(&source, &length, &name, 1);
    shader->setEntryPoint(entry.c_str());
    ConfigureHlsl(*shader, language);
    glslang::TShader::ForbidIncluder includer;
    if (!shader->parse(GetDefaultResources(), kHlslVersion, false, HlslMessages(), includer)) {
        messages += FormatLog(shader->getInfoLog());
        return false;
    }
    messages += FormatLog(shader->getInfoLog());
    glslang::TProgram program;
    program.addShader(shader.get());
    if (!program.link(HlslMessages())) {
        messages += FormatLog(program.getInfoLog());
        return false;
    }
    glslang::SpvOptions options;
    options.disableOptimizer = true;
    options.generateDebugInfo = false;
    options.validate = false;
    spv::SpvBuildLogger logger;
    spirv.clear();
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger, &options);
    const std::string spirvMessages = logger.getAllMessages();
    if (spirv.empty()) {
        messages += sourceName + ": error: SPIR-V generation failed for '" + entry + "': " + spirvMessages + "\n";
        return false;
    }
    return true;
}

bool CheckGlsl(ShaderStage stage, const std::string& glsl, std::string& log)
{
    InitialiseOnce();
    const EShLanguage language = Language(stage);
    glslang::TShader shader(language);
    const char* source = glsl.c_str();
    shader.setStrings(&source, 1);
    shader.setEnvInput(glslang::EShSourceGlsl, language, glslang::EShClientOpenGL, 450);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetNone, glslang::EShTargetLanguageVersion(0));
    const bool ok = shader.parse(GetDefaultResources(), 450, ECoreProfile, false, false, EShMsgDefault);
    log = shader.getInfoLog();
    if (!ok)
        return false;
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(EShMsgDefault)) {
        log += program.getInfoLog();
        return false;
    }
    return true;
}

} // namespace Orvane::Fx::Detail
