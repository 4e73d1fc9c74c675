#pragma once
// Graphics adapters of a test's choosing, installed with Gpu::SetAdapterProvider; output i
// of an adapter lies at x = i * 1920 (1920 x 1080).

#include "platform/gpu/Dxgi.h"

#include <string>
#include <vector>

namespace Orvane::FXApplication::Testing {

class FakeAdapters : public Gpu::AdapterProvider {
public:
    std::vector<Gpu::AdapterRecord> ListAdapters() override { return m_adapters; }

    void Add(const std::string& description, int outputs)
    {
        Gpu::AdapterRecord record;
        record.desc.Description = description;
        for (int i = 0; i < outputs; ++i) {
            Gpu::OutputDesc output;
            output.DeviceName = "\\\\.\\DISPLAY" + std::to_string(i + 1);
            output.DesktopCoordinates = Gpu::Rect{i * 1920, 0, (i + 1) * 1920, 1080};
            record.outputs.push_back(output);
        }
        m_adapters.push_back(record);
    }

private:
    std::vector<Gpu::AdapterRecord> m_adapters;
};

} // namespace Orvane::FXApplication::Testing
