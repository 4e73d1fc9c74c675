// Effect syntax parser. The text is tokenised once (with `#line` directives tracked so every
// token knows its file and line), then top-level declarations are read one by one; function
// bodies are skipped by brace matching. Parse errors unwind to ParseEffect as a local
// exception and come back to the caller as text; nothing escapes this file.
#include "platform/fx/EffectParser.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace Orvane::Fx::Detail {

namespace {

// ---- tokens ------------------------------------------------------------------------------

struct Token {
    enum Kind : uint8_t { Ident, Number, String, Punct, End };
    Kind kind = End;
    uint32_t begin = 0;
    uint32_t end = 0;
    SourceLocation location;
};

struct ParseError {
    SourceLocation location;
    std::string message;
};

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }


class Tokenizer {
public:
    Tokenizer(std::string_view text, std::vector<std::string>& files) : m_text(text), m_files(files) {}

    std::vector<Token> Run()
    {
        std::vector<Token> tokens;
        size_t pos = 0;
        uint32_t line = 1;
        uint32_t file = 0;
        size_t lineStart = 0;
        bool atLineStart = true;
        const size_t n = m_text.size();
        while (pos < n) {
            const char c = m_text[pos];
            if (c == '\n') {
                ++line;
                ++pos;
                lineStart = pos;
                atLineStart = true;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\0') {
                ++pos;
                continue;
            }
            if (c == '#' && atLineStart) {
                size_t eol = m_text.find('\n', pos);
                if (eol == std::string_view::npos)
                    eol = n;
                Directive(m_text.substr(pos + 1, eol - pos - 1), line, file);
                pos = eol;
                continue;
            }
            if (c == '/' && pos + 1 < n && m_text[pos + 1] == '/') {
                while (pos < n && m_text[pos] != '\n')
                    ++pos;
                continue;
            }
            if (c == '/' && pos + 1 < n && m_text[pos + 1] == '*') {
                pos += 2;
                while (pos < n && !(m_text[pos] == '*' && pos + 1 < n && m_text[pos + 1] == '/')) {
                    if (m_text[pos] == '\n') {
                        ++line;
                        lineStart = pos + 1;
                    }
                    ++pos;
                }
                pos = pos + 2 < n ? pos + 2 : n;
                continue;
            }
            atLineStart = false;
            Token t;
            t.begin = static_cast<uint32_t>(pos);
            t.location = {file, line, static_cast<uint32_t>(pos - lineStart + 1)};
            if (IsIdentStart(c)) {
                t.kind = Token::Ident;
                while (pos < n && IsIdentChar(m_text[pos]))
                    ++pos;
            } else if (IsDigit(c) || (c == '.' && pos + 1 < n && IsDigit(m_text[pos + 1]))) {
                t.kind = Token::Number;
                while (pos < n) {
                    const char d = m_text[pos];
                    if (IsIdentChar(d) || d == '.')
                        ++pos;
                    else if ((d == '+' || d == '-') && (m_text[pos - 1] == 'e' || m_text[pos - 1] == 'E') &&
                             !(m_text[t.begin] == '0' && t.begin + 1 < n &&
                               (m_text[t.begin + 1] == 'x' || m_text[t.begin + 1] == 'X')))
                        ++pos;
                    else
                        break;
                }
            } else if (c == '"') {
                t.kind = Token::String;
                ++pos;
                while (pos < n && m_text[pos] != '"' && m_text[pos] != '\n') {
                    if (m_text[pos] == '\\' && pos + 1 < n)
                        ++pos;
                    ++pos;
                }
                if (pos < n && m_text[pos] == '"')
                    ++pos;
            } else {
                t.kind = Token::Punct;
                ++pos;
            }
            t.end = static_cast<uint32_t>(pos);
            tokens.push_back(t);
        }
        Token end;
        end.kind = Token::End;
        end.begin = end.end = static_cast<uint32_t>(n);
        end.location = {file, line, static_cast<uint32_t>(n - lineStart + 1)};
        tokens.push_back(end);
        return tokens;
    }

private:
    // `#line N "file"` and `#line N`: the next line is line N (of that file).
    void Directive(std::string_view d, uint32_t& line, uint32_t& file)
    {
        size_t i = 0;
        auto skipBlanks = [&] {
            while (i < d.size() && (d[i] == ' ' || d[i] == '\t'))
                ++i;
        };
        skipBlanks();
        if (d.substr(i, 4) != "line" || (i + 4 < d.size() && IsIdentChar(d[i + 4])))
            return;
        i += 4;
        skipBlanks();
        if (i >= d.size() || !IsDigit(d[i]))
            return;
        uint32_t number = 0;
        while (i < d.size() && IsDigit(d[i]))
            number = number * 10 + static_cast<uint32_t>(d[i++] - '0');
        skipBlanks();
        if (i < d.size() && d[i] == '"') {
            const size_t close = d.find('"', i + 1);
            if (close != std::string_view::npos) {
                const std::string name(d.substr(i + 1, close - i - 1));
                uint32_t index = 0;
                while (index < m_files.size() && m_files[index] != name)
                    ++index;
                if (index == m_files.size())
                    m_files.push_back(name);
                file = index;
            }
        }
        line = number - 1; // the line feed that ends the directive counts one up
    }

    std::string_view m_text;
    std::vector<std::string>& m_files;
};

// ---- type names ----------------------------------------------------------------------------

struct ScalarName {
    const char* name;
    VariableType type;
};

const ScalarName kScalars[] = {
    {"min16float", VariableType::Float}, {"min10float", VariableType::Float}, {"min16uint", VariableType::UInt},
    {"min16int", VariableType::Int},     {"min12int", VariableType::Int},     {"double", VariableType::Double},
    {"float", VariableType::Float},      {"half", VariableType::Float},       {"dword", VariableType::UInt},
    {"uint", VariableType::UInt},        {"bool", VariableType::Bool},        {"int", VariableType::Int},
};

struct ObjectName {
    const char* name;
    VariableType type;
};

