#pragma once
// The renderer's morph target: the morph records in a structured buffer of 16-byte
// elements, bound as "MORPHPOINTBUFFER" by the morph pass.

#include "resource/BaseMorph.h"

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class Morph : public OrvaneResource::BaseMorph {
public:
    Morph() = default;
    ~Morph() override;

    // (Re)creates the morph buffer from the records; a morph without records gets none.
    void Prepare() override;

    D3D11::StructuredBuffer* GetMorphBuffer() const { return m_morphBuffer; }

private:
    D3D11::StructuredBuffer* m_morphBuffer = nullptr;
};

// Shared by the point-cache classes: a shader-readable buffer made from data (null when it
// cannot be made; the buffer logs why) and the release of one.
D3D11::StructuredBuffer* CreatePointCacheBuffer(uint32_t count, uint32_t stride, bool dynamic, const void* data);
void ReleasePointCacheBuffer(D3D11::StructuredBuffer*& buffer);

} // namespace Orvane::Fwd
