#pragma once
// A recorded Perception Neuron stream (".pnmocap") as a project resource, played by the
// "Mocap Stream" node. A file that does not load leaves the resource without a stream.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::Core {
class PNMocapStream;
}

namespace Orvane::FwdFX {

class FwdPNMocapStreamResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "845C3A1C-FB09-45B4-95D9-DBB88F79149A";
    static constexpr const char* kMocapStreamNodeClassId = "2D940946-51E3-4E8F-83D2-6BEBC756A917";

    explicit FwdPNMocapStreamResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Perception Neuron Mocap Stream "; }
    // "<frames> Frames, <seconds> Seconds" (one decimal); empty without a stream.
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return kMocapStreamNodeClassId; }
    void ApplyToNode(FXBase::Node* node) override;
    bool IsLoaded() const override { return m_stream != nullptr; }

    // Stores the path and reads the stream; false, without a stream, when it does not load.
    bool Load(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    const Core::PNMocapStream* GetStream() const { return m_stream; }

protected:
    ~FwdPNMocapStreamResource() override;

private:
    std::string m_path;
    Core::PNMocapStream* m_stream = nullptr;
};

} // namespace Orvane::FwdFX