const ObjectName kObjects[] = {
    {"Texture", VariableType::Texture},
    {"Texture1D", VariableType::Texture1D},
    {"Texture1DArray", VariableType::Texture1DArray},
    {"Texture2D", VariableType::Texture2D},
    {"Texture2DArray", VariableType::Texture2DArray},
    {"Texture2DMS", VariableType::Texture2DMS},
    {"Texture2DMSArray", VariableType::Texture2DMSArray},
    {"Texture3D", VariableType::Texture3D},
    {"TextureCube", VariableType::TextureCube},
    {"TextureCubeArray", VariableType::TextureCubeArray},
    {"Buffer", VariableType::Buffer},
    {"RWTexture1D", VariableType::RWTexture1D},
    {"RWTexture1DArray", VariableType::RWTexture1DArray},
    {"RWTexture2D", VariableType::RWTexture2D},
    {"RWTexture2DArray", VariableType::RWTexture2DArray},
    {"RWTexture3D", VariableType::RWTexture3D},
    {"RWBuffer", VariableType::RWBuffer},
    {"ByteAddressBuffer", VariableType::ByteAddressBuffer},
    {"RWByteAddressBuffer", VariableType::RWByteAddressBuffer},
    {"StructuredBuffer", VariableType::StructuredBuffer},
    {"RWStructuredBuffer", VariableType::RWStructuredBuffer},
    {"AppendStructuredBuffer", VariableType::AppendStructuredBuffer},
    {"ConsumeStructuredBuffer", VariableType::ConsumeStructuredBuffer},
    {"SamplerState", VariableType::Sampler},
    {"SamplerComparisonState", VariableType::Sampler},
    {"sampler", VariableType::Sampler},
    {"BlendState", VariableType::Blend},
    {"DepthStencilState", VariableType::DepthStencil},
    {"RasterizerState", VariableType::Rasterizer},
    {"VertexShader", VariableType::VertexShader},
    {"PixelShader", VariableType::PixelShader},
    {"GeometryShader", VariableType::GeometryShader},
    {"HullShader", VariableType::HullShader},
    {"DomainShader", VariableType::DomainShader},
    {"ComputeShader", VariableType::ComputeShader},
    {"string", VariableType::String},
    {"RenderTargetView", VariableType::RenderTargetView},
    {"DepthStencilView", VariableType::DepthStencilView},
};

bool IsShaderType(VariableType t)
{
    return t == VariableType::VertexShader || t == VariableType::PixelShader || t == VariableType::GeometryShader ||
           t == VariableType::HullShader || t == VariableType::DomainShader || t == VariableType::ComputeShader;
}

bool IsStateType(VariableType t)
{
    return t == VariableType::Blend || t == VariableType::DepthStencil || t == VariableType::Rasterizer;
}

ShaderStage StageOfShaderType(VariableType t)
{
    switch (t) {
    case VariableType::HullShader: return ShaderStage::Hull;
    case VariableType::DomainShader: return ShaderStage::Domain;
    case VariableType::GeometryShader: return ShaderStage::Geometry;
    case VariableType::PixelShader: return ShaderStage::Pixel;
    case VariableType::ComputeShader: return ShaderStage::Compute;
    default: return ShaderStage::Vertex;
    }
}

// Numeric type from a name such as "float", "float3", "int2x3"; false when not numeric.
bool NumericFromName(std::string_view name, ParsedType& type)
{
    for (const ScalarName& s : kScalars) {
        const size_t len = std::strlen(s.name);
        if (name.substr(0, len) != s.name)
            continue;
        const std::string_view rest = name.substr(len);
        type.type = s.type;
        if (rest.empty()) {
            type.cls = VariableClass::Scalar;
            type.rows = type.columns = 1;
            return true;
        }
        if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
            type.cls = VariableClass::Vector;
            type.rows = 1;
            type.columns = static_cast<uint32_t>(rest[0] - '0');
            return true;
        }
        if (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' &&
            rest[2] <= '4') {
            type.cls = VariableClass::MatrixColumns;
            type.rows = static_cast<uint32_t>(rest[0] - '0');
            type.columns = static_cast<uint32_t>(rest[2] - '0');
            return true;
        }
        return false;
    }
    return false;
}

const char* StageProfilePrefix(ShaderStage stage) { return ShaderStageName(stage); }

// ---- the parser --------------------------------------------------------------------------

class Parser {
public:
    Parser(const std::string& sourceName, std::string_view text, ParsedEffect& effect)
        : m_text(text), m_effect(effect)
    {
        m_effect.files.assign(1, sourceName);
        m_effect.hlsl.assign(text.begin(), text.end());
        Tokenizer tokenizer(text, m_effect.files);
        m_tokens = tokenizer.Run();
    }

    void Run()
    {
        while (Peek().kind != Token::End)
            TopLevel();
        Validate();
    }

private:
    // -- token access --
    const Token& Peek(size_t ahead = 0) const
    {
        const size_t i = m_index + ahead;
        return i < m_tokens.size() ? m_tokens[i] : m_tokens.back();
    }
    const Token& Next()
    {
        const Token& t = Peek();
        if (m_index + 1 < m_tokens.size())
            ++m_index;
        return t;
    }
    std::string_view Text(const Token& t) const { return m_text.substr(t.begin, t.end - t.begin); }
    std::string Str(const Token& t) const { return std::string(Text(t)); }
    bool IsPunct(const Token& t, char c) const { return t.kind == Token::Punct && m_text[t.begin] == c; }
    bool IsIdent(const Token& t, std::string_view s) const { return t.kind == Token::Ident && Text(t) == s; }

    [[noreturn]] void Fail(const Token& at, const std::string& message) const { throw ParseError{at.location, message}; }
    [[noreturn]] void Fail(const SourceLocation& at, const std::string& message) const
    {
        throw ParseError{at, message};
    }

    void Expect(char c, const char* context)
    {
        const Token& t = Peek();
        if (!IsPunct(t, c))
            Fail(t, std::string("expected '") + c + "' " + context + (t.kind == Token::End ? ", found the end of the text" : ", found '" + Str(t) + "'"));
        Next();
    }
    std::string ExpectIdent(const char* what)
    {
        const Token& t = Peek();
        if (t.kind != Token::Ident)
            Fail(t, std::string("expected ") + what + (t.kind == Token::End ? ", found the end of the text" : ", found '" + Str(t) + "'"));
        Next();
        return Str(t);
    }

    // Skips a balanced group starting at an opening bracket; answers the closing token.
    const Token& SkipGroup(char open, char close)
    {
        const Token& first = Peek();
        Expect(open, "");
        int depth = 1;
        while (true) {
            const Token& t = Next();
            if (t.kind == Token::End)
                Fail(first, std::string("'") + open + "' without matching '" + close + "'");
            if (IsPunct(t, open))
                ++depth;
            else if (IsPunct(t, close) && --depth == 0)
                return t;
        }
    }

    void Blank(uint32_t begin, uint32_t end)
    {
        for (uint32_t i = begin; i < end && i < m_effect.hlsl.size(); ++i)
            if (m_effect.hlsl[i] != '\n' && m_effect.hlsl[i] != '\r')
                m_effect.hlsl[i] = ' ';
    }

    // -- top level --
    void TopLevel()
    {
        const Token& t = Peek();
        if (IsPunct(t, ';')) {
            Next();
            return;
        }
        if (IsPunct(t, '[') && !IsPunct(Peek(1), '[')) {
            // Attribute groups in front of a function: [numthreads(8,8,1)] and the like.
            const uint32_t begin = t.begin;
            while (IsPunct(Peek(), '[') && !IsPunct(Peek(1), '['))
                SkipGroup('[', ']');
            m_attributes = std::string(m_text.substr(begin, Peek().begin - begin));
            return;
        }
        if (t.kind != Token::Ident && !IsPunct(t, '['))
            Fail(t, "unexpected '" + Str(t) + "'");
        const std::string_view word = Text(t);
        if (word == "typedef") {
            Typedef();
        } else if (word == "cbuffer") {
            CBuffer();
        } else if (word == "tbuffer") {
            Fail(t, "tbuffer is not supported; use a cbuffer or a structured buffer");
        } else if (word == "technique" || word == "technique10" || word == "technique11") {
            Technique();
        } else if (word == "fxgroup" || word == "namespace" || word == "interface" || word == "class") {
            Fail(t, "'" + std::string(word) + "' is not supported");
        } else {
            Declaration(-1);
        }
        m_attributes.clear();
    }

