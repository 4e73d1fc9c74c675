#pragma once
// The renderer's holder of a font file's bytes, made by the font resource of a project.

#include "Core/Renderer/FontResource.h"

namespace Orvane::Fwd {

class FontResource : public Core::FontResource {
public:
    FontResource() = default;
    ~FontResource() override;
};

} // namespace Orvane::Fwd
