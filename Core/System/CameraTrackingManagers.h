#pragma once
// The process-wide camera-tracking managers (NCAM and Stype) as the cameras read them: each
// manager keeps the latest data of its tracked cameras as instances. The player connects to
// no tracking system and makes neither manager, so both stay null; tests install their own.

#include <cstdint>
#include <vector>

namespace Orvane::Core {

class NCAMManager {
public:
    // One tracked camera.
    class BaseNCAMInstance {
    public:
        BaseNCAMInstance();
        virtual ~BaseNCAMInstance();
        // True while live data arrives.
        virtual bool HasData() const { return false; }

        // The camera pose, 4 x 4 row-major.
        double m_pose[16];
        // Vertical field of view in degrees.
        float m_fieldOfViewY = 0.0f;
    };

    NCAMManager();
    virtual ~NCAMManager();

    // The process's manager; null while none is installed.
    static NCAMManager* GetManager();
    // Installs (or, with null, removes) the process's manager; the caller keeps ownership.
    static void SetManager(NCAMManager* manager);

    uint32_t GetInstanceCount() const { return static_cast<uint32_t>(m_instances.size()); }
    // Null at or beyond the count.
    BaseNCAMInstance* GetInstance(uint32_t index) const
    {
        return index < m_instances.size() ? m_instances[index] : nullptr;
    }
    // Not owned; the caller keeps the instance alive while it is listed.
    void AddInstance(BaseNCAMInstance* instance) { m_instances.push_back(instance); }

private:
    std::vector<BaseNCAMInstance*> m_instances;
};

class StypeManager {
public:
    // The latest data of one Stype source.
    struct StypeInstance {
        int32_t m_valid = 0;
        float m_position[3] = {0.0f, 0.0f, 0.0f};
        // Degrees.
        float m_angles[3] = {0.0f, 0.0f, 0.0f};
        // Horizontal field of view in degrees.
        float m_fieldOfViewX = 0.0f;
        float m_projectionAreaWidth = 0.0f;
        float m_centreShift[2] = {0.0f, 0.0f};
        float m_barrelCoefficients[2] = {0.0f, 0.0f};
        double m_timecodeSeconds = 0.0;
        uint32_t m_frameNumber = 0;
    };

    StypeManager();
    virtual ~StypeManager();

    // The process's manager; null while none is installed (the player never makes one).
    static StypeManager* GetManager();
    // Installs (or, with null, removes) the process's manager; the caller keeps ownership.
    static void SetManager(StypeManager* manager);

    // Per-frame step; nothing arrives here.
    virtual void Update() {}

    uint32_t GetInstanceCount() const { return static_cast<uint32_t>(m_instances.size()); }
    // Null at or beyond the count.
    StypeInstance* GetInstance(uint32_t index) { return index < m_instances.size() ? &m_instances[index] : nullptr; }
    StypeInstance& AddInstance()
    {
        m_instances.emplace_back();
        return m_instances.back();
    }

private:
    std::vector<StypeInstance> m_instances;
};

} // namespace Orvane::Core
