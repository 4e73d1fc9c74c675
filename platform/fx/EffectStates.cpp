// State-block assignments of samplers, blend, depth-stencil and rasterizer states: state
// names and value names (both without regard to case) to the platform's description records.
#include "platform/fx/EffectParser.h"

#include <cmath>
#include <cstring>

namespace Orvane::Fx::Detail {

namespace {

struct NamedValue {
    const char* name;
    uint32_t value;
};

bool EqualNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

const NamedValue kFilters[] = {
    {"MIN_MAG_MIP_POINT", 0x00},
    {"MIN_MAG_POINT_MIP_LINEAR", 0x01},
    {"MIN_POINT_MAG_LINEAR_MIP_POINT", 0x04},
    {"MIN_POINT_MAG_MIP_LINEAR", 0x05},
    {"MIN_LINEAR_MAG_MIP_POINT", 0x10},
    {"MIN_LINEAR_MAG_POINT_MIP_LINEAR", 0x11},
    {"MIN_MAG_LINEAR_MIP_POINT", 0x14},
    {"MIN_MAG_MIP_LINEAR", 0x15},
    {"ANISOTROPIC", 0x55},
    {"COMPARISON_MIN_MAG_MIP_POINT", 0x80},
    {"COMPARISON_MIN_MAG_POINT_MIP_LINEAR", 0x81},
    {"COMPARISON_MIN_POINT_MAG_LINEAR_MIP_POINT", 0x84},
    {"COMPARISON_MIN_POINT_MAG_MIP_LINEAR", 0x85},
    {"COMPARISON_MIN_LINEAR_MAG_MIP_POINT", 0x90},
    {"COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR", 0x91},
    {"COMPARISON_MIN_MAG_LINEAR_MIP_POINT", 0x94},
    {"COMPARISON_MIN_MAG_MIP_LINEAR", 0x95},
    {"COMPARISON_ANISOTROPIC", 0xD5},
    {"MINIMUM_MIN_MAG_MIP_POINT", 0x100},
    {"MINIMUM_MIN_MAG_MIP_LINEAR", 0x115},
    {"MINIMUM_ANISOTROPIC", 0x155},
    {"MAXIMUM_MIN_MAG_MIP_POINT", 0x180},
    {"MAXIMUM_MIN_MAG_MIP_LINEAR", 0x195},
    {"MAXIMUM_ANISOTROPIC", 0x1D5},
};

const NamedValue kAddressModes[] = {
    {"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRROR_ONCE", 5},
};

const NamedValue kComparisons[] = {
    {"NEVER", 1}, {"LESS", 2}, {"EQUAL", 3}, {"LESS_EQUAL", 4},
    {"GREATER", 5}, {"NOT_EQUAL", 6}, {"GREATER_EQUAL", 7}, {"ALWAYS", 8},
};

const NamedValue kBlends[] = {
    {"ZERO", 1},
    {"ONE", 2},
    {"SRC_COLOR", 3},
    {"INV_SRC_COLOR", 4},
    {"SRC_ALPHA", 5},
    {"INV_SRC_ALPHA", 6},
    {"DEST_ALPHA", 7},
    {"INV_DEST_ALPHA", 8},
    {"DEST_COLOR", 9},
    {"INV_DEST_COLOR", 10},
    {"SRC_ALPHA_SAT", 11},
    {"BLEND_FACTOR", 14},
    {"INV_BLEND_FACTOR", 15},
    {"SRC1_COLOR", 16},
    {"INV_SRC1_COLOR", 17},
    {"SRC1_ALPHA", 18},
    {"INV_SRC1_ALPHA", 19},
};

const NamedValue kBlendOps[] = {
    {"ADD", 1}, {"SUBTRACT", 2}, {"REV_SUBTRACT", 3}, {"MIN", 4}, {"MAX", 5},
};

const NamedValue kStencilOps[] = {
    {"KEEP", 1}, {"ZERO", 2}, {"REPLACE", 3}, {"INCR_SAT", 4},
    {"DECR_SAT", 5}, {"INVERT", 6}, {"INCR", 7}, {"DECR", 8},
};

const NamedValue kDepthWriteMasks[] = {{"ZERO", 0}, {"ALL", 1}};
const NamedValue kFillModes[] = {{"WIREFRAME", 2}, {"SOLID", 3}};
const NamedValue kCullModes[] = {{"NONE", 1}, {"FRONT", 2}, {"BACK", 3}};

// A value given as a name from the table, or as a number.
template <size_t N>
bool Enum(const NamedValue (&table)[N], const std::string& ident, const std::vector<double>& numbers,
          uint32_t& out, std::string& reason)
{
    if (!ident.empty()) {
        for (const NamedValue& v : table) {
            if (EqualNoCase(ident, v.name)) {
                out = v.value;
                return true;
            }
        }
        reason = "unknown value '" + ident + "'";
        return false;
    }
    if (numbers.size() == 1 && numbers[0] >= 0 && numbers[0] <= 4294967295.0) {
        out = static_cast<uint32_t>(numbers[0]);
        return true;
    }
    reason = "expected a single value";
    return false;
}

bool Bool(const std::string& ident, const std::vector<double>& numbers, bool& out, std::string& reason)
{
    if (!ident.empty()) {
        if (EqualNoCase(ident, "TRUE")) {
            out = true;
            return true;
        }
        if (EqualNoCase(ident, "FALSE")) {
            out = false;
            return true;
        }
        reason = "unknown value '" + ident + "'";
        return false;
    }
    if (numbers.size() == 1) {
        out = numbers[0] != 0.0;
        return true;
    }
    reason = "expected TRUE or FALSE";
    return false;
}

bool Float(const std::string& ident, const std::vector<double>& numbers, float& out, std::string& reason)
{
    if (ident.empty() && numbers.size() == 1) {
        out = static_cast<float>(numbers[0]);
        return true;
    }
    reason = ident.empty() ? "expected a single number" : "unknown value '" + ident + "'";
    return false;
}

bool UInt(const std::string& ident, const std::vector<double>& numbers, uint32_t& out, std::string& reason)
{
    if (ident.empty() && numbers.size() == 1 && numbers[0] >= 0 && numbers[0] <= 4294967295.0) {
        out = static_cast<uint32_t>(numbers[0]);
        return true;
    }
    reason = ident.empty() ? "expected a single unsigned number" : "unknown value '" + ident + "'";
    return false;
}

bool Int(const std::string& ident, const std::vector<double>& numbers, int32_t& out, std::string& reason)
{
    if (ident.empty() && numbers.size() == 1 && std::fabs(numbers[0]) <= 2147483647.0) {
        out = static_cast<int32_t>(numbers[0]);
        return true;
    }
    reason = ident.empty() ? "expected a single integer" : "unknown value '" + ident + "'";
    return false;
}

bool NoIndex(int index, std::string& reason)
{
    if (index < 0)
        return true;
    reason = "this state takes no index";
    return false;
}

} // namespace

bool ApplySamplerState(SamplerDesc& d, const std::string& name, int index, const std::string& ident,
                       const std::vector<double>& numbers, std::string& reason)
{
    if (!NoIndex(index, reason))
        return false;
    if (EqualNoCase(name, "Filter"))
        return Enum(kFilters, ident, numbers, d.filter, reason);
    if (EqualNoCase(name, "AddressU"))
        return Enum(kAddressModes, ident, numbers, d.addressU, reason);
    if (EqualNoCase(name, "AddressV"))
        return Enum(kAddressModes, ident, numbers, d.addressV, reason);
    if (EqualNoCase(name, "AddressW"))
        return Enum(kAddressModes, ident, numbers, d.addressW, reason);
    if (EqualNoCase(name, "MipLODBias"))
        return Float(ident, numbers, d.mipLodBias, reason);
    if (EqualNoCase(name, "MaxAnisotropy"))
        return UInt(ident, numbers, d.maxAnisotropy, reason);
    if (EqualNoCase(name, "ComparisonFunc"))
        return Enum(kComparisons, ident, numbers, d.comparisonFunc, reason);
    if (EqualNoCase(name, "MinLOD"))
        return Float(ident, numbers, d.minLod, reason);
    if (EqualNoCase(name, "MaxLOD"))
        return Float(ident, numbers, d.maxLod, reason);
    if (EqualNoCase(name, "BorderColor")) {
        if (!ident.empty() || numbers.size() != 4) {
            reason = "expected four numbers";
            return false;
        }
        for (int i = 0; i < 4; ++i)
            d.borderColor[i] = static_cast<float>(numbers[i]);
        return true;
    }
    reason = "unknown sampler state '" + name + "'";
    return false;
}

bool ApplyBlendState(BlendDesc& d, const std::string& name, int index, const std::string& ident,
                     const std::vector<double>& numbers, std::string& reason)
{
    if (EqualNoCase(name, "AlphaToCoverageEnable"))
        return NoIndex(index, reason) && Bool(ident, numbers, d.alphaToCoverageEnable, reason);
    if (index > 7) {
        reason = "render target index out of range";
        return false;
    }
    const int first = index < 0 ? 0 : index;
    const int last = index < 0 ? 7 : index;
    for (int i = first; i <= last; ++i) {
        RenderTargetBlendDesc& rt = d.renderTarget[i];
        bool ok = false;
        if (EqualNoCase(name, "BlendEnable"))
            ok = Bool(ident, numbers, rt.blendEnable, reason);
        else if (EqualNoCase(name, "SrcBlend"))
            ok = Enum(kBlends, ident, numbers, rt.srcBlend, reason);
        else if (EqualNoCase(name, "DestBlend"))
            ok = Enum(kBlends, ident, numbers, rt.destBlend, reason);
        else if (EqualNoCase(name, "BlendOp"))
            ok = Enum(kBlendOps, ident, numbers, rt.blendOp, reason);
        else if (EqualNoCase(name, "SrcBlendAlpha"))
            ok = Enum(kBlends, ident, numbers, rt.srcBlendAlpha, reason);
        else if (EqualNoCase(name, "DestBlendAlpha"))
            ok = Enum(kBlends, ident, numbers, rt.destBlendAlpha, reason);
        else if (EqualNoCase(name, "BlendOpAlpha"))
            ok = Enum(kBlendOps, ident, numbers, rt.blendOpAlpha, reason);
        else if (EqualNoCase(name, "RenderTargetWriteMask")) {
            uint32_t mask = 0;
            ok = UInt(ident, numbers, mask, reason);
            if (ok && mask > 0xF) {
                reason = "write mask out of range";
                ok = false;
            }
            rt.renderTargetWriteMask = static_cast<uint8_t>(mask);
        } else {
            reason = "unknown blend state '" + name + "'";
            return false;
        }
        if (!ok)
            return false;
    }
    d.independentBlendEnable = false;
    for (int i = 1; i < 8; ++i)
        d.independentBlendEnable = d.independentBlendEnable || !(d.renderTarget[i] == d.renderTarget[0]);
    return true;
}

bool ApplyDepthStencilState(DepthStencilDesc& d, const std::string& name, int index, const std::string& ident,
                            const std::vector<double>& numbers, std::string& reason)
{
    if (!NoIndex(index, reason))
        return false;
    uint32_t mask = 0;
    if (EqualNoCase(name, "DepthEnable"))
        return Bool(ident, numbers, d.depthEnable, reason);
    if (EqualNoCase(name, "DepthWriteMask"))
        return Enum(kDepthWriteMasks, ident, numbers, d.depthWriteMask, reason);
    if (EqualNoCase(name, "DepthFunc"))
        return Enum(kComparisons, ident, numbers, d.depthFunc, reason);
    if (EqualNoCase(name, "StencilEnable"))
        return Bool(ident, numbers, d.stencilEnable, reason);
    if (EqualNoCase(name, "StencilReadMask") || EqualNoCase(name, "StencilWriteMask")) {
        if (!UInt(ident, numbers, mask, reason))
            return false;
        if (mask > 0xFF) {
            reason = "stencil mask out of range";
            return false;
        }
        (EqualNoCase(name, "StencilReadMask") ? d.stencilReadMask : d.stencilWriteMask) = static_cast<uint8_t>(mask);
        return true;
    }
    struct Face {
        const char* prefix;
        DepthStencilOpDesc* op;
    } faces[] = {{"FrontFace", &d.frontFace}, {"BackFace", &d.backFace}};
    for (const Face& f : faces) {
        const std::string prefix = f.prefix;
        if (name.size() <= prefix.size() || !EqualNoCase(name.substr(0, prefix.size()), f.prefix))
            continue;
        const std::string rest = name.substr(prefix.size());
        if (EqualNoCase(rest, "StencilFail"))
            return Enum(kStencilOps, ident, numbers, f.op->stencilFailOp, reason);
        if (EqualNoCase(rest, "StencilDepthFail"))
            return Enum(kStencilOps, ident, numbers, f.op->stencilDepthFailOp, reason);
        if (EqualNoCase(rest, "StencilPass"))
            return Enum(kStencilOps, ident, numbers, f.op->stencilPassOp, reason);
        if (EqualNoCase(rest, "StencilFunc"))
            return Enum(kComparisons, ident, numbers, f.op->stencilFunc, reason);
    }
    reason = "unknown depth-stencil state '" + name + "'";
    return false;
}

bool ApplyRasterizerState(RasterizerDesc& d, const std::string& name, int index, const std::string& ident,
                          const std::vector<double>& numbers, std::string& reason)
{
    if (!NoIndex(index, reason))
        return false;
    if (EqualNoCase(name, "FillMode"))
        return Enum(kFillModes, ident, numbers, d.fillMode, reason);
    if (EqualNoCase(name, "CullMode"))
        return Enum(kCullModes, ident, numbers, d.cullMode, reason);
    if (EqualNoCase(name, "FrontCounterClockwise"))
        return Bool(ident, numbers, d.frontCounterClockwise, reason);
    if (EqualNoCase(name, "DepthBias"))
        return Int(ident, numbers, d.depthBias, reason);
    if (EqualNoCase(name, "DepthBiasClamp"))
        return Float(ident, numbers, d.depthBiasClamp, reason);
    if (EqualNoCase(name, "SlopeScaledDepthBias"))
        return Float(ident, numbers, d.slopeScaledDepthBias, reason);
    if (EqualNoCase(name, "DepthClipEnable"))
        return Bool(ident, numbers, d.depthClipEnable, reason);
    if (EqualNoCase(name, "ScissorEnable"))
        return Bool(ident, numbers, d.scissorEnable, reason);
    if (EqualNoCase(name, "MultisampleEnable"))
        return Bool(ident, numbers, d.multisampleEnable, reason);
    if (EqualNoCase(name, "AntialiasedLineEnable"))
        return Bool(ident, numbers, d.antialiasedLineEnable, reason);
    reason = "unknown rasterizer state '" + name + "'";
    return false;
}

} // namespace Orvane::Fx::Detail