    void Typedef()
    {
        const Token& start = Next();
        SkipModifiers(nullptr);
        ParsedType type = Type();
        const std::string name = ExpectIdent("a type name");
        ArrayDims(type);
        Expect(';', "after typedef");
        (void)start;
        m_typedefs[name] = type;
    }

    // -- types --
    struct Modifiers {
        bool isStatic = false;
        bool isGroupShared = false;
        bool isConst = false;
        std::vector<std::pair<uint32_t, uint32_t>> blankIfParameter; // const, shared
    };

    void SkipModifiers(Modifiers* mods)
    {
        static const char* const kModifiers[] = {
            "static", "uniform", "extern", "const", "volatile", "shared", "groupshared", "row_major",
            "column_major", "precise", "inline", "nointerpolation", "linear", "centroid", "noperspective",
            "sample", "snorm", "unorm", "export", "globallycoherent",
        };
        while (true) {
            const Token& t = Peek();
            if (IsPunct(t, '[') && IsPunct(Peek(1), '[')) {
                // [[spv::format_rgba16f]] and similar attributes stay for glslang.
                Next();
                SkipGroup('[', ']');
                Expect(']', "closing the attribute");
                continue;
            }
            if (t.kind != Token::Ident)
                return;
            bool found = false;
            for (const char* m : kModifiers)
                found = found || Text(t) == m;
            if (!found)
                return;
            if (mods) {
                const std::string_view w = Text(t);
                if (w == "static")
                    mods->isStatic = true;
                else if (w == "groupshared")
                    mods->isGroupShared = true;
                else if (w == "const") {
                    mods->isConst = true;
                    mods->blankIfParameter.push_back({t.begin, t.end});
                } else if (w == "shared")
                    mods->blankIfParameter.push_back({t.begin, t.end});
            }
            Next();
        }
    }

    // Reads a type: a name with optional template arguments, or "unsigned int".
    ParsedType Type()
    {
        const Token& t = Peek();
        if (t.kind != Token::Ident)
            Fail(t, "expected a type, found '" + Str(t) + "'");
        std::string name = ExpectIdent("a type");
        if (name == "unsigned" && Peek().kind == Token::Ident) {
            Next();
            name = "uint";
        }
        std::string templateText;
        if (IsPunct(Peek(), '<')) {
            const Token& open = Next();
            int depth = 1;
            const uint32_t begin = Peek().begin;
            uint32_t end = begin;
            while (depth > 0) {
                const Token& x = Next();
                if (x.kind == Token::End)
                    Fail(open, "'<' without matching '>'");
                if (IsPunct(x, '<'))
                    ++depth;
                else if (IsPunct(x, '>'))
                    --depth;
                if (depth > 0)
                    end = x.end;
            }
            templateText = std::string(m_text.substr(begin, end - begin));
        }
        return Resolve(t, name, templateText);
    }

    ParsedType Resolve(const Token& at, const std::string& name, const std::string& templateText)
    {
        ParsedType type;
        type.name = name;
        type.templateText = templateText;
        if (auto it = m_typedefs.find(name); it != m_typedefs.end())
            return it->second;
        if (NumericFromName(name, type))
            return type;
        if (name == "void") {
            type.type = VariableType::Void;
            return type;
        }
        if (name == "vector" || name == "matrix") {
            std::vector<std::string> parts = SplitList(templateText);
            const bool isVector = name == "vector";
            ParsedType base;
            if (parts.empty()) {
                base.type = VariableType::Float;
                parts = isVector ? std::vector<std::string>{"float", "4"} : std::vector<std::string>{"float", "4", "4"};
            }
            if (parts.size() != (isVector ? 2u : 3u) || !NumericFromName(Trim(parts[0]), base) ||
                base.cls != VariableClass::Scalar)
                Fail(at, "malformed " + name + " type");
            type.type = base.type;
            const int a = std::atoi(Trim(parts[1]).c_str());
            const int b = isVector ? 1 : std::atoi(Trim(parts[2]).c_str());
            if (a < 1 || a > 4 || b < 1 || b > 4)
                Fail(at, "malformed " + name + " type");
            type.cls = isVector ? VariableClass::Vector : VariableClass::MatrixColumns;
            type.rows = isVector ? 1 : static_cast<uint32_t>(a);
            type.columns = isVector ? static_cast<uint32_t>(a) : static_cast<uint32_t>(b);
            type.name = isVector ? Trim(parts[0]) + std::to_string(a)
                                 : Trim(parts[0]) + std::to_string(a) + "x" + std::to_string(b);
            return type;
        }
        for (const ObjectName& o : kObjects) {
            if (name == o.name) {
                type.cls = VariableClass::Object;
                type.type = o.type;
                if (o.type == VariableType::StructuredBuffer || o.type == VariableType::RWStructuredBuffer ||
                    o.type == VariableType::AppendStructuredBuffer ||
                    o.type == VariableType::ConsumeStructuredBuffer) {
                    const std::string element = Trim(templateText);
                    for (size_t i = 0; i < m_effect.structs.size(); ++i)
                        if (m_effect.structs[i].name == element)
                            type.elementStruct = static_cast<int32_t>(i);
                }
                return type;
            }
        }
        for (size_t i = 0; i < m_effect.structs.size(); ++i) {
            if (m_effect.structs[i].name == name) {
                type.cls = VariableClass::Struct;
                type.type = VariableType::Void;
                type.structIndex = static_cast<int32_t>(i);
                return type;
            }
        }
        Fail(at, "unknown type '" + name + "'");
    }

    static std::string Trim(const std::string& s)
    {
        size_t b = 0, e = s.size();
        while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\n' || s[b] == '\r'))
            ++b;
        while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\n' || s[e - 1] == '\r'))
            --e;
        return s.substr(b, e - b);
    }

