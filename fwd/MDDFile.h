#pragma once
// The renderer's MDD point cache: all frames' positions in one structured buffer of
// 12-byte elements, frame after frame, bound as "POINTBUFFER" by the MDD pass. Shared
// between users through the object loader handler.

#include "resource/MDDFile.h"

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class MDDFile : public OrvaneResource::MDDFile {
public:
    MDDFile() = default;
    ~MDDFile() override;

    // Releases the point buffer and makes it again from the positions. True.
    bool OnLoaded() override;

    D3D11::StructuredBuffer* GetPointBuffer() const { return m_pointBuffer; }

private:
    D3D11::StructuredBuffer* m_pointBuffer = nullptr;
};

} // namespace Orvane::Fwd
