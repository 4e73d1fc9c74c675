#pragma once
// A small reader and patcher of SPIR-V modules: instructions, names, decorations, type and
// variable definitions, in-place operand changes and inserted instructions. The effect
// compiler uses it to read layouts and interfaces from glslang's output and to adjust them
// (constant-buffer offsets, image formats, locations, execution modes) before SPIRV-Cross
// writes GLSL.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Orvane::Fx::Detail {

namespace SpvOp {
constexpr uint32_t Name = 5, MemberName = 6, EntryPoint = 15, ExecutionMode = 16, Capability = 17;
constexpr uint32_t TypeVoid = 19, TypeBool = 20, TypeInt = 21, TypeFloat = 22, TypeVector = 23, TypeMatrix = 24;
constexpr uint32_t TypeImage = 25, TypeSampler = 26, TypeSampledImage = 27, TypeArray = 28, TypeRuntimeArray = 29;
constexpr uint32_t TypeStruct = 30, TypePointer = 32, TypeFunction = 33;
constexpr uint32_t Constant = 43, Function = 54, FunctionParameter = 55, FunctionCall = 57, Variable = 59;
constexpr uint32_t ImageTexelPointer = 60, Load = 61, Store = 62, AccessChain = 65, InBoundsAccessChain = 66;
constexpr uint32_t Decorate = 71, MemberDecorate = 72, CopyObject = 83, SampledImage = 86;
constexpr uint32_t ImageRead = 98, ImageWrite = 99;
constexpr uint32_t DecorateId = 332, DecorateString = 5632, MemberDecorateString = 5633;
} // namespace SpvOp

namespace SpvDecoration {
constexpr uint32_t Block = 2, BufferBlock = 3, RowMajor = 4, ColMajor = 5, ArrayStride = 6, MatrixStride = 7;
constexpr uint32_t BuiltIn = 11, Flat = 14, Patch = 15, NonWritable = 24, NonReadable = 25, Location = 30;
constexpr uint32_t Binding = 33, DescriptorSet = 34, Offset = 35;
constexpr uint32_t CounterBuffer = 5634, UserSemantic = 5635;
} // namespace SpvDecoration

namespace SpvStorage {
constexpr uint32_t UniformConstant = 0, Input = 1, Uniform = 2, Output = 3, Workgroup = 4, Private = 6;
constexpr uint32_t StorageBuffer = 12;
} // namespace SpvStorage

class SpirvModule {
public:
    struct Instruction {
        uint32_t offset = 0; // word index of the opcode word
        uint32_t opcode = 0;
        uint32_t wordCount = 0;
    };

    // Answers false (with a reason) for words that are not a well-formed module.
    bool Parse(const std::vector<uint32_t>& words, std::string& error);

    const std::vector<Instruction>& Instructions() const { return m_instructions; }
    uint32_t Word(uint32_t offset) const { return m_words[offset]; }
    void SetWord(uint32_t offset, uint32_t value) { m_words[offset] = value; }
    // Operand i of an instruction (0 is the word after the opcode word).
    uint32_t Operand(const Instruction& ins, uint32_t i) const
    {
        return i + 1 < ins.wordCount ? m_words[ins.offset + 1 + i] : 0;
    }
    std::string LiteralString(const Instruction& ins, uint32_t firstOperand) const;

    const std::string& Name(uint32_t id) const;
    const std::string& MemberName(uint32_t type, uint32_t member) const;

    // Decoration lookup: answers whether present; `valueOffset` is the word index of the first
    // literal (0 when there is none), for patching.
    bool Decoration(uint32_t id, uint32_t decoration, uint32_t* value = nullptr, uint32_t* valueOffset = nullptr) const;
    bool MemberDecoration(uint32_t type, uint32_t member, uint32_t decoration, uint32_t* value = nullptr,
                          uint32_t* valueOffset = nullptr) const;
    std::string DecorationString(uint32_t id, uint32_t decoration) const;

    // The instruction defining a type, constant, global variable or function; null if none.
    const Instruction* Definition(uint32_t id) const;
    // Module-scope variables in declaration order.
    const std::vector<uint32_t>& GlobalVariables() const { return m_globals; }
    uint32_t EntryFunction() const { return m_entryFunction; }
    uint32_t ExecutionModel() const { return m_executionModel; }

    // Type helpers (all answer 0 for ids that are not what is asked).
    uint32_t PointeeType(uint32_t pointerType) const;
    uint32_t VariableType(uint32_t variable) const;     // pointee of the variable's pointer type
    uint32_t VariableStorage(uint32_t variable) const;
    bool ConstantValue(uint32_t id, uint32_t& value) const;

    uint32_t NewId() { return m_words[3]++; }
    void InsertAfter(uint32_t instructionIndex, std::vector<uint32_t> words);
    // The module with every patch and insertion applied.
    std::vector<uint32_t> Finish() const;

private:
    std::vector<uint32_t> m_words;
    std::vector<Instruction> m_instructions;
    std::map<uint32_t, std::string> m_names;
    std::map<std::pair<uint32_t, uint32_t>, std::string> m_memberNames;
    std::multimap<uint32_t, uint32_t> m_decorations;                       // id -> instruction index
    std::multimap<std::pair<uint32_t, uint32_t>, uint32_t> m_memberDecorations; // (type, member) -> index
    std::map<uint32_t, uint32_t> m_definitions;                            // id -> instruction index
    std::vector<uint32_t> m_globals;
    std::multimap<uint32_t, std::vector<uint32_t>> m_insertions;
    uint32_t m_entryFunction = 0;
    uint32_t m_executionModel = 0;
};

} // namespace Orvane::Fx::Detail
