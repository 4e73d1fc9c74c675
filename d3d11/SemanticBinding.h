#pragma once
// A parameter whose semantic is one of the renderer's standard semantics, with that
// semantic's id (never 0). The renderer fills such lists once per created effect (one for
// the effect, one in each technique) and binds the listed parameters from its render
// context without comparing any text.

#include "Core/System/DynamicArray.h"

#include <cstdint>

namespace Orvane::D3D11 {

class ShaderParam;

struct SemanticBinding {
    uint32_t m_id = 0;
    ShaderParam* m_param = nullptr;
};
using SemanticBindingList = Core::DynamicArray<SemanticBinding>;

} // namespace Orvane::D3D11
