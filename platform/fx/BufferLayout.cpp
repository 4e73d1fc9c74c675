#include "platform/fx/BufferLayout.h"

#include "platform/fx/SpirvModule.h"

#include <algorithm>

namespace Orvane::Fx::Detail {

namespace {

uint32_t RoundUp(uint32_t v, uint32_t a) { return a == 0 ? v : (v + a - 1) / a * a; }

// Component kind of a scalar type; false for anything else.
bool Scalar(const SpirvModule& m, uint32_t type, ComponentType& component, uint32_t& bytes)
{
    const SpirvModule::Instruction* t = m.Definition(type);
    if (!t)
        return false;
    if (t->opcode == SpvOp::TypeFloat) {
        component = ComponentType::Float32;
        bytes = m.Operand(*t, 1) / 8;
        return true;
    }
    if (t->opcode == SpvOp::TypeInt) {
        component = m.Operand(*t, 2) ? ComponentType::SInt32 : ComponentType::UInt32;
        bytes = m.Operand(*t, 1) / 8;
        return true;
    }
    if (t->opcode == SpvOp::TypeBool) {
        component = ComponentType::UInt32;
        bytes = 4;
        return true;
    }
    return false;
}

uint32_t VectorAlign(uint32_t components, uint32_t bytes) { return components == 1 ? bytes : components == 2 ? 2 * bytes : 4 * bytes; }

bool BuildNode(const SpirvModule& m, uint32_t type, bool spvRowMajor, LayoutNode& node, std::string& error);

bool BuildStruct(const SpirvModule& m, uint32_t type, const std::vector<int32_t>* explicitOffsets, LayoutNode& node,
                 std::string& error)
{
    const SpirvModule::Instruction* t = m.Definition(type);
    node.kind = LayoutNode::Kind::Struct;
    node.spirvType = type;
    node.aggregate = true;
    const uint32_t members = t->wordCount - 2;
    node.children.resize(members);
    for (uint32_t i = 0; i < members; ++i) {
        const bool rowMajor = m.MemberDecoration(type, i, SpvDecoration::RowMajor);
        if (!BuildNode(m, m.Operand(*t, 1 + i), rowMajor, node.children[i], error))
            return false;
    }

    // HLSL packing. Explicitly placed members are laid first; the others flow around them.
    std::vector<std::pair<uint32_t, uint32_t>> taken;
    if (explicitOffsets)
        for (uint32_t i = 0; i < members && i < explicitOffsets->size(); ++i)
            if ((*explicitOffsets)[i] >= 0)
                taken.push_back({static_cast<uint32_t>((*explicitOffsets)[i]),
                                 static_cast<uint32_t>((*explicitOffsets)[i]) + node.children[i].hlslSize});
    uint32_t cursor = 0, glCursor = 0, glAlign = 16, previousEnd = 0;
    for (uint32_t i = 0; i < members; ++i) {
        const LayoutNode& c = node.children[i];
        const bool isExplicit = explicitOffsets && i < explicitOffsets->size() && (*explicitOffsets)[i] >= 0;
        uint32_t offset = 0;
        if (isExplicit) {
            offset = static_cast<uint32_t>((*explicitOffsets)[i]);
        } else {
            offset = cursor;
            for (bool moved = true; moved;) {
                if (c.aggregate || c.hlslSize > 16)
                    offset = RoundUp(offset, 16);
                else {
                    offset = RoundUp(offset, c.componentBytes < 4 ? 4 : c.componentBytes);
                    if (offset % 16 + c.hlslSize > 16)
                        offset = RoundUp(offset, 16);
                }
                moved = false;
                for (const auto& r : taken) {
                    if (offset < r.second && offset + c.hlslSize > r.first) {
                        offset = r.second;
                        moved = true;
                    }
                }
            }
        }
        if (i > 0 && offset < previousEnd) {
            error = "member '" + m.MemberName(type, i) + "' of '" + m.Name(type) +
                    "' is placed before or over the previous member; members must keep declaration order";
            return false;
        }
        cursor = offset + c.hlslSize;
        previousEnd = cursor;
        const uint32_t glOffset = RoundUp(std::max(offset, glCursor), c.glAlign);
        glCursor = glOffset + c.glSize;
        glAlign = std::max(glAlign, c.glAlign);
        node.hlslOffsets.push_back(offset);
        node.glOffsets.push_back(glOffset);
    }
    node.hlslSize = cursor;
    node.glAlign = glAlign;
    node.glSize = RoundUp(glCursor, glAlign);
    return true;
}

bool BuildNode(const SpirvModule& m, uint32_t type, bool spvRowMajor, LayoutNode& node, std::string& error)
{
    const SpirvModule::Instruction* t = m.Definition(type);
    if (!t) {
        error = "unknown SPIR-V type";
        return false;
    }
    node.spirvType = type;
    if (Scalar(m, type, node.component, node.componentBytes)) {
        node.kind = LayoutNode::Kind::Scalar;
        node.hlslSize = node.glSize = node.glAlign = node.componentBytes;
        return true;
    }
    switch (t->opcode) {
    case SpvOp::TypeVector: {
        if (!Scalar(m, m.Operand(*t, 1), node.component, node.componentBytes))
            break;
        node.kind = LayoutNode::Kind::Vector;
        node.vectorSize = m.Operand(*t, 2);
        node.hlslSize = node.glSize = node.vectorSize * node.componentBytes;
        node.glAlign = VectorAlign(node.vectorSize, node.componentBytes);
        return true;
    }
    case SpvOp::TypeMatrix: {
        const SpirvModule::Instruction* column = m.Definition(m.Operand(*t, 1));
        if (!column || column->opcode != SpvOp::TypeVector ||
            !Scalar(m, m.Operand(*column, 1), node.component, node.componentBytes) || node.componentBytes != 4)
            break;
        node.kind = LayoutNode::Kind::Matrix;
        node.vectorSize = m.Operand(*column, 2);
        node.spvColumns = m.Operand(*t, 2);
        node.spvRowMajor = spvRowMajor;
        const uint32_t vectors = spvRowMajor ? node.vectorSize : node.spvColumns;
        const uint32_t components = spvRowMajor ? node.spvColumns : node.vectorSize;
        node.hlslSize = 16 * (vectors - 1) + 4 * components;
        node.glSize = 16 * vectors;
        node.glAlign = 16;
        node.aggregate = true;
        return true;
    }
    case SpvOp::TypeArray: {
        uint32_t count = 0;
        if (!m.ConstantValue(m.Operand(*t, 2), count) || count == 0)
            break;
        node.kind = LayoutNode::Kind::Array;
        node.count = count;
        node.children.resize(1);
        if (!BuildNode(m, m.Operand(*t, 1), spvRowMajor, node.children[0], error))
            return false;
        const LayoutNode& e = node.children[0];
        node.component = e.component;
        node.componentBytes = e.componentBytes;
        node.hlslStride = RoundUp(e.hlslSize, 16);
        node.glAlign = std::max(16u, e.glAlign);
        node.glStride = RoundUp(e.glSize, node.glAlign);
        node.hlslSize = node.hlslStride * (count - 1) + e.hlslSize;
        node.glSize = node.glStride * count;
        node.aggregate = true;
        return true;
    }
    case SpvOp::TypeStruct:
        return BuildStruct(m, type, nullptr, node, error);
    default:
        break;
    }
    error = "type '" + SpirvTypeName(m, type) + "' cannot be placed in a constant buffer";
    return false;
}

void Patch(SpirvModule& m, const LayoutNode& node)
{
    uint32_t offset = 0;
    if (node.kind == LayoutNode::Kind::Array) {
        if (m.Decoration(node.spirvType, SpvDecoration::ArrayStride, nullptr, &offset) && offset)
            m.SetWord(offset, node.glStride);
        Patch(m, node.children[0]);
    } else if (node.kind == LayoutNode::Kind::Struct) {
        for (uint32_t i = 0; i < node.children.size(); ++i) {
            if (m.MemberDecoration(node.spirvType, i, SpvDecoration::Offset, nullptr, &offset) && offset)
                m.SetWord(offset, node.glOffsets[i]);
            if (m.MemberDecoration(node.spirvType, i, SpvDecoration::MatrixStride, nullptr, &offset) && offset)
                m.SetWord(offset, 16);
            Patch(m, node.children[i]);
        }
    }
}

// -- structured buffers --

struct Tight {
    uint32_t hlslSize = 0;
    uint32_t stdSize = 0;
    uint32_t stdAlign = 4;
};

bool TightLayout(SpirvModule& m, uint32_t type, bool spvRowMajor, const std::string& path, Tight& out,
                 std::string& problem, uint32_t* matrixStride)
{
    ComponentType component;
    uint32_t bytes = 4;
    if (Scalar(m, type, component, bytes)) {
        out = {bytes, bytes, bytes};
        return true;
    }
    const SpirvModule::Instruction* t = m.Definition(type);
    if (!t) {
        problem = "unknown SPIR-V type";
        return false;
    }
    switch (t->opcode) {
    case SpvOp::TypeVector: {
        if (!Scalar(m, m.Operand(*t, 1), component, bytes))
            break;
        const uint32_t n = m.Operand(*t, 2);
        out = {n * bytes, n * bytes, VectorAlign(n, bytes)};
        return true;
    }
    case SpvOp::TypeMatrix: {
        const SpirvModule::Instruction* column = m.Definition(m.Operand(*t, 1));
        if (!column || !Scalar(m, m.Operand(*column, 1), component, bytes))
            break;
        const uint32_t vectors = spvRowMajor ? m.Operand(*column, 2) : m.Operand(*t, 2);
        const uint32_t components = spvRowMajor ? m.Operand(*t, 2) : m.Operand(*column, 2);
        const uint32_t align = VectorAlign(components, bytes);
        const uint32_t stride = RoundUp(components * bytes, align);
        if (stride != components * bytes && vectors > 1) {
            problem = "'" + path + "' (" + SpirvTypeName(m, type) + ") has HLSL vector stride " +
                      std::to_string(components * bytes) + " but std430 vector stride " + std::to_string(stride);
            return false;
        }
        if (matrixStride)
            *matrixStride = stride;
        out = {vectors * components * bytes, vectors * stride, align};
        return true;
    }
    case SpvOp::TypeArray: {
        uint32_t count = 0;
        if (!m.ConstantValue(m.Operand(*t, 2), count))
            break;
        Tight e;
        if (!TightLayout(m, m.Operand(*t, 1), spvRowMajor, path + "[]", e, problem, matrixStride))
            return false;
        const uint32_t stride = RoundUp(e.stdSize, e.stdAlign);
        if (stride != e.hlslSize) {
            problem = "array '" + path + "' of " + SpirvTypeName(m, m.Operand(*t, 1)) + " has HLSL stride " +
                      std::to_string(e.hlslSize) + " but std430 stride " + std::to_string(stride);
            return false;
        }
        uint32_t offset = 0;
        if (m.Decoration(type, SpvDecoration::ArrayStride, nullptr, &offset) && offset)
            m.SetWord(offset, stride);
        out = {count * e.hlslSize, count * stride, e.stdAlign};
        return true;
    }
    case SpvOp::TypeStruct: {
        uint32_t h = 0, s = 0, align = 4;
        const std::string name = m.Name(type);
        for (uint32_t i = 0; i + 2 < t->wordCount; ++i) {
            const std::string member = m.MemberName(type, i);
            const std::string memberPath = path.empty() ? member : path + "." + member;
            Tight c;
            uint32_t stride = 0;
            const bool rowMajor = m.MemberDecoration(type, i, SpvDecoration::RowMajor);
            if (!TightLayout(m, m.Operand(*t, 1 + i), rowMajor, memberPath, c, problem, &stride))
                return false;
            const uint32_t hOffset = RoundUp(h, 4);
            const uint32_t sOffset = RoundUp(s, c.stdAlign);
            if (hOffset != sOffset) {
                problem = "struct '" + name + "' member '" + memberPath + "' has HLSL offset " +
                          std::to_string(hOffset) + " but std430 offset " + std::to_string(sOffset);
                return false;
            }
            uint32_t offset = 0;
            if (m.MemberDecoration(type, i, SpvDecoration::Offset, nullptr, &offset) && offset)
                m.SetWord(offset, sOffset);
            if (stride && m.MemberDecoration(type, i, SpvDecoration::MatrixStride, nullptr, &offset) && offset)
                m.SetWord(offset, stride);
            h = hOffset + c.hlslSize;
            s = sOffset + c.stdSize;
            align = std::max(align, c.stdAlign);
        }
        const uint32_t size = RoundUp(s, align);
        if (size != h) {
            problem = "struct '" + name + "' has HLSL size " + std::to_string(h) + " but std430 size " +
                      std::to_string(size);
            return false;
        }
        out = {h, size, align};
        return true;
    }
    default:
        break;
    }
    problem = "type '" + SpirvTypeName(m, type) + "' cannot be an element of a structured buffer";
    return false;
}

} // namespace

bool BuildConstantBufferLayout(const SpirvModule& module, uint32_t structType,
                               const std::vector<int32_t>& explicitOffsets, LayoutNode& node, std::string& error)
{
    const SpirvModule::Instruction* t = module.Definition(structType);
    if (!t || t->opcode != SpvOp::TypeStruct) {
        error = "constant buffer is not a struct";
        return false;
    }
    node = LayoutNode{};
    return BuildStruct(module, structType, &explicitOffsets, node, error);
}

void ApplyGlLayout(SpirvModule& module, const LayoutNode& node) { Patch(module, node); }

void AppendCopyRuns(const LayoutNode& node, uint32_t hlslBase, uint32_t glBase, std::vector<CopyRun>& runs)
{
    switch (node.kind) {
    case LayoutNode::Kind::Scalar:
    case LayoutNode::Kind::Vector:
        runs.push_back({hlslBase, glBase, node.hlslSize});
        break;
    case LayoutNode::Kind::Matrix: {
        const uint32_t vectors = node.spvRowMajor ? node.vectorSize : node.spvColumns;
        const uint32_t components = node.spvRowMajor ? node.spvColumns : node.vectorSize;
        for (uint32_t v = 0; v < vectors; ++v)
            runs.push_back({hlslBase + 16 * v, glBase + 16 * v, 4 * components});
        break;
    }
    case LayoutNode::Kind::Array:
        for (uint32_t e = 0; e < node.count; ++e)
            AppendCopyRuns(node.children[0], hlslBase + e * node.hlslStride, glBase + e * node.glStride, runs);
        break;
    case LayoutNode::Kind::Struct:
        for (size_t i = 0; i < node.children.size(); ++i)
            AppendCopyRuns(node.children[i], hlslBase + node.hlslOffsets[i], glBase + node.glOffsets[i], runs);
        break;
    }
}

void MergeCopyRuns(std::vector<CopyRun>& runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const CopyRun& a, const CopyRun& b) { return a.hlslOffset < b.hlslOffset; });
    std::vector<CopyRun> merged;
    for (const CopyRun& r : runs) {
        if (r.size == 0)
            continue;
        if (!merged.empty()) {
            CopyRun& last = merged.back();
            if (last.hlslOffset + last.size == r.hlslOffset && last.glOffset + last.size == r.glOffset) {
                last.size += r.size;
                continue;
            }
        }
        merged.push_back(r);
    }
    runs.swap(merged);
}

