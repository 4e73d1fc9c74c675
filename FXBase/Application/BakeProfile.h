#pragma once
// The settings of a bake, held by value by every node that bakes (particle roots and cache
// emitters, the geometry exporter, the lighting bake nodes, the script node, field roots
// and field caches, cloners): what to write, at which frame rate, over which time range,
// and the file it goes to. A plain, copyable record.
//
// Its XML form is one BakeProfile line with two leading tabs.

#include <cstdint>
#include <string>

namespace Orvane::Core {
class XmlNode;
}

namespace Orvane::FXBase {

class SaveContext;

class BakeProfile {
public:
    // Export types, as the particle root's bake reads them.
    enum ExportType : int32_t {
        kExportParticleCache = 0, // ".pcache"
        kExportRealflowBin = 1,   // RealFlow BIN sequence
        kExportBlenderCache = 2,  // Blender point cache
        kExportAlembic = 3,
    };
    static constexpr int32_t kDefaultMaxFrames = 16777216;

    BakeProfile() = default;

    // Every setting back to its default; the name and the bake file name stay.
    void Reset();

    // Writes the BakeProfile line. False (reported "invalid saveCtx" or "invalid
    // scriptStream") without a context or its stream. A double quote in the name is written
    // as "&quot;" so the line stays well formed.
    bool Save(SaveContext* context) const;
    // Reads the attributes of a parsed element (its first child when it has children), names
    // compared ignoring case; absent attributes leave their fields, and the frame limit is
    // not read. Always true.
    bool Load(Core::XmlNode* node);

    std::string m_name;
    int32_t m_exportType = kExportParticleCache;
    double m_fps = 30.0;
    int32_t m_startTime = 0;
    int32_t m_endTime = 0;
    int32_t m_simulationRateScale = 1;
    // "maxFrames" in the XML form.
    int32_t m_maxFrames = kDefaultMaxFrames;
    // Empty until the holding node names its file ("bake.pcache", "bake.ccache"...).
    std::string m_bakeFileName;
};

} // namespace Orvane::FXBase
