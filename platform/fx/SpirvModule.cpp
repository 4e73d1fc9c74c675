#include "platform/fx/SpirvModule.h"

namespace Orvane::Fx::Detail {

namespace {
const std::string kEmpty;
constexpr uint32_t kMagic = 0x07230203u;
} // namespace

bool SpirvModule::Parse(const std::vector<uint32_t>& words, std::string& error)
{
    *this = SpirvModule{};
    if (words.size() < 5 || words[0] != kMagic) {
        error = "not a SPIR-V module";
        return false;
    }
    m_words = words;
    uint32_t offset = 5;
    while (offset < m_words.size()) {
        const uint32_t wordCount = m_words[offset] >> 16;
        const uint32_t opcode = m_words[offset] & 0xFFFFu;
        if (wordCount == 0 || offset + wordCount > m_words.size()) {
            error = "truncated SPIR-V instruction";
            return false;
        }
        const Instruction ins{offset, opcode, wordCount};
        const uint32_t index = static_cast<uint32_t>(m_instructions.size());
        m_instructions.push_back(ins);
        switch (opcode) {
        case SpvOp::Name:
            m_names[Operand(ins, 0)] = LiteralString(ins, 1);
            break;
        case SpvOp::MemberName:
            m_memberNames[{Operand(ins, 0), Operand(ins, 1)}] = LiteralString(ins, 2);
            break;
        case SpvOp::EntryPoint:
            if (m_entryFunction == 0) {
                m_executionModel = Operand(ins, 0);
                m_entryFunction = Operand(ins, 1);
            }
            break;
        case SpvOp::Decorate:
        case SpvOp::DecorateId:
        case SpvOp::DecorateString:
            m_decorations.insert({Operand(ins, 0), index});
            break;
        case SpvOp::MemberDecorate:
        case SpvOp::MemberDecorateString:
            m_memberDecorations.insert({{Operand(ins, 0), Operand(ins, 1)}, index});
            break;
        case SpvOp::Variable:
            m_definitions[Operand(ins, 1)] = index;
            if (Operand(ins, 2) != 7) // not Function storage
                m_globals.push_back(Operand(ins, 1));
            break;
        case SpvOp::Constant:
        case SpvOp::Function:
            m_definitions[Operand(ins, 1)] = index;
            break;
        default:
            if (opcode >= SpvOp::TypeVoid && opcode <= 39) // OpTypeVoid .. OpTypeForwardPointer
                m_definitions[Operand(ins, 0)] = index;
            break;
        }
        offset += wordCount;
    }
    return true;
}

std::string SpirvModule::LiteralString(const Instruction& ins, uint32_t firstOperand) const
{
    std::string s;
    for (uint32_t w = ins.offset + 1 + firstOperand; w < ins.offset + ins.wordCount; ++w) {
        for (int b = 0; b < 4; ++b) {
            const char c = static_cast<char>((m_words[w] >> (8 * b)) & 0xFFu);
            if (c == '\0')
                return s;
            s += c;
        }
    }
    return s;
}

const std::string& SpirvModule::Name(uint32_t id) const
{
    const auto it = m_names.find(id);
    return it == m_names.end() ? kEmpty : it->second;
}

const std::string& SpirvModule::MemberName(uint32_t type, uint32_t member) const
{
    const auto it = m_memberNames.find({type, member});
    return it == m_memberNames.end() ? kEmpty : it->second;
}

bool SpirvModule::Decoration(uint32_t id, uint32_t decoration, uint32_t* value, uint32_t* valueOffset) const
{
    const auto range = m_decorations.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) {
        const Instruction& ins = m_instructions[it->second];
        if (Operand(ins, 1) != decoration)
            continue;
        if (value)
            *value = Operand(ins, 2);
        if (valueOffset)
            *valueOffset = ins.wordCount > 3 ? ins.offset + 3 : 0;
        return true;
    }
    return false;
}

bool SpirvModule::MemberDecoration(uint32_t type, uint32_t member, uint32_t decoration, uint32_t* value,
                                   uint32_t* valueOffset) const
{
    const auto range = m_memberDecorations.equal_range({type, member});
    for (auto it = range.first; it != range.second; ++it) {
        const Instruction& ins = m_instructions[it->second];
        if (Operand(ins, 2) != decoration)
            continue;
        if (value)
            *value = Operand(ins, 3);
        if (valueOffset)
            *valueOffset = ins.wordCount > 4 ? ins.offset + 4 : 0;
        return true;
    }
    return false;
}

std::string SpirvModule::DecorationString(uint32_t id, uint32_t decoration) const
{
    const auto range = m_decorations.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) {
        const Instruction& ins = m_instructions[it->second];
        if (ins.opcode == SpvOp::DecorateString && Operand(ins, 1) == decoration)
            return LiteralString(ins, 2);
    }
    return std::string();
}

const SpirvModule::Instruction* SpirvModule::Definition(uint32_t id) const
{
    const auto it = m_definitions.find(id);
    return it == m_definitions.end() ? nullptr : &m_instructions[it->second];
}

uint32_t SpirvModule::PointeeType(uint32_t pointerType) const
{
    const Instruction* p = Definition(pointerType);
    return p && p->opcode == SpvOp::TypePointer ? Operand(*p, 2) : 0;
}

uint32_t SpirvModule::VariableType(uint32_t variable) const
{
    const Instruction* v = Definition(variable);
    return v && v->opcode == SpvOp::Variable ? PointeeType(Operand(*v, 0)) : 0;
}

uint32_t SpirvModule::VariableStorage(uint32_t variable) const
{
    const Instruction* v = Definition(variable);
    return v && v->opcode == SpvOp::Variable ? Operand(*v, 2) : ~0u;
}

bool SpirvModule::ConstantValue(uint32_t id, uint32_t& value) const
{
    const Instruction* c = Definition(id);
    if (!c || c->opcode != SpvOp::Constant || c->wordCount < 4)
        return false;
    value = Operand(*c, 2);
    return true;
}

void SpirvModule::InsertAfter(uint32_t instructionIndex, std::vector<uint32_t> words)
{
    m_insertions.insert({instructionIndex, std::move(words)});
}

std::vector<uint32_t> SpirvModule::Finish() const
{
    std::vector<uint32_t> out(m_words.begin(), m_words.begin() + 5);
    out.reserve(m_words.size() + 16);
    for (uint32_t i = 0; i < m_instructions.size(); ++i) {
        const Instruction& ins = m_instructions[i];
        out.insert(out.end(), m_words.begin() + ins.offset, m_words.begin() + ins.offset + ins.wordCount);
        const auto range = m_insertions.equal_range(i);
        for (auto it = range.first; it != range.second; ++it)
            out.insert(out.end(), it->second.begin(), it->second.end());
    }
    return out;
}

} // namespace Orvane::Fx::Detail