bool CheckStructuredLayout(SpirvModule& module, uint32_t blockType, uint32_t& stride, std::string& problem)
{
    const SpirvModule::Instruction* block = module.Definition(blockType);
    if (!block || block->opcode != SpvOp::TypeStruct || block->wordCount < 3) {
        problem = "malformed buffer block";
        return false;
    }
    const SpirvModule::Instruction* array = module.Definition(module.Operand(*block, 1));
    if (!array || array->opcode != SpvOp::TypeRuntimeArray) {
        // A counter block or another plain block: nothing to compare.
        stride = 0;
        return true;
    }
    const uint32_t element = module.Operand(*array, 1);
    const bool rowMajor = module.MemberDecoration(blockType, 0, SpvDecoration::RowMajor);
    Tight e;
    uint32_t matrixStride = 0;
    const std::string elementName = SpirvTypeName(module, element);
    if (!TightLayout(module, element, rowMajor, "", e, problem, &matrixStride))
        return false;
    stride = RoundUp(e.stdSize, e.stdAlign);
    if (stride != e.hlslSize) {
        problem = "element " + elementName + " has HLSL stride " + std::to_string(e.hlslSize) +
                  " but std430 stride " + std::to_string(stride);
        return false;
    }
    uint32_t offset = 0;
    if (module.Decoration(module.Operand(*block, 1), SpvDecoration::ArrayStride, nullptr, &offset) && offset)
        module.SetWord(offset, stride);
    if (matrixStride && module.MemberDecoration(blockType, 0, SpvDecoration::MatrixStride, nullptr, &offset) && offset)
        module.SetWord(offset, matrixStride);
    return true;
}

