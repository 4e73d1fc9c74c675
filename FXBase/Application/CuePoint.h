#pragma once
// Cue points: named, coloured markers on a layer's timeline. Each layer owns one manager
// holding its points; nothing acts on them while the document plays.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class CuePointManager;
class Layer;
class SaveContext;

class CuePoint {
public:
    static constexpr int32_t kDefaultColour = 0x704545;

    explicit CuePoint(CuePointManager* manager) : m_manager(manager) {}

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // Ticks of the document time base.
    int32_t GetTime() const { return m_time; }
    void SetTime(int32_t time) { m_time = time; }
    int32_t GetColour() const { return m_colour; }
    void SetColour(int32_t colour) { m_colour = colour; }
    CuePointManager* GetManager() const { return m_manager; }

    // Copies time, name and colour.
    void CopyTo(CuePoint* other) const;
    // A new point of the same manager, in no list.
    CuePoint* Clone() const;
    // Writes the CuePoint line; false (reported) without a context or stream.
    bool Save(SaveContext* context) const;

private:
    std::string m_name;
    int32_t m_time = 0;
    int32_t m_colour = kDefaultColour;
    CuePointManager* m_manager;
};

class CuePointManager {
public:
    explicit CuePointManager(Layer* layer) : m_layer(layer) {}
    CuePointManager(const CuePointManager&) = delete;
    CuePointManager& operator=(const CuePointManager&) = delete;

    Layer* GetLayer() const { return m_layer; }

    // A new point with the defaults, appended; owned by the manager.
    CuePoint* AddNew();
    // Appends the point and takes ownership.
    void Add(CuePoint* point);
    // Takes the point out and destroys it; an absent point changes nothing.
    void Remove(CuePoint* point);
    void Clear() { m_points.clear(); }
    // By time, then by name ignoring case.
    void Sort();
    // Replaces the other manager's points by copies of this one's.
    void CopyTo(CuePointManager* other) const;
    CuePointManager* Clone() const;
    // Writes the CuePointManager element; the first point that fails stops the writing.
    bool Save(SaveContext* context) const;

    uint32_t GetNumCuePoints() const { return static_cast<uint32_t>(m_points.size()); }
    // Null beyond the count.
    CuePoint* GetCuePoint(uint32_t index) const;

private:
    Layer* m_layer;
    std::vector<std::unique_ptr<CuePoint>> m_points;
};

} // namespace Orvane::FXBase