    static std::vector<std::string> SplitList(const std::string& s)
    {
        std::vector<std::string> parts;
        if (Trim(s).empty())
            return parts;
        std::string current;
        for (char c : s) {
            if (c == ',') {
                parts.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        parts.push_back(current);
        return parts;
    }

    void ArrayDims(ParsedType& type)
    {
        while (IsPunct(Peek(), '[')) {
            const Token& open = Next();
            if (IsPunct(Peek(), ']'))
                Fail(open, "array size missing");
            ParsedValue v = Expression();
            if (v.numbers.size() != 1 || v.numbers[0] < 1 || v.numbers[0] > 65536 ||
                v.numbers[0] != std::floor(v.numbers[0]))
                Fail(open, "array size must be a positive constant");
            type.arrayDims.push_back(static_cast<uint32_t>(v.numbers[0]));
            Expect(']', "after the array size");
        }
    }

    // -- declarations --
    void Declaration(int32_t cbuffer)
    {
        const uint32_t declBegin = Peek().begin;
        Modifiers mods;
        SkipModifiers(&mods);
        const Token& typeToken = Peek();
        const bool isStruct = IsIdent(typeToken, "struct");
        ParsedType type = isStruct ? StructDefinition() : Type();
        if (isStruct && IsPunct(Peek(), ';')) {
            Next();
            return;
        }
        const std::string returnType(m_text.substr(typeToken.begin, Peek().begin - typeToken.begin));

        bool firstDeclarator = true;
        bool blankWhole = false;
        std::vector<std::pair<uint32_t, uint32_t>> blanks;
        while (true) {
            const Token& nameToken = Peek();
            const std::string name = ExpectIdent("a name");
            if (firstDeclarator && IsPunct(Peek(), '(')) {
                if (cbuffer >= 0)
                    Fail(nameToken, "functions are not allowed in a cbuffer");
                Function(nameToken, name, returnType);
                return;
            }
            firstDeclarator = false;
            ParsedVariable var;
            var.name = name;
            var.type = type;
            var.location = nameToken.location;
            var.cbuffer = cbuffer;
            ArrayDims(var.type);
            Clauses(var);
            if (IsPunct(Peek(), '<')) {
                const uint32_t begin = Peek().begin;
                var.annotations = Annotations();
                blanks.push_back({begin, m_tokens[m_index - 1].end});
            }
            const bool isParameter = !mods.isStatic && !mods.isGroupShared;
            const VariableType vt = var.type.cls == VariableClass::Object ? var.type.type : VariableType::Void;
            if (var.type.cls == VariableClass::Object && (IsStateType(vt) || IsShaderType(vt) ||
                                                          vt == VariableType::String ||
                                                          vt == VariableType::RenderTargetView ||
                                                          vt == VariableType::DepthStencilView))
                blankWhole = true;
            if (IsPunct(Peek(), '{') || IsPunct(Peek(), '=')) {
                const uint32_t begin = Peek().begin;
                Initializer(var, isParameter);
                if (isParameter || vt == VariableType::Sampler)
                    blanks.push_back({begin, m_tokens[m_index - 1].end});
            } else if (vt == VariableType::Sampler) {
                var.stateBlock = static_cast<int32_t>(m_effect.samplers.size());
                m_effect.samplers.push_back(SamplerDesc{});
            } else if (IsStateType(vt)) {
                var.stateBlock = NewStateBlock(vt);
            }
            if (isParameter) {
                if (cbuffer >= 0 && var.type.cls == VariableClass::Object)
                    Fail(nameToken, "'" + name + "': only numeric variables belong in a cbuffer");
                if (!var.type.arrayDims.empty() && var.type.cls == VariableClass::Object)
                    Fail(nameToken, "'" + name + "': arrays of " + var.type.name + " are not supported");
                if (cbuffer >= 0)
                    m_effect.cbuffers[cbuffer].variables.push_back(static_cast<uint32_t>(m_effect.variables.size()));
                m_effect.variables.push_back(std::move(var));
            }
            if (IsPunct(Peek(), ',')) {
                Next();
                continue;
            }
            const Token& semi = Peek();
            Expect(';', "after the declaration");
            if (blankWhole) {
                Blank(declBegin, semi.end);
            } else {
                for (const auto& b : blanks)
                    Blank(b.first, b.second);
                if (!mods.isStatic && !mods.isGroupShared)
                    for (const auto& b : mods.blankIfParameter)
                        Blank(b.first, b.second);
            }
            return;
        }
    }

    // `: semantic`, `: register(x#)`, `: packoffset(c#.x)` in any number.
    void Clauses(ParsedVariable& var)
    {
        while (IsPunct(Peek(), ':')) {
            Next();
            const Token& t = Peek();
            const std::string word = ExpectIdent("a semantic, register or packoffset");
            if (word == "register") {
                Register(t, var);
            } else if (word == "packoffset") {
                PackOffset(t, var);
            } else {
                var.semantic = word;
            }
        }
    }

    void Register(const Token& at, ParsedVariable& var)
    {
        Expect('(', "after register");
        bool found = false;
        while (!IsPunct(Peek(), ')')) {
            const Token& t = Next();
            if (t.kind == Token::End)
                Fail(at, "unterminated register");
            const std::string_view w = Text(t);
            if (t.kind == Token::Ident && w.size() >= 2 && std::strchr("tsubcTSUBC", w[0]) != nullptr &&
                IsDigit(w[1])) {
                bool digits = true;
                for (size_t i = 1; i < w.size(); ++i)
                    digits = digits && IsDigit(w[i]);
                if (!digits)
                    continue;
                var.registerClass = static_cast<char>(w[0] | 0x20);
                var.registerIndex = std::atoi(std::string(w.substr(1)).c_str());
                found = true;
            }
        }
        Next();
        if (!found)
            Fail(at, "malformed register");
        if (var.registerClass == 'c')
            var.packOffset = var.registerIndex * 16;
    }

    void PackOffset(const Token& at, ParsedVariable& var)
    {
        Expect('(', "after packoffset");
        const Token& t = Next();
        const std::string_view w = Text(t);
        if (t.kind != Token::Ident || w.size() < 2 || (w[0] != 'c' && w[0] != 'C'))
            Fail(at, "malformed packoffset");
        int offset = 16 * std::atoi(std::string(w.substr(1)).c_str());
        if (IsPunct(Peek(), '.')) {
            Next();
            const std::string comp = ExpectIdent("a component");
            static const char* const comps = "xyzw";
            const char* p = comp.size() == 1 ? std::strchr(comps, comp[0]) : nullptr;
            if (p == nullptr)
                Fail(at, "malformed packoffset");
            offset += 4 * static_cast<int>(p - comps);
        }
        Expect(')', "after packoffset");
        var.packOffset = offset;
    }

    std::vector<ParsedAnnotation> Annotations()
    {
        std::vector<ParsedAnnotation> result;
        Expect('<', "");
        while (!IsPunct(Peek(), '>')) {
            const Token& t = Peek();
            if (t.kind == Token::End)
                Fail(t, "unterminated annotation list");
            ParsedAnnotation a;
            SkipModifiers(nullptr);
            a.type = Type();
            a.name = ExpectIdent("an annotation name");
            ArrayDims(a.type);
            Expect('=', "in the annotation");
            a.value = Value();
            if (a.type.type == VariableType::String && !a.value.isString)
                Fail(t, "annotation '" + a.name + "' needs a string");
            if (a.type.type != VariableType::String && a.value.isString)
                Fail(t, "annotation '" + a.name + "' is not a string");
            if (a.type.cls == VariableClass::Object && a.type.type != VariableType::String)
                Fail(t, "annotation '" + a.name + "' has an unsupported type");
            Expect(';', "after the annotation");
            result.push_back(std::move(a));
        }
        Next();
        return result;
    }

    int32_t NewStateBlock(VariableType t)
    {
        switch (t) {
        case VariableType::Blend:
            m_effect.blends.push_back(BlendDesc{});
            return static_cast<int32_t>(m_effect.blends.size() - 1);
        case VariableType::DepthStencil:
            m_effect.depthStencils.push_back(DepthStencilDesc{});
            return static_cast<int32_t>(m_effect.depthStencils.size() - 1);
        case VariableType::Rasterizer:
            m_effect.rasterizers.push_back(RasterizerDesc{});
            return static_cast<int32_t>(m_effect.rasterizers.size() - 1);
        default:
            m_effect.samplers.push_back(SamplerDesc{});
            return static_cast<int32_t>(m_effect.samplers.size() - 1);
        }
    }

    void Initializer(ParsedVariable& var, bool isParameter)
    {
        const VariableType vt = var.type.cls == VariableClass::Object ? var.type.type : VariableType::Void;
        const bool hasBlock = vt == VariableType::Sampler || IsStateType(vt);
        if (IsPunct(Peek(), '{')) {
            if (!hasBlock)
                Fail(Peek(), "'" + var.name + "' takes no state block");
            var.stateBlock = NewStateBlock(vt);
            StateBlock(vt, var.stateBlock);
            return;
        }
        Next(); // '='
        if (hasBlock) {
            const Token& t = Peek();
            if (IsIdent(t, "sampler_state") || IsIdent(t, "SamplerState") || IsIdent(t, "BlendState") ||
                IsIdent(t, "DepthStencilState") || IsIdent(t, "RasterizerState"))
                Next();
            var.stateBlock = NewStateBlock(vt);
            StateBlock(vt, var.stateBlock);
            return;
        }
        if (IsShaderType(vt)) {
            var.shader = ShaderExpression(StageOfShaderType(vt), nullptr);
            return;
        }
        if (!isParameter) {
            // Static and groupshared initialisers belong to glslang. A static const number is
            // remembered for array sizes and other constants; anything else is skipped.
            const size_t start = m_index;
            try {
                const ParsedValue v = Value();
                if (IsPunct(Peek(), ',') || IsPunct(Peek(), ';')) {
                    if (var.type.arrayDims.empty() && !v.isString && v.numbers.size() == 1)
                        m_constants[var.name] = v.numbers[0];
                    return;
                }
            } catch (const ParseError&) {
            }
            m_index = start;
            int depth = 0;
            while (true) {
                const Token& t = Peek();
                if (t.kind == Token::End)
                    Fail(t, "unterminated initialiser");
                if (depth == 0 && (IsPunct(t, ',') || IsPunct(t, ';')))
                    return;
                if (IsPunct(t, '(') || IsPunct(t, '{') || IsPunct(t, '['))
                    ++depth;
                else if (IsPunct(t, ')') || IsPunct(t, '}') || IsPunct(t, ']'))
                    --depth;
                Next();
            }
        }
        var.hasInitializer = true;
        var.initializer = Value();
        if (var.initializer.isString != (vt == VariableType::String))
            Fail(var.location, "initial value of '" + var.name + "' does not fit its type");
    }

    void StateBlock(VariableType kind, int32_t index)
    {
        Expect('{', "opening the state block");
        while (!IsPunct(Peek(), '}')) {
            const Token& nameToken = Peek();
            const std::string name = ExpectIdent("a state name");
            int stateIndex = -1;
            if (IsPunct(Peek(), '[')) {
                Next();
                ParsedValue v = Expression();
                if (v.numbers.size() != 1 || v.numbers[0] < 0 || v.numbers[0] > 7)
                    Fail(nameToken, "state index out of range");
                stateIndex = static_cast<int>(v.numbers[0]);
                Expect(']', "after the state index");
            }
            Expect('=', "in the state assignment");
            std::string ident;
            std::vector<double> numbers;
            const Token& valueToken = Peek();
            if (valueToken.kind == Token::Ident && !IsPunct(Peek(1), '(') && !IsIdent(valueToken, "true") &&
                !IsIdent(valueToken, "false")) {
                ident = Str(valueToken);
                Next();
            } else {
                numbers = Value().numbers;
            }
            Expect(';', "after the state assignment");
            std::string reason;
            bool ok = false;
            switch (kind) {
            case VariableType::Blend:
                ok = ApplyBlendState(m_effect.blends[index], name, stateIndex, ident, numbers, reason);
                break;
            case VariableType::DepthStencil:
                ok = ApplyDepthStencilState(m_effect.depthStencils[index], name, stateIndex, ident, numbers, reason);
                break;
            case VariableType::Rasterizer:
                ok = ApplyRasterizerState(m_effect.rasterizers[index], name, stateIndex, ident, numbers, reason);
                break;
            default:
                ok = ApplySamplerState(m_effect.samplers[index], name, stateIndex, ident, numbers, reason);
                break;
            }
            if (!ok)
                Fail(nameToken, reason);
        }
        Next();
    }

    // CompileShader(profile, Entry(args)) | compile profile Entry(args) | NULL | variable.
    // `expected` checks the profile's stage; a null pointer for `passStage` means a variable
    // initialiser.
    ShaderRef ShaderExpression(ShaderStage expected, const char* setter)
    {
        ShaderRef ref;
        const Token& t = Peek();
        ref.location = t.location;
        if (IsIdent(t, "NULL") || (t.kind == Token::Number && Text(t) == "0")) {
            Next();
            ref.kind = ShaderRef::Kind::Null;
            return ref;
        }
        if (IsIdent(t, "ConstructGSWithSO"))
            Fail(t, "stream output (ConstructGSWithSO) is not supported");
        const bool isCompileShader = IsIdent(t, "CompileShader");
        const bool isCompile = IsIdent(t, "compile");
        if (!isCompileShader && !isCompile) {
            if (t.kind != Token::Ident)
                Fail(t, "expected a shader, found '" + Str(t) + "'");
            Next();
            ref.kind = ShaderRef::Kind::Variable;
            ref.variable = Str(t);
            return ref;
        }
        Next();
        if (isCompileShader)
            Expect('(', "after CompileShader");
        const Token& profileToken = Peek();
        ref.profile = ExpectIdent("a profile");
        if (!ProfileStage(ref.profile, ref.stage))
            Fail(profileToken, "unknown profile '" + ref.profile + "'");
        if (ref.stage != expected)
            Fail(profileToken, "profile '" + ref.profile + "' does not fit " +
                                   (setter ? std::string(setter) : std::string("this shader variable")));
        if (isCompileShader)
            Expect(',', "after the profile");
        ref.entry = ExpectIdent("an entry function");
        Expect('(', "after the entry function");
        while (!IsPunct(Peek(), ')')) {
            const uint32_t begin = Peek().begin;
            uint32_t end = begin;
            int depth = 0;
            while (true) {
                const Token& x = Peek();
                if (x.kind == Token::End)
                    Fail(t, "unterminated shader arguments");
                if (depth == 0 && (IsPunct(x, ',') || IsPunct(x, ')')))
                    break;
                if (IsPunct(x, '('))
                    ++depth;
                else if (IsPunct(x, ')'))
                    --depth;
                end = x.end;
                Next();
            }
            if (end == begin)
                Fail(Peek(), "empty shader argument");
            ref.args.push_back(std::string(m_text.substr(begin, end - begin)));
            if (IsPunct(Peek(), ','))
                Next();
        }
        Next();
        if (isCompileShader)
            Expect(')', "closing CompileShader");
        ref.kind = ShaderRef::Kind::Compile;
        return ref;
    }

    static bool ProfileStage(const std::string& profile, ShaderStage& stage)
    {
        static const char* const kVersions[] = {"_4_0", "_4_1", "_5_0"};
        if (profile.size() < 6)
            return false;
        const std::string prefix = profile.substr(0, 2);
        std::string version = profile.substr(2, 4);
        bool known = false;
        for (const char* v : kVersions)
            known = known || version == v;
        const std::string rest = profile.substr(6);
        if (!known || !(rest.empty() || rest.rfind("_level_9_", 0) == 0))
            return false;
        for (uint32_t s = 0; s < ShaderStageCount; ++s) {
            if (prefix == StageProfilePrefix(static_cast<ShaderStage>(s))) {
                stage = static_cast<ShaderStage>(s);
                if ((stage == ShaderStage::Hull || stage == ShaderStage::Domain) && version != "_5_0")
                    return false;
                return true;
            }
        }
        return false;
    }

    // -- structs --
    ParsedType StructDefinition()
    {
        const Token& structToken = Next();
        std::string name;
        if (Peek().kind == Token::Ident)
            name = ExpectIdent("a struct name");
        if (!IsPunct(Peek(), '{')) {
            // A use of an already defined struct: `struct S s;`
            return Resolve(structToken, name, "");
        }
        ParsedStruct s;
        s.name = name.empty() ? "(anonymous struct " + std::to_string(m_effect.structs.size()) + ")" : name;
        Next();
        while (!IsPunct(Peek(), '}')) {
            if (Peek().kind == Token::End)
                Fail(structToken, "unterminated struct");
            SkipModifiers(nullptr);
            const ParsedType type = Type();
            while (true) {
                ParsedMember m;
                m.type = type;
                m.name = ExpectIdent("a member name");
                ArrayDims(m.type);
                while (IsPunct(Peek(), ':')) {
                    Next();
                    m.semantic = ExpectIdent("a semantic");
                }
                s.members.push_back(std::move(m));
                if (!IsPunct(Peek(), ','))
                    break;
                Next();
            }
            Expect(';', "after the struct member");
        }
        Next();
        m_effect.structs.push_back(std::move(s));
        ParsedType type;
        type.name = m_effect.structs.back().name;
        type.cls = VariableClass::Struct;
        type.type = VariableType::Void;
        type.structIndex = static_cast<int32_t>(m_effect.structs.size() - 1);
        return type;
    }

    // -- cbuffers --
    void CBuffer()
    {
        const Token& keyword = Next();
        ParsedCBuffer cb;
        cb.location = keyword.location;
        cb.name = ExpectIdent("a cbuffer name");
        while (IsPunct(Peek(), ':')) {
            Next();
            const Token& t = Peek();
            const std::string word = ExpectIdent("register");
            if (word != "register")
                Fail(t, "expected register");
            ParsedVariable dummy;
            Register(t, dummy);
            if (dummy.registerClass != 'b')
                Fail(t, "a cbuffer takes a b register");
            cb.registerIndex = dummy.registerIndex;
        }
        for (const ParsedCBuffer& other : m_effect.cbuffers)
            if (other.name == cb.name)
                Fail(keyword, "cbuffer '" + cb.name + "' declared twice");
        const int32_t index = static_cast<int32_t>(m_effect.cbuffers.size());
        m_effect.cbuffers.push_back(cb);
        Expect('{', "opening the cbuffer");
        while (!IsPunct(Peek(), '}')) {
            if (Peek().kind == Token::End)
                Fail(keyword, "unterminated cbuffer");
            if (IsPunct(Peek(), ';')) {
                Next();
                continue;
            }
            Declaration(index);
        }
        Next();
        if (IsPunct(Peek(), ';'))
            Next();
    }

    // -- functions --
    void Function(const Token& nameToken, const std::string& name, const std::string& returnType)
    {
        ParsedFunction f;
        f.name = name;
        f.returnType = Trim(returnType);
        f.attributes = m_attributes;
        f.location = nameToken.location;
        Expect('(', "");
        while (!IsPunct(Peek(), ')')) {
            const uint32_t begin = Peek().begin;
            uint32_t end = begin;
            int depth = 0;
            int angle = 0;
            bool afterAssign = false;
            ParsedParameter p;
            std::string lastIdent;
            while (true) {
                const Token& t = Peek();
                if (t.kind == Token::End)
                    Fail(nameToken, "unterminated parameter list");
                if (depth == 0 && angle == 0 && (IsPunct(t, ',') || IsPunct(t, ')')))
                    break;
                if (IsPunct(t, '(') || IsPunct(t, '['))
                    ++depth;
                else if (IsPunct(t, ')') || IsPunct(t, ']'))
                    --depth;
                else if (IsPunct(t, '<') && !afterAssign)
                    ++angle;
                else if (IsPunct(t, '>') && !afterAssign && angle > 0)
                    --angle;
                else if (IsPunct(t, '=') || IsPunct(t, ':'))
                    afterAssign = true;
                if (t.kind == Token::Ident && depth == 0 && angle == 0 && !afterAssign) {
                    if (Text(t) == "uniform")
                        p.isUniform = true;
                    lastIdent = Str(t);
                }
                end = t.end;
                Next();
            }
            p.text = std::string(m_text.substr(begin, end - begin));
            p.name = lastIdent;
            if (!p.text.empty() && p.text != "void")
                f.parameters.push_back(std::move(p));
            if (IsPunct(Peek(), ','))
                Next();
        }
        Next();
        if (IsPunct(Peek(), ':')) {
            Next();
            f.semantic = ExpectIdent("a semantic");
        }
        if (IsPunct(Peek(), '{')) {
            SkipGroup('{', '}');
            f.hasBody = true;
        } else {
            Expect(';', "after the function declaration");
        }
        for (ParsedFunction& existing : m_effect.functions) {
            if (existing.name == f.name && !existing.hasBody && f.hasBody) {
                existing = std::move(f);
                return;
            }
        }
        m_effect.functions.push_back(std::move(f));
    }

    // -- techniques --
    void Technique()
    {
        const Token& keyword = Next();
        ParsedTechnique tech;
        if (Peek().kind == Token::Ident)
            tech.name = ExpectIdent("a technique name");
        if (IsPunct(Peek(), '<'))
            tech.annotations = Annotations();
        Expect('{', "opening the technique");
        while (!IsPunct(Peek(), '}')) {
            const Token& t = Peek();
            if (!IsIdent(t, "pass"))
                Fail(t, "expected a pass, found '" + Str(t) + "'");
            tech.passes.push_back(Pass());
        }
        const Token& close = Next();
        uint32_t end = close.end;
        if (IsPunct(Peek(), ';'))
            end = Next().end;
        Blank(keyword.begin, end);
        m_effect.techniques.push_back(std::move(tech));
    }

    ParsedPass Pass()
    {
        const Token& keyword = Next();
        ParsedPass pass;
        pass.location = keyword.location;
        if (Peek().kind == Token::Ident)
            pass.name = ExpectIdent("a pass name");
        if (IsPunct(Peek(), '<'))
            pass.annotations = Annotations();
        Expect('{', "opening the pass");
        static const char* const kSetters[ShaderStageCount] = {"SetVertexShader", "SetHullShader",
                                                               "SetDomainShader", "SetGeometryShader",
                                                               "SetPixelShader",  "SetComputeShader"};
        while (!IsPunct(Peek(), '}')) {
            const Token& t = Peek();
            if (t.kind != Token::Ident)
                Fail(t, "expected a state assignment in pass '" + pass.name + "', found '" + Str(t) + "'");
            const std::string state = Str(t);
            Next();
            int stage = -1;
            for (uint32_t s = 0; s < ShaderStageCount; ++s)
                if (state == kSetters[s])
                    stage = static_cast<int>(s);
            if (stage < 0 && state != "SetBlendState" && state != "SetDepthStencilState" &&
                state != "SetRasterizerState")
                Fail(t, "unknown state '" + state + "' in pass '" + pass.name + "'");
            Expect('(', ("after " + state).c_str());
            if (stage >= 0) {
                pass.shaders[stage] = ShaderExpression(static_cast<ShaderStage>(stage), kSetters[stage]);
            } else if (state == "SetBlendState") {
                pass.setsBlend = true;
                pass.blendLocation = Peek().location;
                pass.blendVariable = StateVariable();
                Expect(',', "after the blend state");
                const ParsedValue factor = Expression();
                if (factor.numbers.size() != 4)
                    Fail(t, "SetBlendState needs a float4 blend factor");
                for (int i = 0; i < 4; ++i)
                    pass.blendFactor[i] = static_cast<float>(factor.numbers[i]);
                Expect(',', "after the blend factor");
                pass.sampleMask = UIntValue(t, "sample mask");
            } else if (state == "SetDepthStencilState") {
                pass.setsDepthStencil = true;
                pass.depthStencilLocation = Peek().location;
                pass.depthStencilVariable = StateVariable();
                Expect(',', "after the depth-stencil state");
                pass.stencilRef = UIntValue(t, "stencil reference");
            } else {
                pass.setsRasterizer = true;
                pass.rasterizerLocation = Peek().location;
                pass.rasterizerVariable = StateVariable();
            }
            Expect(')', ("closing " + state).c_str());
            Expect(';', ("after " + state).c_str());
        }
        Next();
        return pass;
    }

    std::string StateVariable()
    {
        const Token& t = Peek();
        if (IsIdent(t, "NULL") || (t.kind == Token::Number && Text(t) == "0")) {
            Next();
            return std::string();
        }
        return ExpectIdent("a state variable or NULL");
    }

    uint32_t UIntValue(const Token& at, const char* what)
    {
        const ParsedValue v = Expression();
        if (v.numbers.size() != 1 || v.numbers[0] < -2147483648.0 || v.numbers[0] > 4294967295.0)
            Fail(at, std::string("malformed ") + what);
        const double x = v.numbers[0];
        return x < 0 ? static_cast<uint32_t>(static_cast<int32_t>(x)) : static_cast<uint32_t>(x);
    }

    // -- constant values --
    // Lists, parentheses and signs nest by recursion: a hostile text must not exhaust the
    // stack, so the depth is limited far beyond what an effect writes.
    static constexpr int kMaxNesting = 256;
    struct Nesting {
        Nesting(const Parser& parser, const Token& at) : m_depth(parser.m_nesting)
        {
            if (++m_depth > kMaxNesting) {
                --m_depth;
                parser.Fail(at, "values nested too deeply");
            }
        }
        ~Nesting() { --m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        int& m_depth;
    };

    ParsedValue Value()
    {
        const Token& t = Peek();
        const Nesting nesting(*this, t);
        if (IsPunct(t, '{')) {
            Next();
            ParsedValue list;
            while (!IsPunct(Peek(), '}')) {
                ParsedValue item = Value();
                if (item.isString)
                    Fail(t, "strings are not allowed in a list");
                list.numbers.insert(list.numbers.end(), item.numbers.begin(), item.numbers.end());
                if (!IsPunct(Peek(), ','))
                    break;
                Next();
            }
            Expect('}', "closing the list");
            return list;
        }
        if (t.kind == Token::String) {
            ParsedValue v;
            v.isString = true;
            while (Peek().kind == Token::String)
                v.text += Unescape(Text(Next()));
            return v;
        }
        return Expression();
    }

    static std::string Unescape(std::string_view quoted)
    {
        std::string out;
        const size_t end = quoted.size() >= 2 && quoted.back() == '"' ? quoted.size() - 1 : quoted.size();
        for (size_t i = 1; i < end; ++i) {
            char c = quoted[i];
            if (c == '\\' && i + 1 < end) {
                c = quoted[++i];
                c = c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == '0' ? '\0' : c;
            }
            out += c;
        }
        return out;
    }

    ParsedValue Expression()
    {
        ParsedValue v = Term();
        while (IsPunct(Peek(), '+') || IsPunct(Peek(), '-')) {
            const Token& op = Next();
            v = Combine(op, v, Term());
        }
        return v;
    }

    ParsedValue Term()
    {
        ParsedValue v = Unary();
        while (IsPunct(Peek(), '*') || IsPunct(Peek(), '/') || IsPunct(Peek(), '%')) {
            const Token& op = Next();
            v = Combine(op, v, Unary());
        }
        return v;
    }

    ParsedValue Combine(const Token& op, const ParsedValue& a, const ParsedValue& b)
    {
        if (a.isString || b.isString || a.numbers.empty() || b.numbers.empty() ||
            (a.numbers.size() != b.numbers.size() && a.numbers.size() != 1 && b.numbers.size() != 1))
            Fail(op, "operands of '" + Str(op) + "' do not fit");
        const size_t n = std::max(a.numbers.size(), b.numbers.size());
        ParsedValue r;
        const char c = m_text[op.begin];
        for (size_t i = 0; i < n; ++i) {
            const double x = a.numbers[a.numbers.size() == 1 ? 0 : i];
            const double y = b.numbers[b.numbers.size() == 1 ? 0 : i];
            double z = 0;
            if (c == '+')
                z = x + y;
            else if (c == '-')
                z = x - y;
            else if (c == '*')
                z = x * y;
            else if (c == '/')
                z = x / y;
            else
                z = std::fmod(x, y);
            r.numbers.push_back(z);
        }
        return r;
    }

    ParsedValue Unary()
    {
        const Token& t = Peek();
        const Nesting nesting(*this, t);
        if (IsPunct(t, '-') || IsPunct(t, '+') || IsPunct(t, '!')) {
            Next();
            ParsedValue v = Unary();
            if (v.isString)
                Fail(t, "a string cannot be negated");
            for (double& x : v.numbers)
                x = IsPunct(t, '-') ? -x : IsPunct(t, '!') ? (x == 0 ? 1.0 : 0.0) : x;
            return v;
        }
        return Primary();
    }

    ParsedValue Primary()
    {
        const Token& t = Peek();
        ParsedValue v;
        if (t.kind == Token::Number) {
            Next();
            v.numbers.push_back(NumberValue(t));
            return v;
        }
        if (IsIdent(t, "true") || IsIdent(t, "TRUE") || IsIdent(t, "false") || IsIdent(t, "FALSE")) {
            Next();
            v.numbers.push_back(Text(t)[0] == 't' || Text(t)[0] == 'T' ? 1.0 : 0.0);
            return v;
        }
        if (IsPunct(t, '(')) {
            Next();
            v = Expression();
            Expect(')', "closing the parenthesis");
            return v;
        }
        if (t.kind == Token::Ident && IsPunct(Peek(1), '(')) {
            ParsedType type;
            const std::string name = Str(t);
            if (!NumericFromName(name, type) && name != "vector" && name != "matrix")
                Fail(t, "'" + name + "' is not a constant");
            Next();
            Next();
            while (!IsPunct(Peek(), ')')) {
                ParsedValue arg = Value();
                if (arg.isString)
                    Fail(t, "strings are not allowed in '" + name + "'");
                v.numbers.insert(v.numbers.end(), arg.numbers.begin(), arg.numbers.end());
                if (!IsPunct(Peek(), ','))
                    break;
                Next();
            }
            Expect(')', "closing the constructor");
            const size_t count = type.rows * type.columns;
            if (v.numbers.size() == 1 && count > 1)
                v.numbers.assign(count, v.numbers[0]);
            else if (name != "vector" && name != "matrix" && v.numbers.size() != count)
                Fail(t, "'" + name + "' needs " + std::to_string(count) + " values, found " +
                            std::to_string(v.numbers.size()));
            return v;
        }
        if (t.kind == Token::Ident) {
            const auto it = m_constants.find(Str(t));
            if (it != m_constants.end()) {
                Next();
                v.numbers.push_back(it->second);
                return v;
            }
        }
        if (t.kind == Token::End)
            Fail(t, "expected a value, found the end of the text");
        Fail(t, "expected a constant value, found '" + Str(t) + "'");
    }

    double NumberValue(const Token& t) const
    {
        std::string s(Text(t));
        const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
        while (!s.empty() && std::strchr(hex ? "uUlL" : "fFhHuUlL", s.back()) != nullptr)
            s.pop_back();
        if (hex)
            return static_cast<double>(std::strtoull(s.c_str() + 2, nullptr, 16));
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        if (end == nullptr || *end != '\0')
            Fail(t, "malformed number '" + std::string(Text(t)) + "'");
        return v;
    }

    // -- checks after parsing --
    void Validate()
    {
        for (const ParsedTechnique& tech : m_effect.techniques) {
            for (const ParsedPass& pass : tech.passes) {
                for (uint32_t s = 0; s < ShaderStageCount; ++s) {
                    const ShaderRef& ref = pass.shaders[s];
                    if (ref.kind == ShaderRef::Kind::Variable) {
                        const int32_t v = m_effect.FindVariable(ref.variable);
                        if (v < 0 || !IsShaderType(m_effect.variables[v].type.type) ||
                            m_effect.variables[v].type.cls != VariableClass::Object)
                            Fail(ref.location, "'" + ref.variable + "' is not a shader variable");
                        if (StageOfShaderType(m_effect.variables[v].type.type) != static_cast<ShaderStage>(s))
                            Fail(ref.location, "shader variable '" + ref.variable + "' is of another stage");
                    }
                }
                CheckState(pass.setsBlend, pass.blendVariable, VariableType::Blend, pass.blendLocation);
                CheckState(pass.setsDepthStencil, pass.depthStencilVariable, VariableType::DepthStencil,
                           pass.depthStencilLocation);
                CheckState(pass.setsRasterizer, pass.rasterizerVariable, VariableType::Rasterizer,
                           pass.rasterizerLocation);
            }
        }
        for (size_t i = 0; i < m_effect.variables.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (m_effect.variables[i].name == m_effect.variables[j].name)
                    Fail(m_effect.variables[i].location, "'" + m_effect.variables[i].name + "' declared twice");
    }

    void CheckState(bool sets, const std::string& name, VariableType type, const SourceLocation& at)
    {
        if (!sets || name.empty())
            return;
        const int32_t v = m_effect.FindVariable(name);
        if (v < 0 || m_effect.variables[v].type.type != type || m_effect.variables[v].type.cls != VariableClass::Object)
            Fail(at, "'" + name + "' is not a " +
                         (type == VariableType::Blend        ? "BlendState"
                          : type == VariableType::DepthStencil ? "DepthStencilState"
                                                               : "RasterizerState") +
                         " variable");
    }

    std::string_view m_text;
    ParsedEffect& m_effect;
    std::vector<Token> m_tokens;
    size_t m_index = 0;
    std::string m_attributes;
    std::map<std::string, ParsedType> m_typedefs;
    std::map<std::string, double> m_constants; // static const numbers
    mutable int m_nesting = 0;                    // values open in Value and Unary
};

} // namespace

std::string ParsedEffect::Where(const SourceLocation& location) const
{
    const std::string& file = location.file < files.size() ? files[location.file] : files.front();
    return file + "(" + std::to_string(location.line) + "," + std::to_string(location.column) + ")";
}

const ParsedFunction* ParsedEffect::FindFunction(const std::string& name) const
{
    for (const ParsedFunction& f : functions)
        if (f.name == name)
            return &f;
    return nullptr;
}

int32_t ParsedEffect::FindVariable(const std::string& name) const
{
    for (size_t i = 0; i < variables.size(); ++i)
        if (variables[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

bool ParseEffect(const std::string& sourceName, std::string_view text, ParsedEffect& effect, std::string& errors)
{
    effect = ParsedEffect{};
    Parser parser(sourceName, text, effect);
    try {
        parser.Run();
    } catch (const ParseError& e) {
        errors += effect.Where(e.location) + ": error: " + e.message + "\n";
        return false;
    }
    return true;
}

} // namespace Orvane::Fx::Detail
