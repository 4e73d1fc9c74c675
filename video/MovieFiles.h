#pragma once
// The AVI, DXV and VXV16 readers. Their codecs are not part of this player: every open fails
// (the AVI reader with its log line), so such files load as unloaded video resources.
#include "d3d11/VideoReaderServices.h"

namespace Orvane::D3D11 {

class AviVfw : public BaseAviReader {
public:
    AviVfw() = default;
    ~AviVfw() override = default;
    // "unable to open avi file" when the file does not open, else "unable to load movie".
    bool Open(const std::string& path, bool alpha, bool inMemory) override;
    void SetFrame(float, float, float, bool) override {}
    const uint8_t* GetFrameBits() override { return nullptr; }
    Core::BaseTexture* GetTexture() override { return nullptr; }
    Core::BaseTexture* GetBackTexture() override { return nullptr; }
};

class DXVFile : public BaseIndexedVideoFile {
public:
    DXVFile() = default;
    ~DXVFile() override = default;
    bool Open(const std::string& path, int32_t reserved, bool fromDisk) override;
    void SetFrame(float, float, float, bool) override {}
    const uint8_t* GetFrameBits() override { return nullptr; }
    Core::BaseTexture* GetTexture() override { return nullptr; }
    Core::BaseTexture* GetBackTexture() override { return nullptr; }
};

class VXV16File : public BaseIndexedVideoFile {
public:
    VXV16File() = default;
    ~VXV16File() override = default;
    bool Open(const std::string& path, int32_t reserved, bool fromDisk) override;
    void SetFrame(float, float, float, bool) override {}
    const uint8_t* GetFrameBits() override { return nullptr; }
    Core::BaseTexture* GetTexture() override { return nullptr; }
    Core::BaseTexture* GetBackTexture() override { return nullptr; }
};

} // namespace Orvane::D3D11
