#pragma once
// One loaded project document together with its playback state. The application owns its
// runners and numbers them from 1 in load order; loading, the playback clock and the frame
// update build on this record.

#include <cstdint>

namespace Orvane::FXApplication {

class Application;

class DocumentRunner {
public:
    DocumentRunner(Application* application, int32_t id);
    ~DocumentRunner();
    DocumentRunner(const DocumentRunner&) = delete;
    DocumentRunner& operator=(const DocumentRunner&) = delete;

    int32_t GetId() const { return m_id; }
    Application* GetApplication() const { return m_application; }

private:
    int32_t m_id;
    Application* m_application; // not owned
};

} // namespace Orvane::FXApplication
