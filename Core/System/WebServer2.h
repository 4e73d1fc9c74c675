#pragma once
// A small embedded HTTP server: Start on a port, Stop, and answer requests by
// overriding GetFile (a body with its content type) or GetJson (a JSON text).
// Every answer has status 200. Handlers run on the server's connection threads;
// subclasses guard shared state with the server thread's lock.

#include "Core/System/Thread.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Orvane::Core {

class WebServer2;

struct WebRequest {
    std::string path; // decoded path with its leading "/" and the query ("?a=b") when present
};

struct WebResponse {
    int status = 200;
    std::string statusText;
    std::string contentType;
    std::string body;
};

class WebServerThread : public Thread {
public:
    WebServerThread(int port, WebServer2* owner);
    ~WebServerThread() override;
    // Tells the accept loop to end; safe to call before the loop has begun.
    void StopServer();

protected:
    void Run() override;

private:
    struct Server;
    int m_port;
    WebServer2* m_owner;
    std::unique_ptr<Server> m_server;
};

class WebServer2 {
public:
    WebServer2();
    virtual ~WebServer2();
    WebServer2(const WebServer2&) = delete;
    WebServer2& operator=(const WebServer2&) = delete;

    bool Start(int port);
    bool Stop();
    // The local address the server listens on, all interfaces by default; set before Start
    // (tests listen on the loopback address only).
    void SetBindAddress(const std::string& address) { m_bindAddress = address; }
    const std::string& GetBindAddress() const { return m_bindAddress; }
    Thread* GetThread() { return m_thread; }
    int GetPort() const { return m_port; }
    static std::string GetLocalAddress();

    // The per-request answer; called by the server on its connection threads.
    WebResponse HandleRequest(const WebRequest& request);

protected:
    // True when the path is served as a body (owned by the subclass).
    virtual bool GetFile(const char** body, size_t* size, std::string* contentType, const std::string& path);
    virtual std::string GetJson(const std::string& path);

private:
    WebServerThread* m_thread = nullptr;
    int m_port = 0;
    std::string m_bindAddress = "0.0.0.0";
};

} // namespace Orvane::Core