std::string SpirvTypeName(const SpirvModule& m, uint32_t type)
{
    const SpirvModule::Instruction* t = m.Definition(type);
    if (!t)
        return "?";
    auto scalarName = [&](uint32_t id) -> std::string {
        const SpirvModule::Instruction* s = m.Definition(id);
        if (!s)
            return "?";
        if (s->opcode == SpvOp::TypeFloat)
            return m.Operand(*s, 1) == 64 ? "double" : m.Operand(*s, 1) == 16 ? "half" : "float";
        if (s->opcode == SpvOp::TypeInt)
            return m.Operand(*s, 2) ? "int" : "uint";
        if (s->opcode == SpvOp::TypeBool)
            return "bool";
        return "?";
    };
    switch (t->opcode) {
    case SpvOp::TypeFloat:
    case SpvOp::TypeInt:
    case SpvOp::TypeBool:
        return scalarName(type);
    case SpvOp::TypeVector:
        return scalarName(m.Operand(*t, 1)) + std::to_string(m.Operand(*t, 2));
    case SpvOp::TypeMatrix: {
        const SpirvModule::Instruction* c = m.Definition(m.Operand(*t, 1));
        return c ? scalarName(m.Operand(*c, 1)) + std::to_string(m.Operand(*t, 2)) + "x" +
                       std::to_string(m.Operand(*c, 2))
                 : "?";
    }
    case SpvOp::TypeArray:
    case SpvOp::TypeRuntimeArray:
        return SpirvTypeName(m, m.Operand(*t, 1)) + "[]";
    case SpvOp::TypeStruct:
        return "struct '" + m.Name(type) + "'";
    default:
        return "?";
    }
}

} // namespace Orvane::Fx::Detail
